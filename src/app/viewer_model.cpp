/*
 * Growing advances viewerRandom and replaces currentToadstool before the lists are compiled, so
 * the stored toadstool matches what is drawn.
 */
#include "app/viewer_model.h"

namespace zelkrin {

Random viewerRandom;
GrownToadstool currentToadstool = {};
GLuint object1List = 0;
GLuint object2List = 0;

DisplayLists viewerLists() {
    return DisplayLists{object1List, object2List};
}

void generateModel() {
    currentToadstool = growToadstool(viewerRandom);
    compileToadstool(currentToadstool, viewerLists());
}

}  // namespace zelkrin
