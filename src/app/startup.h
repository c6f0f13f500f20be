// Bringing up GLUT, the window, its callbacks and menu, the view state and the first model.
#pragma once

namespace zelkrin::internal {

// Everything main does before the event loop, in start-up order.
void startUp(int* argc, char** argv);

}  // namespace zelkrin::internal
