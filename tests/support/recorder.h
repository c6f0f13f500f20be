// A recording stand-in for the OpenGL, GLU and GLUT calls the program makes, and its clock. The
// test binaries link it in place of the real libraries, so a test sees every call in order with its
// exact arguments.
#pragma once

#include <GL/gl.h>

#include <ostream>
#include <string>
#include <vector>

namespace recorder {

struct Call {
    std::string name;
    std::vector<double> args;
    bool operator==(const Call& other) const { return name == other.name && args == other.args; }
};
std::ostream& operator<<(std::ostream& out, const Call& call);

// Every call since the last reset, in order.
const std::vector<Call>& calls();

// The calls compiled into a display list by its last glNewList ... glEndList.
const std::vector<Call>& listContents(GLuint list);

// Only the calls with this name.
std::vector<Call> callsNamed(const std::string& name);

// Forgets all calls and lists; the next glGenLists name and the window size are kept.
void reset();

// What the GLUT stand-in reports and keeps.
struct GlutState {
    int windowWidth = 640;
    int windowHeight = 480;
    int nextWindowId = 3;
    GLuint nextListName = 7;
    long clockSeconds = -1;  // what time() returns; -1 reads the real clock
    void (*display)() = nullptr;
    void (*keyboard)(unsigned char, int, int) = nullptr;
    void (*mouse)(int, int, int, int) = nullptr;
    void (*motion)(int, int) = nullptr;
    void (*reshape)(int, int) = nullptr;
    void (*menu)(int) = nullptr;
    std::vector<std::string> menuLabels;
    std::string windowTitle;
};
GlutState& glut();

// For child processes that end in exit(): writes the recorded calls to stderr.
void dumpCallsToStderr();

// Appends one call; used by the stand-ins themselves.
void record(const std::string& name, std::vector<double> args);

}  // namespace recorder
