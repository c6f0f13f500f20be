// Keys (lower case only; any other key just redraws):
//   r  regenerate the toadstool
//   1  show or hide object 1, the coloured cap surface
//   2  show or hide object 2, the white spots and the stem
//   q  quit
#include "app/commands.h"

#include <GL/gl.h>

#include <cstdlib>

#include "app/view_state.h"
#include "app/viewer_model.h"

namespace zelkrin {

namespace {

void regenerate() {
    generateModel();
    requestRedisplay();
}

void toggleObject1() {
    object1Visible = object1Visible == 0 ? 1 : 0;
    requestRedisplay();
}

void toggleObject2() {
    object2Visible = object2Visible == 0 ? 1 : 0;
    requestRedisplay();
}

void quit() {
    glDeleteLists(object1List, 1);
    glDeleteLists(object2List, 1);
    std::exit(0);
}

}  // namespace

const Command commands[4] = {
    {'r', "[r] Regenerate", regenerate},
    {'1', "[1] Toggle object 1", toggleObject1},
    {'2', "[2] Toggle object 2", toggleObject2},
    {'q', "[q] Quit", quit},
};

void runCommand(unsigned char command) {
    for (const Command& entry : commands) {
        if (entry.key == command) {
            entry.run();
            return;
        }
    }
    requestRedisplay();
}

void keyboard(unsigned char key, int, int) {
    runCommand(key);
}

void menuSelect(int value) {
    runCommand(static_cast<unsigned char>(value & 0xff));
}

}  // namespace zelkrin
