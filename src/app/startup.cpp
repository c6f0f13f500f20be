/*
 * Brings the viewer up in one fixed sequence, from GLUT and the clock-seeded random stream to the
 * first toadstool. The window comes before the callbacks and the menu, because GLUT attaches both
 * to the current window. Generating the model comes last, since it needs the seeded stream and the
 * lists.
 */
#include "app/startup.h"

#include <GL/freeglut_std.h>

#include <cstdint>
#include <ctime>

#include "app/commands.h"
#include "app/frame.h"
#include "app/viewer_state.h"

namespace zelkrin::internal {

namespace {

void openWindow() {
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(640, 480);
    glutInitWindowPosition(100, 100);
    setViewerWindow(glutCreateWindow("Zelkrin"));
    glutSetWindow(viewerWindow());
}

void registerCallbacks() {
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutReshapeFunc(reshape);
}

void buildMenu() {
    glutCreateMenu(menuSelect);
    // The entry's value is the command's key, which GLUT hands to menuSelect when the entry is
    // chosen.
    for (const Command& command : commands) glutAddMenuEntry(command.menuLabel, command.key);
    glutAttachMenu(GLUT_MIDDLE_BUTTON);
}

}  // namespace

void startUp(int* argc, char** argv) {
    glutInit(argc, argv);
    seedViewer(static_cast<std::uint32_t>(std::time(nullptr)));
    openWindow();
    registerCallbacks();
    buildMenu();
    resetViewState();
    // The list names need the window's GL context.
    createViewerLists();
    generateModel();
}

}  // namespace zelkrin::internal
