// Zelkrin: a random toadstool in a window. See commands.cpp for the keys and mouse.cpp
// for dragging.
#include <GL/freeglut_std.h>

#include "app/startup.h"

int main(int argc, char** argv) {
    zelkrin::internal::startUp(&argc, argv);
    glutMainLoop();
    return 0;
}
