/*
 * Encodes an Image as PNG bytes in memory through libpng, and copies one picture into another.
 * pngFile owns the libpng structs and the output string, encode makes the calls that can fail by a
 * jump, and appendBytes collects what libpng writes. The text chunks only point into the caller's
 * strings, which must stay unchanged until encode has set them.
 */
#include "export/png_export.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

namespace zelkrin {

// Nothing is clipped: the caller keeps the whole cell within the sheet. In a sheet 100 pixels
// wide, a cell's row that falls on sheet row 2 at left 10 starts at byte (2 * 100 + 10) * 3 = 630.
void placeImage(Image& sheet, const Image& cell, int left, int top) {
    for (int y = 0; y < cell.height; ++y) {
        const auto* from = &cell.rgb[size_t(y) * cell.width * 3];
        auto* to = &sheet.rgb[(size_t(top + y) * sheet.width + left) * 3];
        std::copy(from, from + size_t(cell.width) * 3, to);
    }
}

namespace {

// The io pointer is the string that pngFile passed to png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) {}

// libpng's view of the texts; it copies them when they are set.
std::vector<png_text> textChunks(const std::vector<PngText>& texts) {
    std::vector<png_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(texts[i].keyword.c_str());
        chunks[i].text = const_cast<char*>(texts[i].text.c_str());
    }
    return chunks;
}

// libpng reports its errors by jumping back to the setjmp, so this frame holds nothing
// with a destructor for the jump to skip.
bool encode(png_structp png, png_infop info, const Image& image, std::vector<png_text>& chunks) {
    // An error in a later call lands here with a nonzero value; returning false leaves the cleanup
    // to pngFile.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!chunks.empty()) png_set_text(png, info, chunks.data(), int(chunks.size()));
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, &image.rgb[size_t(y) * image.width * 3]);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::string pngFile(const Image& image, const std::vector<PngText>& texts) {
    std::string out;
    std::vector<png_text> chunks = textChunks(texts);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // A null png is accepted here, so this branch serves both failed creations.
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng: out of memory");
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    const bool encoded = encode(png, info, image, chunks);
    // Freed before the result is looked at, so a failed encoding releases the structs too.
    png_destroy_write_struct(&png, &info);
    if (!encoded) throw std::runtime_error("libpng could not encode the picture");
    return out;
}

}  // namespace zelkrin
