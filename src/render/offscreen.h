// The viewer's frame without a display: Mesa's surfaceless EGL platform, a desktop
// compatibility context and a framebuffer object with colour and 24-bit depth.
#pragma once

#include <memory>

#include "model/toadstool.h"
#include "mesh/png.h"

namespace zelkrin::internal {

// The one EGL display of a call, shared by every renderer on every thread. Its owner
// ends it, after every renderer made on it is gone.
class EglDisplay {
public:
    // Throws Failure, saying what is missing, when there is no such display.
    EglDisplay();
    ~EglDisplay();
    EglDisplay(const EglDisplay&) = delete;
    EglDisplay& operator=(const EglDisplay&) = delete;

    void* handle() const { return display_; }

private:
    void* display_;
};

// A context of its own, current on the thread that makes the renderer, which is the
// thread that renders with it and ends it.
class OffscreenRenderer {
public:
    // Throws Failure, saying what is missing, when no context can be had.
    // `channels` is 3 for an opaque RGB picture, 4 for RGBA with a transparent background.
    OffscreenRenderer(const EglDisplay& display, int width, int height, int channels);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // The viewer's first frame of the toadstool: the start view, both objects shown, drawn
    // at once rather than from display lists, which it would call only once.
    Image render(const GrownToadstool& toadstool);

private:
    void release();

    struct Context;
    std::unique_ptr<Context> context_;
    int width_;
    int height_;
    int channels_;
};

}  // namespace zelkrin::internal
