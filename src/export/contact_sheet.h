// A contact sheet: consecutive seeds in a near-square grid of equal cells, row by row.
#pragma once

#include <cstdint>
#include <vector>

#include "export/offscreen.h"

namespace zelkrin {

struct SheetLayout {
    int columns;
    int rows;
    int cellWidth;
    int cellHeight;
    long long width() const { return (long long)columns * cellWidth; }
    long long height() const { return (long long)rows * cellHeight; }
};

// The fewest rows for the fewest columns that are not fewer than the rows.
SheetLayout sheetLayout(int count, int cellWidth, int cellHeight);

// Seeds firstSeed, firstSeed + 1, ... (wrapping at 2^32), generation N of each.
Image renderSheet(OffscreenRenderer& renderer, const SheetLayout& layout, std::uint32_t firstSeed,
                  int count, int generation);

}  // namespace zelkrin
