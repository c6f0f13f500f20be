// A picture, opaque RGB or RGBA with a transparent background, and the pieces of its PNG
// file that both encoders write: this one's whole picture and the banded one's stripes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelkrin::internal {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows from the top, `channels` bytes a pixel
    int channels = 3;                  // 3 for RGB, 4 for RGBA

    size_t rowBytes() const { return size_t(width) * channels; }
};

// Copies `cell` into `sheet` with its top-left corner at (left, top); throws
// std::logic_error where it does not fit or its pixels are not its size.
void placeImage(Image& sheet, const Image& cell, int left, int top);

// A tEXt chunk: a keyword such as "Title" or "Software", and its Latin-1 text.
struct PngText {
    std::string keyword;
    std::string text;
};

// A chunk: its length, type, data and CRC.
void appendPngChunk(std::string& out, const char type[4], const std::string& data);

// The signature, the header of a picture of 8 bits a channel, and a tEXt chunk for each text.
std::string pngStart(int width, int height, int channels, const std::vector<PngText>& texts);

// The rows as a PNG's image data holds them before deflating: each with the Sub filter,
// every byte less the one a pixel to its left.
std::string filteredRows(const Image& rows);

// zlib's settings for the filtered rows, the ones libpng takes for filtered rows.
constexpr int pngDeflateLevel = -1;  // zlib's default, 6
constexpr int pngDeflateMemLevel = 8;
constexpr int pngDeflateStrategy = 1;  // Z_FILTERED

// The whole file: one zlib stream in IDAT chunks of 8 KiB, as libpng writes them.
std::string pngFile(const Image& image, const std::vector<PngText>& texts = {});

}  // namespace zelkrin::internal
