// The seed of a contact sheet's cell, written small in white below its toadstool.
#pragma once

#include <string>

#include "mesh/png.h"

namespace zelkrin::internal {

// A box in a cell's pixels, rows from the top.
struct LabelBox {
    int left;
    int top;
    int width;
    int height;  // 0 when the cell is too small to hold a legible label
};

// The band under the toadstool in the start view, where a cell shows only background,
// less a pixel's margin above and below.
LabelBox labelBox(int cellWidth, int cellHeight);

// Writes `text` centred in the cell's label box, white, through Cairo and fontconfig.
void labelCell(Image& cell, const std::string& text);

}  // namespace zelkrin::internal
