// An opaque RGB picture and its PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelkrin {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows from the top, three bytes a pixel
};

// Copies `cell` into `sheet` with its top-left corner at (left, top).
void placeImage(Image& sheet, const Image& cell, int left, int top);

// A tEXt chunk: a keyword such as "Title" or "Software", and its Latin-1 text.
struct PngText {
    std::string keyword;
    std::string text;
};

std::string pngFile(const Image& image, const std::vector<PngText>& texts = {});

}  // namespace zelkrin
