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

// A hue in degrees, as a caller sets one, in the sixths that hsvToRgb takes, rounded once to
// float: a full turn is no turn, red, though hsvToRgb takes hue 6 into its last sector.
float sixthsOfDegrees(double degrees);

// The degrees that give a hue's colour again through sixthsOfDegrees. The draw at 1 gives hue
// 6, which hsvToRgb takes into its last sector at its start, where hue 5 is: the same colour
// bit for bit, which is 300 degrees, since 360 is red.
double degreesOfSixths(float hue);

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
