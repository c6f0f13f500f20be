#include "export/png_export.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

namespace zelkrin {

void placeImage(Image& sheet, const Image& cell, int left, int top) {
    for (int y = 0; y < cell.height; ++y) {
        const auto* from = &cell.rgb[size_t(y) * cell.width * 3];
        auto* to = &sheet.rgb[(size_t(top + y) * sheet.width + left) * 3];
        std::copy(from, from + size_t(cell.width) * 3, to);
    }
}

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) {}

}  // namespace

std::string pngFile(const Image& image) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng: out of memory");
    }
    // libpng reports its errors by jumping back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not encode the picture");
    }
    {
        png_set_write_fn(png, &out, appendBytes, noFlush);
        png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y) {
            png_write_row(png, &image.rgb[size_t(y) * image.width * 3]);
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace zelkrin
