#pragma once

#include <memory>
#include <string>

#include "graphics/device/IGraphicsDevice.h"
#include "platform/GLContext.h"
#include "platform/GLFrameBuffer.h"
#include "support/content/Assets.h"
#include "support/graphics/Picture.h"

namespace orvex::test {

/// What a host provides for OpenGL ES, with no display: a current context and a screen to draw on.
/// For tests whose device is made by an engine. Declare it before anything that holds GL objects.
class HeadlessSurface {
public:
    /// The screen starts as transparent black. Throws where the machine has no OpenGL ES.
    explicit HeadlessSurface(int width = 64, int height = 64);
    ~HeadlessSurface();

    /// Filled in as a host would; change it before a device is made from it.
    graphics::device::GraphicsDeviceInfo& info() { return _info; }

    /// Gives the screen a new size, and transparent black again.
    void resize(int width, int height);

    Picture picture() const { return Picture(_screen.snapshot()); }

    /// The GL errors raised since the last call, by number; empty if there were none.
    static std::string takeGLErrors();

private:
    std::unique_ptr<platform::GLContext> _context;
    platform::GLFrameBuffer _screen;
    graphics::device::GraphicsDeviceInfo _info;
};

/// A surface with an initialised OpenGL ES device on it.
class HeadlessDevice : public HeadlessSurface {
public:
    using Assets = std::shared_ptr<content::asset::AssetManager>;

    explicit HeadlessDevice(int width = 64, int height = 64, Assets assets = makeBundleAssets());

    graphics::device::IGraphicsDevice& device() const { return *_device; }
    const Assets& assets() const { return _assets; }

    /// Resizes the screen and tells the device.
    void resize(int width, int height);

    /// Clears the screen, as the engine does before it draws the views of a frame.
    void beginFrame();

private:
    Assets _assets;
    std::shared_ptr<graphics::device::IGraphicsDevice> _device;
};

}  // namespace orvex::test
