#pragma once

#include <orvex/platform/NotificationCenter.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bridge/host/MapContainer.h"

namespace orvex::platform {
class GLContext;
class GLFrameBuffer;
class GLLayer;
}  // namespace orvex::platform

namespace orvex::bridge {

/// Hosts an engine on OpenGL ES, with a context and a frame buffer of its own. Whatever may touch
/// them makes that context current first, and puts the caller's back afterwards.
///
/// A container that starts its engine or its frames puts every other started one into a safety
/// pause, which only that one's own `startRendering` ends.
class GLMapContainer final : public MapContainer {
public:
    GLMapContainer(const platform::Rect& frame, std::string bundlePath, bool proMotionDisplay);
    ~GLMapContainer() override;

    /// Refused while the engine is started.
    void initEngine() override;

    /// Throws `OXInitializeException` if there is nothing to draw into.
    void startEngine() override;
    void stopEngine() override;
    void startRendering() override;
    void stopRendering() override;

    void runOnDevice(const std::function<void()>& work) override;
    const platform::Layer* layer() const override;

    bool glContextOK() const { return _glContextOK; }
    bool bufferCreated() const { return _bufferCreated; }
    std::uint32_t mainFrameBufferObject() const;

    /// Sixtieths of a second from frame to frame, on a system that has no display link. Setting it
    /// starts the frame driver afresh; a value below 1 is ignored.
    std::int64_t animationFrameInterval() const { return _animationFrameInterval; }
    void setAnimationFrameInterval(std::int64_t interval);

private:
    void layoutSubviews() override;
    void _drawView() override;
    bool _isReadyForInput() const override { return !_safetyPause; }
    void _onTouchIgnored() const override;
    std::int64_t _getFreeDiskSpace() const override;

    void _resetState();
    app::AppInfo _describeApplication() const;

    void _doInitEngine();
    void _doStartEngine();
    /// Whether the engine has started.
    bool _initializeEngine();
    void _doStopEngine();
    void _doResumeEngine();
    void _doPauseEngine();
    void _doReleaseEngine();

    void _startFrameDriver();
    void _onWillPause(const platform::Notification& notification);
    void _enterSafetyPause();
    void _safetyResume();

    /// Gives the frame buffer the layer's size, and says whether it can be drawn into.
    bool _makeBuffer();
    void _swapBuffers();
    void _setScreenInfo();
    void _resizeFromLayer();

    std::shared_ptr<platform::GLContext> _context;
    std::unique_ptr<platform::GLFrameBuffer> _frameBuffer;
    std::unique_ptr<platform::GLLayer> _layer;
    bool _glContextOK = false;
    bool _bufferCreated = false;

    /// The last `_makeBuffer` made new storage.
    bool _needResizeViewport = false;
    /// A layout pass came while no frames were driven, and is owed.
    bool _preResized = false;

    bool _displayLinkSupported = false;
    std::int64_t _animationFrameInterval = 1;

    bool _safetyPause = false;
    platform::NotificationCenter::Observation _othersStarting;
};

}  // namespace orvex::bridge
