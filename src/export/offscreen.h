// The viewer's frame without a display: Mesa's surfaceless EGL platform, a desktop
// compatibility context and a framebuffer object with colour and 24-bit depth.
#pragma once

#include <cstdint>
#include <memory>

#include "export/png_export.h"

namespace zelkrin {

class OffscreenRenderer {
public:
    // Throws ExportFailure, saying what is missing, when no EGL display or context can be had.
    OffscreenRenderer(int width, int height);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // The viewer's first frame of that toadstool: the start view, both objects shown.
    Image render(std::uint32_t seed, int generation);

private:
    void release();

    struct Context;
    std::unique_ptr<Context> context_;
    int width_;
    int height_;
};

}  // namespace zelkrin
