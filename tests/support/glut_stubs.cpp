// GLUT entry points that record instead of opening windows. Callbacks and menu entries
// are kept so a test can invoke them.
#include <GL/freeglut_std.h>

#include "recorder.h"

using recorder::glut;
using recorder::record;

// Only the count is recorded. The arguments stay as they were, whereas GLUT itself removes the
// options it recognises.
void glutInit(int* argc, char**) {
    record("glutInit", {double(*argc)});
}
void glutInitDisplayMode(unsigned int mode) {
    record("glutInitDisplayMode", {double(mode)});
}
void glutInitWindowSize(int w, int h) {
    record("glutInitWindowSize", {double(w), double(h)});
}
void glutInitWindowPosition(int x, int y) {
    record("glutInitWindowPosition", {double(x), double(y)});
}
int glutCreateWindow(const char* title) {
    // Recorded arguments are numbers, so the title is kept in the shared state. The returned id is
    // not advanced here, so creating another window gives the same id unless the state is changed
    // in between.
    glut().windowTitle = title;
    record("glutCreateWindow", {});
    return glut().nextWindowId;
}
void glutSetWindow(int window) {
    record("glutSetWindow", {double(window)});
}
// The record shows when a callback was registered but not which one; the pointer is kept in the
// shared state, where a later registration replaces it.
void glutDisplayFunc(void (*callback)()) {
    glut().display = callback;
    record("glutDisplayFunc", {});
}
void glutKeyboardFunc(void (*callback)(unsigned char, int, int)) {
    glut().keyboard = callback;
    record("glutKeyboardFunc", {});
}
void glutMouseFunc(void (*callback)(int, int, int, int)) {
    glut().mouse = callback;
    record("glutMouseFunc", {});
}
void glutMotionFunc(void (*callback)(int, int)) {
    glut().motion = callback;
    record("glutMotionFunc", {});
}
void glutReshapeFunc(void (*callback)(int, int)) {
    glut().reshape = callback;
    record("glutReshapeFunc", {});
}
// There is one slot for a menu callback, so a second menu would replace the first one's, and every
// menu gets the id 1.
int glutCreateMenu(void (*callback)(int)) {
    glut().menu = callback;
    record("glutCreateMenu", {});
    return 1;
}
void glutAddMenuEntry(const char* label, int value) {
    // Labels are kept in the order of the calls, while the entry's value goes into the record.
    glut().menuLabels.push_back(label);
    record("glutAddMenuEntry", {double(value)});
}
void glutAttachMenu(int button) {
    record("glutAttachMenu", {double(button)});
}
void glutPostRedisplay() {
    record("glutPostRedisplay", {});
}
int glutGet(GLenum query) {
    record("glutGet", {double(query)});
    // The size comes from the shared state, so a test can choose it. A query other than these two
    // gives 0, but is recorded all the same.
    if (query == GLUT_WINDOW_WIDTH) return glut().windowWidth;
    if (query == GLUT_WINDOW_HEIGHT) return glut().windowHeight;
    return 0;
}
void glutSwapBuffers() {
    record("glutSwapBuffers", {});
}
void glutMainLoop() {
    // Returns at once, unlike GLUT's own loop, so the code under test runs on and the test gets
    // control back.
    record("glutMainLoop", {});
}
