/*
 * Sets up OpenGL with no window and turns a toadstool into a picture in memory. EglDisplay holds
 * the display and must outlive its renderers; each renderer creates a context, makes it current on
 * the calling thread and binds a framebuffer with colour and depth. render relies on that context
 * and framebuffer still being current, as it binds neither itself. Failed setup checks throw a
 * Failure through missing.
 */
#include "render/offscreen.h"

#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <string>

#include "render/failure.h"
#include "scene/frame_drawing.h"

namespace zelkrin::internal {

// `context` also marks whether there is anything to release: it stays EGL_NO_CONTEXT until
// creation has succeeded, and release sets it back, so a second release does nothing.
struct OffscreenRenderer::Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {0, 0};  // colour, depth
};

namespace {

[[noreturn]] void missing(const std::string& what) {
    throw Failure("cannot render a PNG without a display: " + what);
}

EGLDisplay surfacelessDisplay() {
    // An EGL extension function need not be exported by the library, so it is looked up at run
    // time.
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) missing("EGL has no eglGetPlatformDisplayEXT");
    const EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        missing("no EGL display on Mesa's surfaceless platform (is libegl-mesa0 installed?)");
    }
    return display;
}

EGLContext compatibilityContext(EGLDisplay display) {
    // EGL keeps the bound API for each thread and starts with OpenGL ES, so without this call the
    // context would not be desktop OpenGL.
    if (!eglBindAPI(EGL_OPENGL_API)) missing("EGL offers no desktop OpenGL");
    // The surfaceless platform offers pbuffer configurations only; the picture goes to an FBO.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config;
    EGLint configCount = 0;
    // The call can succeed with no match, so the count is tested too.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount == 0) {
        missing("no EGL configuration for desktop OpenGL");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) missing("no OpenGL compatibility context from EGL");
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        // The caller has not stored this context yet, so release could not destroy it.
        eglDestroyContext(display, context);
        missing("EGL cannot make a context current without a surface");
    }
    return context;
}

}  // namespace

EglDisplay::EglDisplay() : display_(surfacelessDisplay()) {}

EglDisplay::~EglDisplay() {
    eglTerminate(display_);
}

OffscreenRenderer::OffscreenRenderer(const EglDisplay& display, int width, int height, int channels)
    : context_(std::make_unique<Context>()), width_(width), height_(height), channels_(channels) {
    Context& c = *context_;
    c.display = display.handle();
    c.context = compatibilityContext(c.display);
    glGenRenderbuffers(2, c.renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, c.renderbuffers[0]);
    // The colour buffer has an alpha channel even for RGB pictures; render leaves it out when it
    // reads the pixels back.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, c.renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &c.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              c.renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              c.renderbuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The destructor does not run for a constructor that throws, so the context and its
        // objects are released here first.
        release();
        missing("the OpenGL driver cannot render " + std::to_string(width) + "x" +
                std::to_string(height) + " offscreen");
    }
}

OffscreenRenderer::~OffscreenRenderer() {
    release();
}

// The display stays: its owner ends it.
void OffscreenRenderer::release() {
    Context& c = *context_;
    if (c.context == EGL_NO_CONTEXT) return;
    // Deleting OpenGL objects needs their context current, so they go before it is unbound and
    // destroyed.
    glDeleteFramebuffers(1, &c.framebuffer);
    glDeleteRenderbuffers(2, c.renderbuffers);
    eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(c.display, c.context);
    eglReleaseThread();
    c.context = EGL_NO_CONTEXT;
}

Image OffscreenRenderer::render(const GrownToadstool& toadstool) {
    clearFrame();
    drawFrame(width_, height_, startView, toadstool);
    glFinish();

    // Read straight into the picture; OpenGL's rows run from the bottom, the picture's from
    // the top, so they are swapped in place. The background's alpha is the cleared 0, the
    // toadstool's the lit 1.
    Image image{width_, height_, {}, channels_};
    image.pixels.resize(image.rowBytes() * height_);
    // The default alignment of 4 would pad RGB rows: 5 pixels are 15 bytes but would take 16, out
    // of step with the tightly packed picture.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, channels_ == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    const size_t rowBytes = image.rowBytes();
    auto row = [&](int y) { return image.pixels.begin() + y * rowBytes; };
    // With 5 rows, 0 swaps with 4 and 1 with 3, and the middle row stays where it is.
    for (int y = 0; y < height_ / 2; ++y)
        std::swap_ranges(row(y), row(y + 1), row(height_ - 1 - y));
    return image;
}

}  // namespace zelkrin::internal
