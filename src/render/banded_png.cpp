#include "render/banded_png.h"

#include <zlib.h>

#include <stdexcept>

namespace zelkrin::internal {

namespace {

void appendWord(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xff);
}

void appendChunk(std::string& out, const char type[4], const std::string& data) {
    appendWord(out, std::uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    appendWord(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                        uInt(typed.size()))));
}

std::string header(int width, int height, int channels) {
    std::string ihdr;
    appendWord(ihdr, std::uint32_t(width));
    appendWord(ihdr, std::uint32_t(height));
    // 8 bits a channel, RGB or RGBA, deflate, adaptive filtering, no interlace.
    ihdr += std::string{8, char(channels == 4 ? 6 : 2), 0, 0, 0};
    return ihdr;
}

// Each row with the Sub filter: every byte less the one a pixel to its left. Measured on
// the sheets, it makes the smallest file at zlib's default level.
std::string filteredRows(const Image& band) {
    const size_t rowBytes = band.rowBytes();
    std::string rows;
    rows.resize((rowBytes + 1) * band.height);
    for (int y = 0; y < band.height; ++y) {
        const std::uint8_t* in = &band.pixels[y * rowBytes];
        char* out = &rows[y * (rowBytes + 1)];
        out[0] = 1;
        for (size_t i = 0; i < rowBytes; ++i) {
            out[1 + i] = char(i < size_t(band.channels) ? in[i] : in[i] - in[i - band.channels]);
        }
    }
    return rows;
}

}  // namespace

BandedPngEncoder::BandedPngEncoder(int width, int height, int channels,
                                   const std::vector<PngText>& texts, int threads)
    : width_(width),
      height_(height),
      channels_(channels),
      threads_(size_t(std::max(threads, 1))),
      adler_(std::uint32_t(adler32(0, nullptr, 0))) {
    file_ = "\x89PNG\r\n\x1a\n";
    appendChunk(file_, "IHDR", header(width, height, channels));
    for (const PngText& text : texts) appendChunk(file_, "tEXt", text.keyword + '\0' + text.text);
    // The zlib stream's header: deflate with a 32 KiB window, at the default level.
    appendChunk(file_, "IDAT", std::string("\x78\x9c", 2));
}

BandedPngEncoder::Deflated BandedPngEncoder::deflated(const Image& band, bool last) {
    const std::string rows = filteredRows(band);
    z_stream z = {};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) {
        throw std::runtime_error("zlib: out of memory");
    }
    Deflated out{std::string(deflateBound(&z, uLong(rows.size())) + 16, '\0'), 0, rows.size()};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.data()));
    z.avail_in = uInt(rows.size());
    z.next_out = reinterpret_cast<Bytef*>(out.bytes.data());
    z.avail_out = uInt(out.bytes.size());
    const int done = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    out.bytes.resize(z.total_out);
    deflateEnd(&z);
    if (done != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0) {
        throw std::runtime_error("zlib could not compress the picture");
    }
    out.adler = std::uint32_t(adler32(
        adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rows.data()), uInt(rows.size())));
    return out;
}

void BandedPngEncoder::writeBand(Image band) {
    rowsWritten_ += band.height;
    const bool last = rowsWritten_ == height_;
    if (inFlight_.size() >= threads_) appendOldest();
    inFlight_.push_back(std::async(
        std::launch::async, [band = std::move(band), last] { return deflated(band, last); }));
}

void BandedPngEncoder::appendOldest() {
    const Deflated band = inFlight_.front().get();
    inFlight_.pop_front();
    adler_ = std::uint32_t(adler32_combine(adler_, band.adler, z_off_t(band.length)));
    appendChunk(file_, "IDAT", band.bytes);
}

std::string BandedPngEncoder::finish() {
    while (!inFlight_.empty()) appendOldest();
    if (rowsWritten_ != height_) throw std::logic_error("the picture's rows are not all written");
    std::string trailer;
    appendWord(trailer, adler_);
    appendChunk(file_, "IDAT", trailer);
    appendChunk(file_, "IEND", "");
    return std::move(file_);
}

}  // namespace zelkrin::internal
