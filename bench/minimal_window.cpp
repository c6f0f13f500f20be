// The least a freeglut program can do to show a frame: the viewer's window, one frame
// swapped. The start-up baseline. Built three times, to show where start-up time goes:
// plain (an empty frame), WITH_MENU (plus the middle-button menu, which freeglut backs with
// a window and GL context of its own) and WITH_LIGHTING (plus one lit triangle, which makes
// Mesa build its lighting pipeline).
#include <GL/freeglut.h>

namespace {

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
#ifdef WITH_LIGHTING
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glShadeModel(GL_FLAT);
    glBegin(GL_TRIANGLES);
    glNormal3f(0, 0, 1);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 0, 0);
    glVertex3f(0, 1, 0);
    glEnd();
#endif
    glutSwapBuffers();
}

#ifdef WITH_MENU
void menuSelect(int) {}
#endif

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(640, 480);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("Zelkrin");
    glutDisplayFunc(display);
#ifdef WITH_MENU
    glutCreateMenu(menuSelect);
    glutAddMenuEntry("[q] Quit", 'q');
    glutAttachMenu(GLUT_MIDDLE_BUTTON);
#endif
    glutMainLoop();
    return 0;
}
