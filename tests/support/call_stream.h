// A recorded call stream as bytes: for a digest that is exact to the bit, and for a
// reference copy kept on disk that a failing comparison can be read against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recorder.h"

namespace callstream {

// Each call's name, a NUL, its argument count and every argument's eight bytes.
std::vector<std::uint8_t> encode(const std::vector<recorder::Call>& calls);
std::vector<recorder::Call> decode(const std::vector<std::uint8_t>& bytes);

// SHA-256 of the encoded stream, in lower-case hex.
std::string sha256(const std::vector<recorder::Call>& calls);

// A call with every argument exact: "glVertex3fv(1.25 [0x1.4p+0], ...)".
std::string describe(const recorder::Call& call);

// Index of the first call that differs, or the shorter length when one stream is a
// prefix of the other; -1 when both are equal.
long firstDifference(const std::vector<recorder::Call>& expected,
                     const std::vector<recorder::Call>& actual);

// gzip files of encoded streams.
void writeCompressed(const std::string& path, const std::vector<recorder::Call>& calls);
std::vector<recorder::Call> readCompressed(const std::string& path);

}  // namespace callstream
