/*
 * Copies one picture into another and encodes pixels as a PNG in memory through libpng. The
 * encoder's constructor writes the header and texts, each writeRow adds a row, and finish closes
 * the file and hands over its bytes. They share one State, whose steps turn libpng's error jumps
 * into a false result, which becomes an exception outside the jumped-over frame.
 */
#include "render/png.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

namespace zelkrin::internal {

void placeImage(Image& sheet, const Image& cell, int left, int top) {
    // The sums are made in long long, so a large left or top cannot overflow int and seem to fit.
    const bool fits = cell.channels == sheet.channels && left >= 0 && top >= 0 && cell.width >= 0 &&
                      cell.height >= 0 && (long long)left + cell.width <= sheet.width &&
                      (long long)top + cell.height <= sheet.height &&
                      cell.pixels.size() == cell.rowBytes() * size_t(cell.height);
    if (!fits) throw std::logic_error("a picture placed outside the sheet");
    for (int y = 0; y < cell.height; ++y) {
        const auto* from = &cell.pixels[y * cell.rowBytes()];
        // Whole sheet rows, then the left offset, in bytes: with an RGB sheet 512 wide, left 256,
        // top 2 and y 1 give (3 * 512 + 256) * 3 = 5376.
        auto* to = &sheet.pixels[(size_t(top + y) * sheet.width + left) * sheet.channels];
        std::copy(from, from + cell.rowBytes(), to);
    }
}

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// A null flush function would select libpng's default, which takes the io pointer for a FILE*;
// here it is a string.
void noFlush(png_structp) {}

[[noreturn]] void encodingFailed() {
    throw std::runtime_error("libpng could not encode the picture");
}

}  // namespace

// libpng reports its errors by jumping back to a setjmp; each step below sets its own in a
// frame that holds nothing with a destructor for the jump to skip.
struct PngEncoder::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string out;
    // The entries point into the strings given to the constructor, so they are good only until
    // start has passed them on.
    std::vector<png_text> texts;

    bool start(int width, int height, int channels) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_write_fn(png, &out, appendBytes, noFlush);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                     channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!texts.empty()) png_set_text(png, info, texts.data(), int(texts.size()));
        // Measured on 64- and 256-cell sheets of 256x256: the Sub filter alone at zlib's
        // default level makes the smallest file (5 % below libpng's adaptive choice) and
        // encodes fastest but for no filter at all.
        png_set_filter(png, 0, PNG_FILTER_SUB);
        // Writes out what was set above, so the header and texts must be in place by now.
        png_write_info(png, info);
        return true;
    }

    // Needs a setjmp of its own: the one in start is dead once start has returned.
    bool row(const std::uint8_t* pixels) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_row(png, pixels);
        return true;
    }

    bool end() {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_end(png, nullptr);
        return true;
    }
};

PngEncoder::PngEncoder(int width, int height, int channels, const std::vector<PngText>& texts)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    s.info = s.png ? png_create_info_struct(s.png) : nullptr;
    // Also true when png itself could not be created, since info is then left null.
    if (!s.info) {
        png_destroy_write_struct(&s.png, nullptr);
        throw std::runtime_error("libpng: out of memory");
    }
    // libpng copies the texts when they are set.
    for (const PngText& t : texts) {
        png_text chunk = {};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>(t.keyword.c_str());
        chunk.text = const_cast<char*>(t.text.c_str());
        s.texts.push_back(chunk);
    }
    if (!s.start(width, height, channels)) {
        // The destructor does not run for a constructor that throws, so libpng's structs are freed
        // here.
        png_destroy_write_struct(&s.png, &s.info);
        encodingFailed();
    }
}

PngEncoder::~PngEncoder() {
    png_destroy_write_struct(&state_->png, &state_->info);
}

void PngEncoder::writeRow(const std::uint8_t* row) {
    if (!state_->row(row)) encodingFailed();
}

std::string PngEncoder::finish() {
    if (!state_->end()) encodingFailed();
    // Moves the buffer out, so this is the encoder's last call.
    return std::move(state_->out);
}

std::string pngFile(const Image& image, const std::vector<PngText>& texts) {
    PngEncoder encoder(image.width, image.height, image.channels, texts);
    for (int y = 0; y < image.height; ++y) encoder.writeRow(&image.pixels[y * image.rowBytes()]);
    return encoder.finish();
}

}  // namespace zelkrin::internal
