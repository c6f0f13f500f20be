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

std::string pngFile(const Image& image);

}  // namespace zelkrin
