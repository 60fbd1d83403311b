#pragma once

#include <orvex/maps/OXViewContainer.h>
#include <orvex/platform/RunLoop.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/AppInfo.h"
#include "app/input/touch/TouchPoint.h"
#include "base/toolkit/Size.h"

namespace orvex::app::input::touch::ios {
class TouchEventConverter;
}

namespace orvex::bridge {

/// A view that owns an engine and its drawing surface: what the containers of all devices share.
/// It describes the machine to the engine, feeds it touches and scrolls, and has the frame driver.
/// A subclass supplies the surface and the steps of the lifecycle. UI thread only.
class MapContainer : public platform::View, public ZelControlProtocol {
public:
    static constexpr int kDefaultFramesPerSecond = 60;

    ~MapContainer() override;

    /// Null until `initEngine`.
    const std::shared_ptr<app::IAppEngine>& getEngine() const { return _engine; }

    /// Whether the engine is started. It turns true only after the host has added its views.
    bool isActive() const { return _isActive; }

    /// Whether frames are being driven.
    bool isAnimating() const { return _isAnimating; }

    bool proMotionDisplay() const { return _proMotionDisplay; }

    std::int64_t preferredFramesPerSecond() const { return _preferredFramesPerSecond; }
    void setPreferredFPS(std::int64_t framesPerSecond) final;

    void setDelegate(std::weak_ptr<ZelMapContainerDelegate> delegate);
    void setServiceSettings(maps::ServiceSettings settings);

    /// Runs something that makes or frees the engine's graphics objects outside a frame.
    virtual void runOnDevice(const std::function<void()>& work) { work(); }

    void touchesBegan(const platform::Touches& touches, const platform::TouchEvent& event) final;
    void touchesMoved(const platform::Touches& touches, const platform::TouchEvent& event) final;
    void touchesEnded(const platform::Touches& touches, const platform::TouchEvent& event) final;
    void touchesCancelled(const platform::Touches& touches,
                          const platform::TouchEvent& event) final;

protected:
    /// `logName` begins the container's log lines. `bundlePath` is empty where there is no bundle.
    MapContainer(const platform::Rect& frame, std::string bundlePath, bool proMotionDisplay,
                 const char* logName);

    /// One tick of the frame driver.
    virtual void _drawView() = 0;

    /// Whether the engine can take input, given that frames are driven.
    virtual bool _isReadyForInput() const = 0;
    virtual void _onTouchIgnored() const {}

    /// All that does not depend on the graphics device. It also prepares the cache directory.
    app::AppInfo _setAppInfo(float assumedPixelsPerInch) const;
    virtual std::int64_t _getFreeDiskSpace() const;

    /// The bounds, cut to whole pixels.
    base::toolkit::SizeU _getPixelSize() const;

    /// Drives frames by the display, or every `interval` if one is given, unless they are driven.
    void _startAnimation(std::optional<platform::RunLoop::Duration> interval = std::nullopt);
    void _stopAnimation();

    /// Fingers are numbered afresh each time that frames start.
    void _makeTouchConverter();
    void _dropTouchConverter();
    void _resetTouches() const;

    /// Logs a warning under `tag` if it is not.
    bool _isApplicationActive(const char* tag) const;

    /// Posts a notification with this view as its sender.
    void _post(std::string_view name) const noexcept;
    /// Posts a notification with no sender, as the last announcements for the host are.
    void _postWithoutSender(std::string_view name) const noexcept;

    /// The low bits of the view's address, by which the log tells containers apart.
    unsigned _logId() const;
    /// Such as "[MapContainer(1f2e3d40)]".
    const char* _logPrefix() const { return _prefix.c_str(); }
    void _logInfo(const char* text) const;

    std::shared_ptr<app::IAppEngine> _engine;
    bool _isActive = false;

private:
    using Phase = app::input::touch::TouchEventPhase;
    using TouchHandler = void (ZelMapContainerDelegate::*)(const platform::Touches&);

    void _prepareCacheDirectory(const std::string& cacheDirectory) const;
    void _clearConfigCache(const std::string& cacheDirectory) const;

    void _deliver(std::string_view name, const void* sender) const noexcept;

    bool _takesInput() const;
    void _handleTouches(const platform::Touches& touches, const platform::TouchEvent& event,
                        Phase phase, TouchHandler handler);
    void _handleScrollGesture(const platform::ScrollGesture& gesture);

    const std::string _bundlePath;
    const bool _proMotionDisplay;
    const std::string _prefix;
    maps::ServiceSettings _serviceSettings;
    std::weak_ptr<ZelMapContainerDelegate> _delegate;

    std::int64_t _preferredFramesPerSecond = kDefaultFramesPerSecond;
    bool _isAnimating = false;
    platform::RunLoop::Schedule _frameDriver;

    std::unique_ptr<app::input::touch::ios::TouchEventConverter> _touchEventConverter;
    std::uint32_t _scrollPointID = 0;
};

}  // namespace orvex::bridge
