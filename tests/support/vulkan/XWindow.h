#pragma once

#include <xcb/xcb.h>

#include <string>

#include "graphics/vulkan/VulkanPlatform.h"
#include "support/graphics/Picture.h"

namespace orvex::test {

/// A window of a virtual X server that this process starts at the first need and ends at exit.
class XWindow {
public:
    /// Throws `std::runtime_error` where no X server can be started.
    XWindow(int width, int height);
    ~XWindow();
    XWindow(const XWindow&) = delete;
    XWindow& operator=(const XWindow&) = delete;

    /// What the Vulkan device takes as its native surface.
    graphics::VulkanXcbSurface& surface() { return _surface; }

    int width() const { return _width; }
    int height() const { return _height; }
    void resize(int width, int height);

    /// What the window shows now, opaque.
    Picture picture() const;

private:
    graphics::VulkanXcbSurface _surface;
    int _width;
    int _height;
};

}  // namespace orvex::test
