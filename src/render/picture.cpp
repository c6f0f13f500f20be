#include "render/picture.h"

#include <memory>
#include <vector>

#include "mesh/png.h"
#include "model/traits_json.h"
#include "render/banded_png.h"
#include "render/cell_label.h"
#include "render/contact_sheet.h"
#include "render/offscreen.h"

namespace zelkrin::internal {

namespace {

// True when the cell's seed has wrapped past 4294967295 to 0 and on.
bool hasWrapped(const PictureRequest& request, int cell) {
    return cellSeed(request, cell) < request.seed;
}

// Software, and what the picture shows, so that it still says so away from the terminal.
std::vector<PngText> pictureTexts(const PictureRequest& r) {
    std::vector<PngText> texts = {{"Software", r.software}};
    if (r.traits != Traits{}) texts.push_back({"Traits", traitsJson(r.traits)});
    if (r.count == 1) {
        texts.push_back({"Title", "Toadstool, " + toadstoolText(r.seed, r.generation)});
        return texts;
    }
    texts.push_back({"Title", "Toadstools of " + std::to_string(r.count) + " seeds from " +
                                  std::to_string(r.seed)});
    texts.push_back({"Description", sheetDescription(r)});
    return texts;
}

// A display and a context of a worker's own; the context ends first.
struct CellPainter {
    CellPainter(int width, int height, int channels) : renderer(display, width, height, channels) {}
    EglDisplay display;
    OffscreenRenderer renderer;
};

}  // namespace

std::string toadstoolText(std::uint32_t seed, int generation) {
    return "seed " + std::to_string(seed) + ", generation " + std::to_string(generation);
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::uint32_t cellSeed(const PictureRequest& request, int cell) {
    return request.seed + std::uint32_t(cell);
}

std::string cellSeedText(const PictureRequest& request, int cell) {
    return std::to_string(cellSeed(request, cell)) +
           (hasWrapped(request, cell) ? " (wrapped)" : "");
}

std::string sheetDescription(const PictureRequest& r) {
    const SheetLayout layout = sheetLayout(r.count, r.width, r.height);
    const std::string wrapping =
        hasWrapped(r, r.count - 1) ? " (wrapping from 4294967295 to 0)" : "";
    return std::to_string(r.count) + " seeds from " + std::to_string(r.seed) + " to " +
           std::to_string(cellSeed(r, r.count - 1)) + wrapping + ", generation " +
           std::to_string(r.generation) + ", " + std::to_string(layout.columns) + " x " +
           std::to_string(layout.rows) + " cells of " + sizeText(r.width, r.height) +
           ", row by row";
}

// A sheet's cells render in --jobs worker processes, each with its own display and
// context, and are labelled there; the calling thread hands the sheet a band of cells at a
// time to threads that deflate it.
std::string pictureFile(const PictureRequest& o, const GrownToadstool& first,
                        const std::function<void(int cell)>& cellDone) {
    const int channels = o.transparent ? 4 : 3;
    if (o.count == 1) {
        const EglDisplay display;
        OffscreenRenderer renderer(display, o.width, o.height, channels);
        return pngFile(renderer.render(first), pictureTexts(o));
    }
    const SheetLayout layout = sheetLayout(o.count, o.width, o.height);
    BandedPngEncoder encoder(int(layout.width()), int(layout.height()), channels, pictureTexts(o),
                             o.jobs);
    SheetWork work;
    work.count = o.count;
    work.jobs = o.jobs;
    work.channels = channels;
    work.newRenderer = [&o, &first, channels]() -> CellRenderer {
        const auto painter = std::make_shared<CellPainter>(o.width, o.height, channels);
        // The first cell's toadstool is the one the call has grown already.
        return [&o, &first, painter](int cell) {
            Image picture = painter->renderer.render(
                cell == 0 ? first : toadstoolOf(cellSeed(o, cell), o.generation, o.traits));
            labelCell(picture, cellSeedText(o, cell));
            return picture;
        };
    };
    work.cellDone = cellDone;
    work.takeBand = [&](Image band) { encoder.writeBand(band); };
    composeSheet(layout, work);
    return encoder.finish();
}

}  // namespace zelkrin::internal
