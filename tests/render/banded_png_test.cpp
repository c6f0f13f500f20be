// The banded PNG: read back by libpng as the picture it was given, the same bytes for any
// number of threads, and one zlib stream however the bands are cut.
#include "render/banded_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <random>

namespace {

using namespace zelkrin::internal;

// About a quarter of the bytes are random. The rest take i / 97, which stays the same for 97 bytes
// and wraps past 255. The same seed gives the same picture.
Image noise(int width, int height, int channels, unsigned seed) {
    std::mt19937 random(seed);
    Image image{width, height, {}, channels};
    image.pixels.resize(image.rowBytes() * height);
    // Runs of one value between noise, so that deflate finds matches as in a picture.
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = random() % 4 == 0 ? std::uint8_t(random()) : std::uint8_t(i / 97);
    }
    return image;
}

// Copies whole rows, so top + rows must not exceed the height of the image.
Image band(const Image& image, int top, int rows) {
    Image part{image.width, rows, {}, image.channels};
    part.pixels.assign(image.pixels.begin() + top * image.rowBytes(),
                       image.pixels.begin() + (top + rows) * image.rowBytes());
    return part;
}

// Each cut is a number of rows, taken from the top down. They must add up to the image's height,
// or finish throws.
std::string encoded(const Image& image, const std::vector<int>& cuts, int threads) {
    BandedPngEncoder encoder(image.width, image.height, image.channels, {{"Title", "noise"}},
                             threads);
    int top = 0;
    for (int rows : cuts) {
        encoder.writeBand(band(image, top, rows));
        top += rows;
    }
    return encoder.finish();
}

Image decoded(const std::string& file, int channels) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&png, file.data(), file.size())) << png.message;
    // The format is set between the two reads: the first fills in the file's own, and
    // PNG_IMAGE_SIZE and the second read go by the one asked for here.
    png.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Image image{int(png.width), int(png.height), {}, channels};
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    EXPECT_TRUE(png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
        << png.message;
    return image;
}

TEST(BandedPng, ReadsBackAsThePictureForAnyCutAndThreads) {
    for (int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        const Image image = noise(123, 70, channels, 7 + channels);
        const std::string file = encoded(image, {10, 10, 10, 10, 10, 10, 10}, 1);
        EXPECT_EQ(decoded(file, channels).pixels, image.pixels);
        // The file made with one thread is the reference. 64 threads are far more than the seven
        // bands, so some have no band to work on.
        for (int threads : {2, 3, 64}) {
            EXPECT_EQ(encoded(image, {10, 10, 10, 10, 10, 10, 10}, threads), file) << threads;
        }
        // For other cuts only the decoded pixels are compared, not the bytes of the file.
        EXPECT_EQ(decoded(encoded(image, {1, 68, 1}, 4), channels).pixels, image.pixels);
        EXPECT_EQ(decoded(encoded(image, {70}, 4), channels).pixels, image.pixels);
    }
}

TEST(BandedPng, ARowMissingAtTheEndIsAnError) {
    const Image image = noise(8, 8, 3, 1);
    BandedPngEncoder encoder(8, 8, 3, {}, 2);
    // Seven of the eight rows are a valid band, so the missing one can only be noticed in finish.
    encoder.writeBand(band(image, 0, 7));
    EXPECT_THROW(encoder.finish(), std::logic_error);
}

}  // namespace
