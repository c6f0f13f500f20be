// Compiles a toadstool into the viewer's two display lists.
#pragma once

#include <GL/gl.h>

#include "model/sweep.h"
#include "model/toadstool.h"

namespace zelkrin::internal {

// The names of the two lists, obtained once by whoever owns the GL context.
struct DisplayLists {
    GLuint object1;  // the cap surface outside the spots, lit in the cap colour
    GLuint object2;  // the spot patches and the stem, lit in the spots' and the stem's
                     // colours, white unless traits set them
};

// Recompiles both lists in place: each sets the light's colours, then holds its pieces.
// Needs a current GL context.
void compileToadstool(const GrownToadstool& toadstool, const DisplayLists& lists);

// What list 1 or 2 holds, drawn at once: the light's colours, then the object's pieces.
void drawObject(int object, const GrownToadstool& toadstool, const CapGrid& grid);

}  // namespace zelkrin::internal
