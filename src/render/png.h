// A picture, opaque RGB or RGBA with a transparent background, and its PNG file, whole or
// a row at a time.
#pragma once

#include <cstdint>
#include <memory>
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

// Encodes a picture row by row from the top, so that only the compressed file is held.
class PngEncoder {
public:
    PngEncoder(int width, int height, int channels, const std::vector<PngText>& texts);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // The next row: width pixels of the encoder's channels.
    void writeRow(const std::uint8_t* row);

    // The file, once every row is written.
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::string pngFile(const Image& image, const std::vector<PngText>& texts = {});

}  // namespace zelkrin::internal
