/*
 * Turns recorded calls into bytes and back, and builds a digest and a compressed file on those
 * bytes. Both the digest and the file writer start from encode, and reading a file ends in decode,
 * so a change to the layout must be made in both directions and alters every digest. Numbers are
 * stored as their bytes in memory, which keeps each double exact to the bit but ties the stream to
 * the machine's byte order. Describing and comparing calls works on the calls themselves, without
 * encoding.
 */
#include "call_stream.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace callstream {

namespace {

// Writes neither type nor length, so take must read the same types in the same order. T must be
// trivially copyable.
template <typename T>
void append(std::vector<std::uint8_t>& bytes, const T& value) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
}

template <typename T>
T take(const std::vector<std::uint8_t>& bytes, size_t& pos) {
    if (pos + sizeof(T) > bytes.size()) throw std::runtime_error("call stream cut short");
    T value;
    // Copied with memcpy because a value may start at any offset, such as right after a name,
    // where it need not be aligned for T.
    std::memcpy(&value, &bytes[pos], sizeof value);
    pos += sizeof value;
    return value;
}

}  // namespace

std::vector<std::uint8_t> encode(const std::vector<recorder::Call>& calls) {
    std::vector<std::uint8_t> bytes;
    for (const recorder::Call& call : calls) {
        bytes.insert(bytes.end(), call.name.begin(), call.name.end());
        bytes.push_back(0);
        // A fixed 32-bit count keeps the layout independent of the width of size_t. A glVertex3fv
        // call takes 11 + 1 + 4 + 24 = 40 bytes.
        append(bytes, static_cast<std::uint32_t>(call.args.size()));
        for (double arg : call.args) append(bytes, arg);
    }
    return bytes;
}

std::vector<recorder::Call> decode(const std::vector<std::uint8_t>& bytes) {
    std::vector<recorder::Call> calls;
    size_t pos = 0;
    while (pos < bytes.size()) {
        recorder::Call call;
        while (pos < bytes.size() && bytes[pos] != 0) call.name += char(bytes[pos++]);
        // Steps over the NUL. If the bytes ended inside the name, `pos` is now past the end and
        // the next take throws.
        ++pos;
        const auto count = take<std::uint32_t>(bytes, pos);
        for (std::uint32_t i = 0; i < count; ++i) call.args.push_back(take<double>(bytes, pos));
        calls.push_back(std::move(call));
    }
    return calls;
}

std::string sha256(const std::vector<recorder::Call>& calls) {
    const std::vector<std::uint8_t> bytes = encode(calls);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits with a leading zero, so byte 5 gives "05" and the 32 bytes of the digest give
        // 64 characters.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string describe(const recorder::Call& call) {
    std::string text = call.name + "(";
    char value[64];
    for (size_t i = 0; i < call.args.size(); ++i) {
        std::snprintf(value, sizeof value, "%s%.17g [%a]", i ? ", " : "", call.args[i],
                      call.args[i]);
        text += value;
    }
    return text + ")";
}

long firstDifference(const std::vector<recorder::Call>& expected,
                     const std::vector<recorder::Call>& actual) {
    const size_t common = std::min(expected.size(), actual.size());
    for (size_t i = 0; i < common; ++i) {
        if (!(expected[i] == actual[i])) return long(i);
    }
    // With lengths 5 and 3 and the first three calls equal, the result is 3, the first index that
    // only one stream has.
    return expected.size() == actual.size() ? -1 : long(common);
}

void writeCompressed(const std::string& path, const std::vector<recorder::Call>& calls) {
    const std::vector<std::uint8_t> bytes = encode(calls);
    gzFile file = gzopen(path.c_str(), "wb9");
    if (!file) throw std::runtime_error("cannot write " + path);
    const bool written = gzwrite(file, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
    // gzclose writes out what zlib still buffers, so it can fail after a good gzwrite. It stands
    // first in the condition so that the file is closed even when the write failed.
    if (gzclose(file) != Z_OK || !written) throw std::runtime_error("cannot write " + path);
}

std::vector<recorder::Call> readCompressed(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error("cannot read " + path);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    int got;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    gzclose(file);
    // `got` keeps the result that ended the loop: 0 at the end of the file, negative on an error.
    // It is tested after the close so that the handle is released either way.
    if (got < 0) throw std::runtime_error("cannot read " + path);
    return decode(bytes);
}

}  // namespace callstream
