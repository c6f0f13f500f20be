// A PNG written a band of rows at a time and cut into stripes of a fixed number of rows,
// each stripe filtered and deflated on a thread of its own and the stripes joined into one
// zlib stream, as pigz joins its blocks: every stripe but the last ends in a full flush, and
// the stream's Adler-32 is combined from the stripes'. The bytes depend on the picture
// alone, never on the bands it comes in or the number of threads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mesh/png.h"

namespace zelkrin::internal {

class BandedPngEncoder {
public:
    // `threads` deflate the stripes, started with the first band.
    BandedPngEncoder(int width, int height, int channels, const std::vector<PngText>& texts,
                     int threads);
    ~BandedPngEncoder();
    BandedPngEncoder(const BandedPngEncoder&) = delete;
    BandedPngEncoder& operator=(const BandedPngEncoder&) = delete;

    // Rows of every stripe: few enough that the last ones deflate on many threads, many
    // enough that each compresses about as well as the whole picture would.
    static constexpr int stripeRows = 32;

    // The next band of rows from the top, of any height, `channels` bytes a pixel.
    void writeBand(const Image& band);

    // The file, once every row is written.
    std::string finish();

private:
    struct Stripe {
        Image rows;
        bool last;
    };
    struct Deflated {
        std::string bytes;  // raw deflate, ending in a full flush or, for the last, finished
        std::uint32_t adler;
        size_t length;  // of the filtered rows
    };
    static Deflated deflated(const Stripe& stripe);
    void deflateStripes();
    void submitStripe();
    // Appends the stripes deflated so far, in order, under the lock held.
    void appendReady(std::unique_lock<std::mutex>& held);

    int width_;
    int height_;
    int channels_;
    int threadCount_;
    int rowsWritten_ = 0;
    Image stripe_;  // the rows of the stripe being filled

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    // One thread is woken for each stripe waiting; only the writer waits for deflated ones.
    std::condition_variable stripeWaiting_;
    std::condition_variable stripeDeflated_;
    std::deque<std::pair<int, Stripe>> waiting_;  // by stripe number
    std::map<int, Deflated> deflated_;
    int submitted_ = 0;
    int appended_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;

    std::uint32_t adler_;
    std::string file_;
};

}  // namespace zelkrin::internal
