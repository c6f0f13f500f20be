// A contact sheet: consecutive seeds in a near-square grid of equal cells, row by row.
#pragma once

#include <functional>

#include "export/png_export.h"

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

// The sheet of `count` cells, cell i (row by row) the picture that renderCell(i) gives.
Image composeSheet(const SheetLayout& layout, int count,
                   const std::function<Image(int cell)>& renderCell);

}  // namespace zelkrin
