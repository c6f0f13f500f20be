// A PNG written a band of rows at a time, each band filtered and deflated on a thread of its
// own and the bands joined into one zlib stream, as pigz joins its blocks: every band but the
// last ends in a full flush, and the stream's Adler-32 is combined from the bands'. The bytes
// depend on the picture and on where its bands are cut, never on the number of threads.
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <string>
#include <vector>

#include "render/png.h"

namespace zelkrin::internal {

class BandedPngEncoder {
public:
    // At most `threads` bands are deflated at once; the picture's rows come in bands.
    BandedPngEncoder(int width, int height, int channels, const std::vector<PngText>& texts,
                     int threads);

    // The next band of rows from the top, `channels` bytes a pixel; the band that holds
    // the last row finishes the stream.
    void writeBand(Image band);

    // The file, once every row is written.
    std::string finish();

private:
    struct Deflated {
        std::string bytes;  // raw deflate, ending in a full flush or, for the last, finished
        std::uint32_t adler;
        size_t length;  // of the filtered rows
    };
    static Deflated deflated(const Image& band, bool last);
    void appendOldest();

    int width_;
    int height_;
    int channels_;
    int rowsWritten_ = 0;
    size_t threads_;
    std::deque<std::future<Deflated>> inFlight_;
    std::uint32_t adler_;
    std::string file_;
};

}  // namespace zelkrin::internal
