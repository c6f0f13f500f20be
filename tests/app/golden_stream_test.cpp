// The viewer's display lists are fixed: every generation of three seeds must compile
// exactly the calls stored for it, to the last bit of every argument.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "call_stream.h"
#include "golden_streams.h"

namespace {

// Fixed when this file is compiled, so ZELKRIN_GOLDEN_DIR must then be defined as a string
// literal.
const std::string goldenDir = ZELKRIN_GOLDEN_DIR;

// Whole streams of later generations, written by a known-good golden_writer --stream.
std::string extraStreamDir() {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const char* dir = std::getenv("ZELKRIN_GOLDEN_STREAMS");
    return dir ? dir : "";
}

bool exists(const std::string& path) {
    return std::ifstream(path).good();
}

std::string firstDifferingCall(const std::vector<recorder::Call>& expected,
                               const std::vector<recorder::Call>& actual) {
    // When one stream is just the start of the other, the difference lies past the shorter one's
    // end, so the index is checked against each size before use. The cast turns a negative index
    // into a huge one, which the same checks catch.
    const long i = callstream::firstDifference(expected, actual);
    std::ostringstream out;
    out << "first differing call, number " << i << ":\n  stored: "
        << (size_t(i) < expected.size() ? callstream::describe(expected[i]) : "(stream ends)")
        << "\n  now:    "
        << (size_t(i) < actual.size() ? callstream::describe(actual[i]) : "(stream ends)");
    return out.str();
}

std::string mismatch(const golden::Digest& stored, const std::vector<recorder::Call>& calls) {
    std::ostringstream out;
    out << "seed " << stored.seed << ", generation " << stored.generation << ": " << calls.size()
        << " calls with digest " << callstream::sha256(calls) << "; stored: " << stored.callCount
        << " calls with digest " << stored.sha256 << "\n";
    // Generation 1 comes from the stored set; later ones can only come from the directory the
    // environment names.
    const std::string dir = stored.generation == 1 ? goldenDir : extraStreamDir();
    const std::string path = golden::streamPath(dir, stored.seed, stored.generation);
    // streamPath puts a slash after the directory, so an empty one would point at the file
    // system's root.
    if (!dir.empty() && exists(path)) {
        out << firstDifferingCall(callstream::readCompressed(path), calls);
    } else {
        // Every generation's calls would take some 40 MB; the digest tells that it differs.
        out << "only generation 1 is stored call by call. For the first differing call, write "
               "this generation with the last good build (golden_writer --stream DIR "
            << stored.seed << " " << stored.generation
            << ") and run again with ZELKRIN_GOLDEN_STREAMS=DIR";
    }
    return out.str();
}

TEST(GoldenStreams, EveryGenerationCompilesExactlyTheStoredCalls) {
    const std::vector<golden::Digest> stored = golden::readDigests(golden::digestsPath(goldenDir));
    // Three seeds of 100 generations make 300 digests. A shorter file must stop the test here,
    // since the visitor below indexes without a check.
    ASSERT_EQ(stored.size(), std::size(golden::seeds) * golden::generations);
    size_t next = 0;
    int reported = 0;
    for (std::uint32_t seed : golden::seeds) {
        golden::forEachGeneration(
            seed, golden::generations, [&](int generation, const auto& calls) {
                // Digests are taken in file order, so the file must list the seeds in the order of
                // golden::seeds, with each seed's generations ascending. The index advances before
                // the early return, so matching generations use up their entry too.
                const golden::Digest& want = stored[next++];
                // ASSERT_EQ returns from this lambda only; the remaining generations are still
                // visited.
                ASSERT_EQ(want.seed, seed);
                ASSERT_EQ(want.generation, generation);
                // The count is compared first, which saves hashing when it already differs.
                if (calls.size() == want.callCount && callstream::sha256(calls) == want.sha256)
                    return;
                // A fault usually touches many generations; the first few say enough.
                if (++reported <= 3) ADD_FAILURE() << mismatch(want, calls);
            });
    }
    // Counts every differing generation, also those not described: ten give three descriptions and
    // a 10 here.
    EXPECT_EQ(reported, 0) << "generations that differ from their stored calls";
}

TEST(GoldenStreams, StoredFirstGenerationsAgreeWithTheirDigests) {
    const std::vector<golden::Digest> stored = golden::readDigests(golden::digestsPath(goldenDir));
    // No model is generated here. This compares the stored files with each other, so replacing a
    // stream without its digest, or the reverse, fails.
    for (const golden::Digest& d : stored) {
        if (d.generation != 1) continue;
        const auto calls = callstream::readCompressed(golden::streamPath(goldenDir, d.seed, 1));
        EXPECT_EQ(calls.size(), d.callCount) << d.seed;
        EXPECT_EQ(callstream::sha256(calls), d.sha256) << d.seed;
    }
}

}  // namespace
