// The viewer's toadstool: its random stream, the toadstool it shows and the two lists.
#pragma once

#include "model/generator.h"
#include "model/toadstool.h"

namespace zelkrin {

// Seeded once at start-up from the clock; every regeneration continues it.
extern Random viewerRandom;

// The toadstool in the lists: its spots and its cap colour outlive its generation.
extern GrownToadstool currentToadstool;

// Obtained once at start-up; every generation recompiles them in place.
extern GLuint object1List;
extern GLuint object2List;

// The lists' names as the frame drawing takes them.
DisplayLists viewerLists();

// Grows the next toadstool from the viewer's stream and recompiles both lists with it.
// Needs a current GL context.
void generateModel();

}  // namespace zelkrin
