#include "export/picture.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "export/cell_label.h"
#include "export/contact_sheet.h"
#include "export/offscreen.h"
#include "export/png_export.h"

namespace zelkrin {

namespace {

// Software, and what the picture shows, so that it still says so away from the terminal.
std::vector<PngText> pictureTexts(const Options& o, const std::string& software) {
    std::vector<PngText> texts = {{"Software", software}};
    if (o.count == 1) {
        texts.push_back({"Title", "Toadstool, " + describe(o)});
        return texts;
    }
    const SheetLayout layout = sheetLayout(o.count, o.width, o.height);
    texts.push_back({"Title", "Toadstools of " + std::to_string(o.count) + " seeds from " +
                                  std::to_string(o.seed)});
    texts.push_back(
        {"Description", std::to_string(o.count) + " seeds from " + std::to_string(o.seed) + " to " +
                            std::to_string(cellSeed(o, o.count - 1)) + ", generation " +
                            std::to_string(o.generation) + ", " + std::to_string(layout.columns) +
                            " x " + std::to_string(layout.rows) + " cells of " +
                            sizeText(o.width, o.height) + ", row by row"});
    return texts;
}

// "[123/1024] seed 4711" on a terminal, written over itself; nothing elsewhere.
class Progress {
public:
    explicit Progress(int count) : count_(count), shown_(count > 4 && isatty(STDERR_FILENO)) {}
    ~Progress() {
        if (shown_) std::fprintf(stderr, "\r\033[K");
    }

    void cellDone(int cell, std::uint32_t seed) {
        if (shown_) std::fprintf(stderr, "\r[%d/%d] seed %u", cell + 1, count_, seed);
    }

private:
    int count_;
    bool shown_;
};

}  // namespace

// A sheet's cells render on --jobs threads, each with its own context on the one display;
// the calling thread labels them and encodes the sheet a band of cells at a time.
std::string pictureFile(const Options& o, const GrownToadstool& first,
                        const std::string& software) {
    const EglDisplay display;
    if (o.count == 1) {
        OffscreenRenderer renderer(display, o.width, o.height);
        return pngFile(renderer.render(first), pictureTexts(o, software));
    }
    const SheetLayout layout = sheetLayout(o.count, o.width, o.height);
    PngEncoder encoder(int(layout.width()), int(layout.height()), pictureTexts(o, software));
    Progress progress(o.count);
    SheetWork work;
    work.count = o.count;
    work.jobs = o.jobs;
    work.newRenderer = [&]() -> CellRenderer {
        auto renderer = std::make_shared<OffscreenRenderer>(display, o.width, o.height);
        // The first cell's toadstool is the one the call has grown already.
        return [&o, &first, renderer](int cell) {
            return renderer->render(cell == 0 ? first
                                              : toadstoolOf(cellSeed(o, cell), o.generation));
        };
    };
    work.finishCell = [&](int cell, Image& picture) {
        labelCell(picture, std::to_string(cellSeed(o, cell)));
        progress.cellDone(cell, cellSeed(o, cell));
    };
    work.takeRow = [&](const std::uint8_t* rgb) { encoder.writeRow(rgb); };
    composeSheet(layout, work);
    return encoder.finish();
}

}  // namespace zelkrin
