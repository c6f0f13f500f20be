// The real viewer's start-up, commands, frame and mouse handlers in a real window, driven
// hard from inside the process: REGENERATIONS regenerations, then FRAMES frames while
// dragging, with glGetError checked after each step and the resident size recorded.
// Prints the figures and exits non-zero on a GL error or on growing memory.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/commands.h"
#include "app/frame.h"
#include "app/startup.h"
#include "app/viewer_state.h"

namespace {

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return -1;
}

bool glClean(const char* step, long index) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return true;
    std::fprintf(stderr, "GL error 0x%x after %s %ld\n", error, step, index);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const long regenerations = argc > 1 ? std::atol(argv[1]) : 1000;
    const long frames = argc > 2 ? std::atol(argv[2]) : 10000;
    int glutArgc = 1;
    zelkrin::internal::startUp(&glutArgc, argv);
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();
    if (!glClean("start-up", 0)) return 1;

    // Warm-up: the allocator and the driver reach their working sizes.
    for (int i = 0; i < 50; ++i) {
        zelkrin::internal::runCommand('r');
        zelkrin::internal::display();
    }
    const long rssWarm = residentKilobytes();
    for (long i = 0; i < regenerations; ++i) {
        zelkrin::internal::runCommand('r');
        zelkrin::internal::display();
        glutMainLoopEvent();
        if (!glClean("regeneration", i)) return 1;
    }
    const long rssRegenerated = residentKilobytes();

    zelkrin::internal::mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    for (long i = 0; i < frames; ++i) {
        if (i == frames / 2) zelkrin::internal::mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0);
        zelkrin::internal::motion(static_cast<int>(i % 97) - 48, static_cast<int>(i % 89) - 44);
        zelkrin::internal::display();
        glutMainLoopEvent();
        if (!glClean("frame", i)) return 1;
    }
    const long rssFramed = residentKilobytes();

    std::printf("rss_kb warm %ld after_regenerations %ld after_frames %ld\n", rssWarm,
                rssRegenerated, rssFramed);
    // Flat within noise (a few hundred kB either way); leaking one model per regeneration
    // would add hundreds of megabytes.
    const long allowedGrowthKb = 4096;
    if (rssRegenerated - rssWarm > allowedGrowthKb || rssFramed - rssWarm > allowedGrowthKb) {
        std::fprintf(stderr, "resident memory grew\n");
        return 1;
    }
    return 0;
}
