#pragma once

#include <memory>
#include <string>

#include "bridge/host/MapContainer.h"

namespace orvex::platform {
class GLContext;
class GLLayer;
namespace metal {
class Device;
class MetalLayer;
}  // namespace metal
}  // namespace orvex::platform

namespace orvex::bridge {

/// Hosts an engine on the Metal device. Its layer hands the engine's drawables out, and the one
/// presented last is the picture that windows show.
class MTLMapContainer final : public MapContainer {
public:
    MTLMapContainer(const platform::Rect& frame, std::string bundlePath, bool proMotionDisplay);
    ~MTLMapContainer() override;

    /// A second call sets the container up again over the same engine, and initialises again an
    /// engine whose initialisation failed. What runs short is one error line.
    void initEngine() override;
    void startEngine() override;
    void stopEngine() override;
    void startRendering() override;
    void stopRendering() override;

    const platform::Layer* layer() const override;
    const std::shared_ptr<platform::metal::MetalLayer>& metalLayer() const { return _metalLayer; }

private:
    /// Gives the engine the new size. What runs short is one error line, and leaves the frames as
    /// the host had them: where memory is too short to start again those that the resize stopped,
    /// each later turn of the run loop tries, until they run or the host stops them.
    void layoutSubviews() override;
    void _drawView() override;
    bool _isReadyForInput() const override;
    void _doInitEngine();
    void _doStartEngine();
    void _doStartRendering();
    void _doStopRendering();
    void _doStopEngine();
    /// Gives the engine the layer's size in pixels, restarting frames around it.
    void _setScreenInfo();
    /// Starts the frames that a resize owes, if any.
    void _startOwedFrames();

    std::shared_ptr<platform::GLContext> _context;
    std::shared_ptr<platform::metal::Device> _gpu;
    std::shared_ptr<platform::metal::MetalLayer> _metalLayer;
    std::unique_ptr<platform::GLLayer> _picture;
    base::toolkit::SizeU _surfaceSize{0, 0};
    /// Whether a resize stopped the frames that the host had running, and could not start them
    /// again; until they run, or the host stops them or the engine.
    bool _framesOwed = false;
    /// Made with the container, so that owed frames are tried with no memory to spare.
    platform::RunLoop::Schedule _owedFramesCheck;
};

}  // namespace orvex::bridge
