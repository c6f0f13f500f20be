/*
 * Renders a toadstool into an image in memory, with no window or display server. The constructor
 * gets an EGL display, makes an OpenGL context current on it, and binds a framebuffer object that
 * stays bound for later calls. render then generates the model, draws it with the scene code and
 * reads the pixels back. Everything relies on that context being current on the calling thread,
 * and release undoes the setup in reverse.
 */
#include "export/offscreen.h"

#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <string>

#include "export/output_file.h"
#include "export/toadstool_mesh.h"
#include "model/generator.h"
#include "scene/frame_drawing.h"
#include "scene/view.h"

namespace zelkrin {

struct OffscreenRenderer::Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {0, 0};  // colour, depth
};

namespace {

[[noreturn]] void missing(const std::string& what) {
    throw ExportFailure("cannot render a PNG without a display: " + what);
}

// The platform display comes from an EGL extension, so its entry point is looked up at run time
// and may be absent.
EGLDisplay surfacelessDisplay() {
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
    // The API must be bound before eglCreateContext, which makes a context for whichever API is
    // bound at that moment.
    if (!eglBindAPI(EGL_OPENGL_API)) missing("EGL offers no desktop OpenGL");
    // The surfaceless platform offers pbuffer configurations only; the picture goes to an FBO.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be tested as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount == 0) {
        missing("no EGL configuration for desktop OpenGL");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) missing("no OpenGL compatibility context from EGL");
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        // The caller has not received the handle yet, so the context must be destroyed here before
        // the exception leaves.
        eglDestroyContext(display, context);
        missing("EGL cannot make a context current without a surface");
    }
    return context;
}

}  // namespace

OffscreenRenderer::OffscreenRenderer(int width, int height)
    : context_(std::make_unique<Context>()), width_(width), height_(height) {
    Context& c = *context_;
    c.display = surfacelessDisplay();
    try {
        c.context = compatibilityContext(c.display);
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the display is
        // closed here. The context is still EGL_NO_CONTEXT at this point.
        eglTerminate(c.display);
        throw;
    }
    glGenRenderbuffers(2, c.renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, c.renderbuffers[0]);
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
        // Same reason as above: the destructor will not run, but by now release can clean up both
        // context and display.
        release();
        missing("the OpenGL driver cannot render " + std::to_string(width) + "x" +
                std::to_string(height) + " offscreen");
    }
    // The display lists belong to the context, so they can be created only once it is current.
    // Their names are kept outside this class.
    object1List = glGenLists(1);
    object2List = glGenLists(1);
}

OffscreenRenderer::~OffscreenRenderer() {
    release();
}

// Frees the GL objects while the context is still current, then the context, then the display.
// Each handle is reset once freed, so a second call does nothing.
void OffscreenRenderer::release() {
    Context& c = *context_;
    if (c.context != EGL_NO_CONTEXT) {
        glDeleteLists(object1List, 1);
        glDeleteLists(object2List, 1);
        glDeleteFramebuffers(1, &c.framebuffer);
        glDeleteRenderbuffers(2, c.renderbuffers);
        eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(c.display, c.context);
        c.context = EGL_NO_CONTEXT;
    }
    if (c.display != EGL_NO_DISPLAY) {
        eglTerminate(c.display);
        c.display = EGL_NO_DISPLAY;
    }
}

Image OffscreenRenderer::render(std::uint32_t seed, int generation) {
    // The generator is first brought to the requested seed and generation; generateModel must
    // follow that and precede the drawing.
    skipToGeneration(seed, generation);
    generateModel();
    resetView();
    clearFrame();
    drawFrame(width_, height_);
    glFinish();

    // OpenGL's rows run from the bottom; the picture's from the top.
    Image image{width_, height_, std::vector<std::uint8_t>(size_t(width_) * height_ * 3)};
    // Pixels are read as RGBA, four bytes each, and the alpha byte is dropped when they are copied
    // into the three-byte image.
    std::vector<std::uint8_t> rgba(size_t(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < height_; ++y) {
        // With a height of 480, picture row 0 is taken from OpenGL row 479 and picture row 479
        // from row 0.
        const std::uint8_t* row = &rgba[size_t(height_ - 1 - y) * width_ * 4];
        for (int x = 0; x < width_; ++x) {
            std::copy(row + 4 * x, row + 4 * x + 3, &image.rgb[(size_t(y) * width_ + x) * 3]);
        }
    }
    return image;
}

}  // namespace zelkrin
