// A contact sheet: consecutive seeds in a near-square grid of equal cells, row by row,
// rendered by worker processes and handed on a band of cells at a time.
#pragma once

#include <functional>

#include "render/cell_processes.h"
#include "mesh/png.h"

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

struct SheetWork {
    int count;
    int jobs;                                   // worker processes; 1 renders on the calling thread
    int channels;                               // of every cell: 3 RGB, 4 RGBA
    std::function<CellRenderer()> newRenderer;  // once in each worker
    std::function<void(int cell)> cellDone;     // on the calling thread, in cell order
    std::function<void(Image band)> takeBand;   // a row of cells at a time, from the top
};

// Renders every cell and hands the sheet's bands in order, holding no more than about two
// bands of cells. Cells land by their index, so the bands are the same for every number of
// workers. A worker's failure is thrown here as a Failure.
void composeSheet(const SheetLayout& layout, const SheetWork& work);

}  // namespace zelkrin::internal
