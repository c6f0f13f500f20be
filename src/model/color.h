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

// The cap colour from the three unit draws for hue, saturation and value.
Rgb capColorFromDraws(double hueDraw, double saturationDraw, double valueDraw);

}  // namespace zelkrin::internal
