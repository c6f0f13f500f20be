// Keys (lower case only; any other key just redraws):
//   r  regenerate the toadstool
//   1  show or hide object 1, the coloured cap surface
//   2  show or hide object 2, the white spots and the stem
//   q  quit
#include "app/commands.h"

#include <cstdlib>

#include "app/viewer_state.h"

namespace zelkrin::internal {

namespace {

void regenerate() {
    generateModel();
    requestRedisplay();
}

void toggleObject1() {
    toggleObject(1);
    requestRedisplay();
}

void toggleObject2() {
    toggleObject(2);
    requestRedisplay();
}

void quit() {
    deleteViewerLists();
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

}  // namespace zelkrin::internal
