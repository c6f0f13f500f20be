/*
 * Computes a grid of equal cells and fills a zeroed sheet by rendering and placing one cell at a
 * time.
 */
#include "export/contact_sheet.h"

#include <cmath>

namespace zelkrin {

SheetLayout sheetLayout(int count, int cellWidth, int cellHeight) {
    // For 5 cells the root, about 2.24, rounds up to 3 columns; (5 + 2) / 3 gives 2 rows.
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    return {columns, rows, cellWidth, cellHeight};
}

Image composeSheet(const SheetLayout& layout, int count,
                   const std::function<Image(int cell)>& renderCell) {
    Image sheet{int(layout.width()), int(layout.height()),
                std::vector<std::uint8_t>(size_t(layout.width()) * layout.height() * 3, 0)};
    for (int i = 0; i < count; ++i) {
        const Image cell = renderCell(i);
        placeImage(sheet, cell, (i % layout.columns) * layout.cellWidth,
                   (i / layout.columns) * layout.cellHeight);
    }
    return sheet;
}

}  // namespace zelkrin
