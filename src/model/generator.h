// Generates a random toadstool and compiles it into the two display lists.
#pragma once

#include <GL/gl.h>

#include "model/sweep.h"

namespace zelkrin {

// The shell obtains both names once; every generation recompiles them in place.
extern GLuint object1List;  // the cap surface outside the spots, lit in the cap colour
extern GLuint object2List;  // the spot patches and the stem, lit white

// Red, green and blue of the current cap; alpha stays 1.
extern float capColor[4];

// Draws the next toadstool's random values: its profiles, then capColor and the spots,
// which it rewrites. Builds no geometry.
Outline drawToadstool();

// Draws a new toadstool from the random stream, rewrites spots and capColor and
// recompiles object1List and object2List. Needs a current GL context.
void generateModel();

}  // namespace zelkrin
