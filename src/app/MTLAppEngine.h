#pragma once

#include <memory>

#include "app/AppEngineBase.h"

namespace orvex::graphics {
class MetalGraphicsDevice;
class MetalRenderingManager;
}  // namespace orvex::graphics

namespace orvex::app {

/// The engine on the Metal device. Its device lives from `initialize` to `release`; a frame waits
/// until one of the layer's drawables is free, and at most that many frames are in flight.
///
/// The host names the GPU device and the layer in the renderer information.
class MTLAppEngine final : public AppEngineBase {
public:
    using AppEngineBase::AppEngineBase;
    ~MTLAppEngine() override;

    bool render() override;
    void removeRenderView(const std::string& name) override;

    /// Whether the rendering manager is ready for frames, and so for touches.
    bool isDrawingReady() const;
    void waitForIdle();
    /// Null without a device.
    graphics::MetalRenderingManager* getRenderingManager() const;

private:
    std::shared_ptr<view::IRenderView> _createRenderView(
        const std::string& name, const base::toolkit::RectangleI& viewport,
        const content::ContentManagerOption& option) override;
    void _doInitialize() override;
    void _doRelease() override;
    void _doStart() override;
    void _doStop() override;
    void _updateViewSize() override;
    graphics::device::IGraphicsDevice* _getGraphicsDevice() const override;
    bool _prepareView(view::IRenderView& view, bool first) override;
    void _clearSurface() override;
    /// A frame, which throws where it fails part of the way, once its slot has come back.
    bool _render();
    void _drawFrame(graphics::MetalRenderingManager& manager, bool& drew);

    std::shared_ptr<graphics::MetalGraphicsDevice> _device;
    bool _started = false;
    bool _firstFrame = false;
};

}  // namespace orvex::app
