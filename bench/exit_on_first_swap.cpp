// Preloaded into a GL program, ends it right after its first buffer swap, so that a
// whole-process timer measures start-up to the first frame on screen.
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    const auto realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    realSwap(display, drawable);
    glXWaitGL();
    _exit(0);
}
