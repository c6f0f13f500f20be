/*
 * Finds the strip of a cell that lies below the toadstool and blends a text into it in white.
 * labelCell asks labelBox for the strip, has cairo draw the text as a coverage mask of exactly
 * that size, then mixes the mask into the pixels. A cell too small for legible digits is left
 * untouched.
 */
#include "render/cell_label.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "scene/frame_drawing.h"
#include "scene/view.h"

namespace zelkrin::internal {

namespace {

// No toadstool reaches below this height: its profiles' control points stay within
// y = -5 ... 5, and a Bezier curve within the hull of its control points.
constexpr double lowestModelY = -5.0;

// Below this a label's digits run together.
constexpr int smallestLabelHeight = 9;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// The text's coverage, one byte a pixel, centred in a box of this size.
Surface textMask(const std::string& text, int width, int height) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height),
                    cairo_surface_destroy);
    Context cr(cairo_create(surface.get()), cairo_destroy);
    cairo_select_font_face(cr.get(), "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr.get(), 0.8 * height);
    cairo_font_extents_t font;
    cairo_font_extents(cr.get(), &font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr.get(), text.c_str(), &extents);
    const double x = (width - extents.x_advance) / 2;
    // Uses the font's ascent and descent, not the ink of this text, so labels in boxes of one
    // height share a baseline whatever their characters.
    const double baseline = (height - (font.ascent + font.descent)) / 2 + font.ascent;
    cairo_move_to(cr.get(), std::round(x), std::round(baseline));
    cairo_show_text(cr.get(), text.c_str());
    // Cairo asks for a flush before the pixels are read directly, as labelCell does.
    cairo_surface_flush(surface.get());
    return surface;
}

}  // namespace

LabelBox labelBox(int cellWidth, int cellHeight) {
    const double halfHeight = viewExtents(cellWidth, cellHeight).halfHeight;
    const double bandRatio = (halfHeight + startZoom * lowestModelY) / (2 * halfHeight);
    const int band = int(std::floor(cellHeight * bandRatio));
    const int height = band - 2;
    // In a cell of 100 rows, a band of 11 gives height 9 and top 90, with rows 89 and 99 as
    // margins; a band of 10 gives height 8 and no label.
    if (height < smallestLabelHeight) return {0, 0, 0, 0};
    return {0, cellHeight - 1 - height, cellWidth, height};
}

void labelCell(Image& cell, const std::string& text) {
    const LabelBox box = labelBox(cell.width, cell.height);
    if (box.height == 0) return;
    const Surface mask = textMask(text, box.width, box.height);
    const unsigned char* coverage = cairo_image_surface_get_data(mask.get());
    // Cairo may pad its rows, so the stride can exceed the box's width.
    const int stride = cairo_image_surface_get_stride(mask.get());
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const int a = coverage[y * stride + x];
            std::uint8_t* pixel =
                &cell.pixels[(size_t(box.top + y) * cell.width + box.left + x) * cell.channels];
            // White over the old colour: coverage 128 on 100 gives 128 + 49 = 177, and the sum
            // cannot pass 255.
            for (int k = 0; k < 3; ++k) pixel[k] = std::uint8_t(a + pixel[k] * (255 - a) / 255);
            // The larger alpha lets text show on a transparent background and keeps opaque pixels
            // opaque.
            if (cell.channels == 4) pixel[3] = std::uint8_t(std::max(a, int(pixel[3])));
        }
    }
}

}  // namespace zelkrin::internal
