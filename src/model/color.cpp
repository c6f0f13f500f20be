/*
 * Converts colours between unit draws, degrees and the hue in sixths of a turn that hsvToRgb
 * takes.
 */
#include "model/color.h"

#include <cmath>

namespace zelkrin::internal {

// The whole part of the hue picks the sector and the fraction f blends the changing channel: hue
// 1.5 at full saturation and value gives q = 0.5 and p = 0, so {0.5, 1, 0}.
Rgb hsvToRgb(float hue, float saturation, float value) {
    const int sector = static_cast<int>(std::floor(hue));
    const double f = hue - sector;
    const double v = value;
    const float p = static_cast<float>(v * (1.0 - saturation));
    const float q = static_cast<float>(v * (1.0 - saturation * f));
    const float t = static_cast<float>(v * (1.0 - saturation * (1.0 - f)));
    switch (sector) {
        case 0:
            return {value, t, p};
        case 1:
            return {q, value, p};
        case 2:
            return {p, value, t};
        case 3:
            return {p, q, value};
        case 4:
            return {t, p, value};
        default:
            return {value, p, q};  // sector 5, and 6 when the hue is exactly 6
    }
}

Rgb hsvToRgb(const Hsv& hsv) {
    return hsvToRgb(hsv.hue, hsv.saturation, hsv.value);
}

// Comparing after the rounding also turns to 0 an angle just under 360, such as 359.99999999,
// whose float is exactly 6.
float sixthsOfDegrees(double degrees) {
    const float sixths = static_cast<float>(degrees / 60.0);
    return sixths == 6.0f ? 0.0f : sixths;
}

double degreesOfSixths(float hue) {
    return 60.0 * (hue == 6.0f ? 5.0f : hue);
}

// Unit draws keep saturation within 0.2 to 0.6 and value within 0.4 to 1; three draws of 0.5 give
// hue 3, saturation 0.4 and value 0.7.
Hsv capHsvFromDraws(double hueDraw, double saturationDraw, double valueDraw) {
    return Hsv{static_cast<float>(6.0 * hueDraw), static_cast<float>(0.2 + 0.4 * saturationDraw),
               static_cast<float>(0.4 + 0.6 * valueDraw)};
}

}  // namespace zelkrin::internal
