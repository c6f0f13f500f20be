// A contact sheet: consecutive seeds in a near-square grid of equal cells, row by row,
// rendered by several workers and handed on a band of cells at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "render/png.h"

namespace zelkrin::internal {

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

// Renders one cell; made on the worker's own thread and used only there.
using CellRenderer = std::function<Image(int cell)>;

struct SheetWork {
    int count;
    int jobs;                                              // worker threads, at least 1
    int channels;                                          // of every cell: 3 RGB, 4 RGBA
    std::function<CellRenderer()> newRenderer;             // called once on each worker thread
    std::function<void(int cell, Image&)> finishCell;      // on the calling thread, in cell order
    std::function<void(const std::uint8_t* rgb)> takeRow;  // the sheet's rows, from the top
};

// Renders every cell, each on some worker, and hands the sheet's pixel rows in order,
// holding no more than about two bands of cells. Cells land by their index, so the rows
// are the same for every number of workers. A worker's exception is rethrown here.
void composeSheet(const SheetLayout& layout, const SheetWork& work);

}  // namespace zelkrin::internal
