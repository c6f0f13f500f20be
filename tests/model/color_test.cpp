#include "model/color.h"

#include <gtest/gtest.h>

namespace {

struct ColorCase {
    const char* name;
    double hueDraw, saturationDraw, valueDraw;
    zelkrin::internal::Rgb expected;
};

// p = v(1 - s), q = v(1 - s f), t = v(1 - s(1 - f)).
const ColorCase drawCases[] = {
    {"all draws at 0: sector 0", 0, 0, 0, {0.4f, 0.32f, 0.32f}},
    {"all draws at 1: hue 6 falls in the last sector", 1, 1, 1, {1.0f, 0.4f, 1.0f}},
    // 341 / 1023 is a third: hue 2 exactly, sector 2 with f = 0, so (p, v, p).
    {"hue draw 341", 341 / 1023.0, 0, 1, {0.8f, 1.0f, 0.8f}},
};

TEST(CapColor, FromForcedDraws) {
    for (const ColorCase& c : drawCases) {
        SCOPED_TRACE(c.name);
        const zelkrin::internal::Rgb rgb = zelkrin::internal::hsvToRgb(
            zelkrin::internal::capHsvFromDraws(c.hueDraw, c.saturationDraw, c.valueDraw));
        EXPECT_FLOAT_EQ(rgb.red, c.expected.red);
        EXPECT_FLOAT_EQ(rgb.green, c.expected.green);
        EXPECT_FLOAT_EQ(rgb.blue, c.expected.blue);
    }
}

TEST(CapColor, PQAndTAreComputedInDoubleAndRoundedOnce) {
    // Single-precision products would move t (sector 0) and q (sector 1) by one step.
    const ColorCase exact[] = {
        {"all draws at 0", 0, 0, 0, {0x1.99999ap-2f, 0x1.47ae14p-2f, 0x1.47ae14p-2f}},
        {"sector 1",
         176 / 1023.0,
         196 / 1023.0,
         1000 / 1023.0,
         {0x1.f495fep-1f, 0x1.f917ep-1f, 0x1.6d5d98p-1f}},
    };
    for (const ColorCase& c : exact) {
        SCOPED_TRACE(c.name);
        const zelkrin::internal::Rgb rgb = zelkrin::internal::hsvToRgb(
            zelkrin::internal::capHsvFromDraws(c.hueDraw, c.saturationDraw, c.valueDraw));
        EXPECT_EQ(rgb.red, c.expected.red);
        EXPECT_EQ(rgb.green, c.expected.green);
        EXPECT_EQ(rgb.blue, c.expected.blue);
    }
}

TEST(HsvToRgb, EverySectorPicksItsComponents) {
    // s = 0.5, v = 1, f = 0.5: p = 0.5, q = t = 0.75.
    const struct {
        float hue;
        zelkrin::internal::Rgb expected;
    } cases[] = {
        {0.5f, {1, 0.75f, 0.5f}}, {1.5f, {0.75f, 1, 0.5f}}, {2.5f, {0.5f, 1, 0.75f}},
        {3.5f, {0.5f, 0.75f, 1}}, {4.5f, {0.75f, 0.5f, 1}}, {5.5f, {1, 0.5f, 0.75f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hue);
        const zelkrin::internal::Rgb rgb = zelkrin::internal::hsvToRgb(c.hue, 0.5f, 1.0f);
        EXPECT_FLOAT_EQ(rgb.red, c.expected.red);
        EXPECT_FLOAT_EQ(rgb.green, c.expected.green);
        EXPECT_FLOAT_EQ(rgb.blue, c.expected.blue);
    }
    // q and t differ when f is not a half: hue 1.25 gives q = 1 - 0.5 * 0.25.
    EXPECT_FLOAT_EQ(zelkrin::internal::hsvToRgb(1.25f, 0.5f, 1.0f).red, 0.875f);
    EXPECT_FLOAT_EQ(zelkrin::internal::hsvToRgb(0.25f, 0.5f, 1.0f).green, 0.625f);
}

}  // namespace
