// The four user commands, reached from the keyboard and from the middle-button menu.
#pragma once

namespace zelkrin::internal {

struct Command {
    unsigned char key;      // also the menu entry's value
    const char* menuLabel;  // menu entries stand in table order
    void (*run)();
};

extern const Command commands[4];

// Carries out the command of this exact byte; any other byte only redraws.
void runCommand(unsigned char command);

// GLUT keyboard callback; the pointer position is not used.
void keyboard(unsigned char key, int x, int y);

// GLUT menu callback; the entry's value is the command's key.
void menuSelect(int value);

}  // namespace zelkrin::internal
