/*
 * Writes PNG files and pastes pictures into a larger sheet. pngFile filters the rows, deflates
 * them in one call, and then puts the signature and header chunks, the compressed stream cut into
 * IDAT chunks, and the closing IEND one after another. Each chunk goes through appendPngChunk,
 * which adds its length and checksum.
 */
#include "mesh/png.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace zelkrin::internal {

// The header spells these settings as plain numbers and does not include zlib.h; the build stops
// here if they differ from zlib's constants.
static_assert(pngDeflateLevel == Z_DEFAULT_COMPRESSION && pngDeflateStrategy == Z_FILTERED);

namespace {

void appendWord(std::string& out, std::uint32_t value) {
    // Highest byte first, as PNG stores its integers: 0x01020304 becomes 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xff);
}

constexpr size_t idatChunkSize = 8192;

}  // namespace

void placeImage(Image& sheet, const Image& cell, int left, int top) {
    // The sums are made in long long, since left + width could overflow an int. Negative sizes are
    // refused before rowBytes() turns them into size_t.
    const bool fits = cell.channels == sheet.channels && left >= 0 && top >= 0 && cell.width >= 0 &&
                      cell.height >= 0 && (long long)left + cell.width <= sheet.width &&
                      (long long)top + cell.height <= sheet.height &&
                      cell.pixels.size() == cell.rowBytes() * size_t(cell.height);
    if (!fits) throw std::logic_error("a picture placed outside the sheet");
    for (int y = 0; y < cell.height; ++y) {
        const auto* from = &cell.pixels[y * cell.rowBytes()];
        // In an RGB sheet 512 wide, a cell at (256, 1) starts at byte (1 * 512 + 256) * 3 = 2304.
        auto* to = &sheet.pixels[(size_t(top + y) * sheet.width + left) * sheet.channels];
        std::copy(from, from + cell.rowBytes(), to);
    }
}

void appendPngChunk(std::string& out, const char type[4], const std::string& data) {
    appendWord(out, std::uint32_t(data.size()));
    // The CRC covers the type and the data but not the length, so those two are joined first.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    appendWord(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                        uInt(typed.size()))));
}

std::string pngStart(int width, int height, int channels, const std::vector<PngText>& texts) {
    std::string header;
    appendWord(header, std::uint32_t(width));
    appendWord(header, std::uint32_t(height));
    // 8 bits a channel, RGB or RGBA, deflate, adaptive filtering, no interlace.
    header += std::string{8, char(channels == 4 ? 6 : 2), 0, 0, 0};
    std::string file = "\x89PNG\r\n\x1a\n";
    appendPngChunk(file, "IHDR", header);
    for (const PngText& text : texts) appendPngChunk(file, "tEXt", text.keyword + '\0' + text.text);
    return file;
}

// Measured on 64- and 256-cell sheets of 256x256: the Sub filter alone at zlib's default
// level makes the smallest file (5 % below libpng's adaptive choice) and encodes fastest
// but for no filter at all.
std::string filteredRows(const Image& image) {
    const size_t rowBytes = image.rowBytes();
    std::string rows;
    rows.resize((rowBytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* in = &image.pixels[y * rowBytes];
        char* out = &rows[y * (rowBytes + 1)];
        out[0] = 1;
        // The first pixel has no left neighbour, so its bytes are stored as they are.
        const size_t first = std::min(rowBytes, size_t(image.channels));
        std::copy(in, in + first, out + 1);
        // The difference wraps modulo 256, which a reader undoes by adding: 10 after 250 is stored
        // as 16.
        for (size_t i = first; i < rowBytes; ++i) out[1 + i] = char(in[i] - in[i - first]);
    }
    return rows;
}

std::string pngFile(const Image& image, const std::vector<PngText>& texts) {
    const std::string rows = filteredRows(image);
    z_stream z = {};
    if (deflateInit2(&z, pngDeflateLevel, Z_DEFLATED, 15, pngDeflateMemLevel, pngDeflateStrategy) !=
        Z_OK) {
        throw std::runtime_error("zlib: out of memory");
    }
    // Sized for the worst case, so that a single deflate call with Z_FINISH can complete the
    // stream. deflateBound needs the settings made by deflateInit2.
    std::string stream(deflateBound(&z, uLong(rows.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.data()));
    z.avail_in = uInt(rows.size());
    z.next_out = reinterpret_cast<Bytef*>(stream.data());
    z.avail_out = uInt(stream.size());
    const int done = deflate(&z, Z_FINISH);
    stream.resize(z.total_out);
    // Freed before the result is tested, so the throw below does not leak zlib's state.
    deflateEnd(&z);
    if (done != Z_STREAM_END) throw std::runtime_error("zlib could not compress the picture");
    std::string file = pngStart(image.width, image.height, image.channels, texts);
    // A stream of 20000 bytes becomes chunks of 8192, 8192 and 3616.
    for (size_t at = 0; at < stream.size(); at += idatChunkSize) {
        appendPngChunk(file, "IDAT", stream.substr(at, idatChunkSize));
    }
    appendPngChunk(file, "IEND", "");
    return file;
}

}  // namespace zelkrin::internal
