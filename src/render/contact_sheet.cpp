/*
 * Lays cells out in a grid and assembles them into bands, one for each row, from the top.
 * composeSheet picks where the cells come from: a renderer called directly for one job,
 * CellProcesses for more. writeBands then takes them in rising order, which CellProcesses relies
 * on to move its window forward.
 */
#include "render/contact_sheet.h"

#include <algorithm>
#include <cmath>

namespace zelkrin::internal {

namespace {

void writeBands(const SheetLayout& layout, const SheetWork& sheet,
                const std::function<Image(int cell)>& takeCell) {
    for (int row = 0; row < layout.rows; ++row) {
        Image band{int(layout.width()), layout.cellHeight, {}, sheet.channels};
        band.pixels.assign(band.rowBytes() * band.height, 0);
        for (int column = 0; column < layout.columns; ++column) {
            const int cell = row * layout.columns + column;
            // Only the last row can run short: 7 cells make 3 columns and 3 rows, and the places
            // of cells 7 and 8 stay zero.
            if (cell >= sheet.count) break;
            const Image image = takeCell(cell);
            if (sheet.cellDone) sheet.cellDone(cell);
            placeImage(band, image, column * layout.cellWidth, 0);
        }
        sheet.takeBand(std::move(band));
    }
}

}  // namespace

// `count` must be at least 1, as the rows are found by dividing by the columns.
SheetLayout sheetLayout(int count, int cellWidth, int cellHeight) {
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    return {columns, rows, cellWidth, cellHeight};
}

void composeSheet(const SheetLayout& layout, const SheetWork& sheet) {
    const int jobs = std::max(1, std::min(sheet.jobs, sheet.count));
    if (jobs == 1) {
        const CellRenderer render = sheet.newRenderer();
        writeBands(layout, sheet, render);
        return;
    }
    // Workers run ahead of the band being written by two bands, or four cells each, or
    // further while that holds no more than 64 MiB of cells, so that one slow cell stalls
    // no one.
    const long long cellBytes = (long long)layout.cellWidth * layout.cellHeight * sheet.channels;
    const long long fits = std::min<long long>(sheet.count, (64LL << 20) / cellBytes);
    // For 100 cells and 4 jobs, the 10 columns ask for 20 and the jobs for 16; cells of 1 MiB fit
    // 64 times, so the window is 64.
    const int window = int(std::max({2LL * layout.columns, 4LL * jobs, fits}));
    const CellShape shape{layout.cellWidth, layout.cellHeight, sheet.channels};
    // If writeBands throws, destroying `workers` ends the processes and waits for them.
    CellProcesses workers(sheet.count, jobs, window, shape, sheet.newRenderer);
    writeBands(layout, sheet, [&](int cell) { return workers.take(cell); });
}

}  // namespace zelkrin::internal
