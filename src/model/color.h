// The cap colour: a random hue, saturation and value turned into red, green and blue.
#pragma once

namespace zelkrin::internal {

struct Rgb {
    float red;
    float green;
    float blue;
};

// Six-sector HSV to RGB; hue in [0, 6], where 6 falls in the last sector.
Rgb hsvToRgb(float hue, float saturation, float value);

// A colour as the generator draws it: hue in [0, 6], saturation and value in [0, 1].
struct Hsv {
    float hue;
    float saturation;
    float value;
};

Rgb hsvToRgb(const Hsv& hsv);

// The cap's hue, saturation and value from the three unit draws.
Hsv capHsvFromDraws(double hueDraw, double saturationDraw, double valueDraw);

// The spots and the stem are white unless a toadstool's traits colour them.
constexpr Rgb white{1.0f, 1.0f, 1.0f};

inline bool operator==(const Rgb& a, const Rgb& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline bool operator!=(const Rgb& a, const Rgb& b) {
    return !(a == b);
}

}  // namespace zelkrin::internal
