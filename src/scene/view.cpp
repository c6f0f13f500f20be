#include "scene/view.h"

namespace zelkrin {

// resetView gives these their start values before the first frame.
int object1Visible = 0;
int object2Visible = 0;
Matrix4 rotationMatrix = {};
float zoom = 0.0f;

void resetView() {
    rotationMatrix = identityMatrix;
    zoom = startZoom;
    object1Visible = 1;
    object2Visible = 1;
}

}  // namespace zelkrin
