#pragma once

#include <orvex/maps/ServiceSettings.h>
#include <orvex/platform/View.h>

#include <cstdint>
#include <memory>

namespace orvex::app {
class IAppEngine;
}

namespace orvex::bridge {

class MapContainer;

/// The steps of an engine's life, as `OXController` describes them. A step that does not suit the
/// engine's state does nothing.
class ZelControlProtocol {
public:
    virtual ~ZelControlProtocol() = default;

    virtual void initEngine() = 0;
    virtual void startEngine() = 0;
    virtual void stopEngine() = 0;
    virtual void startRendering() = 0;
    virtual void stopRendering() = 0;

    /// Counts from the next `startRendering`. It is 60 at first; 0 is the most that the screen
    /// shows.
    virtual void setPreferredFPS(std::int64_t framesPerSecond) = 0;
};

/// Sees every touch on a container, after the engine has been given it. UI thread.
class ZelMapContainerDelegate {
public:
    virtual ~ZelMapContainerDelegate() = default;

    virtual void touchesBegan(const platform::Touches&) {}
    virtual void touchesMoved(const platform::Touches&) {}
    virtual void touchesEnded(const platform::Touches&) {}
    virtual void touchesCancelled(const platform::Touches&) {}
};

/// The graphics interface that a container draws with.
enum class RenderMode : std::uint64_t {
    OpenGLES = 0,
    Metal = 1,
};

/// The view that a host places to show maps. It chooses, once, how they are drawn, and is filled by
/// a view of that kind, which has the engine. Drive it through an `OXController`. UI thread only.
///
/// If the environment has "DEBUG_CONSOLE", making one sends the log to standard output.
class OXViewContainer : public platform::View, public ZelControlProtocol {
public:
    /// Has containers that are made from now on use OpenGL ES, even where they could use Metal.
    static void setUseGL(bool use);
    static bool useGL();

    /// Has the platform report a Metal device, which it does otherwise only where the environment
    /// variable "ORVEX_DEVICE" is "metal". Containers made from now on then use Metal, unless
    /// `setUseGL` forces OpenGL ES.
    static void setUseMetal(bool use);
    static bool useMetal();

    /// The frame is in points. Throws `std::bad_alloc` where memory is too short to make the
    /// container and its drawing view: nothing of it is left then.
    explicit OXViewContainer(const platform::Rect& frame = {});
    ~OXViewContainer() override;

    void initEngine() override;
    void startEngine() override;
    void stopEngine() override;
    void startRendering() override;
    void stopRendering() override;
    void setPreferredFPS(std::int64_t framesPerSecond) override;

    /// Whether `startEngine` has completed, and `stopEngine` has not.
    bool engineStarted() const;

    /// Whether frames are being driven.
    bool rendering() const;

    /// Counts only before the first `initEngine`. Where memory is too short to take them, the
    /// settings stay as they were, with one error line.
    void setServiceSettings(const maps::ServiceSettings& settings);

    /// Held weakly.
    void setDelegate(const std::shared_ptr<ZelMapContainerDelegate>& delegate);

    /// The view that has the engine, and is the sender of its notifications. With any other kind of
    /// view in its place, the operations above do nothing.
    const std::shared_ptr<platform::View>& renderView() const { return _renderView; }
    void setRenderView(std::shared_ptr<platform::View> view) { _renderView = std::move(view); }

    /// How maps are drawn. Setting it changes only what is reported.
    RenderMode renderMode() const { return _renderMode; }
    void setRenderMode(RenderMode mode) { _renderMode = mode; }

    /// Whether the screen can show more than 60 frames a second.
    bool proMotionDisplay() const { return _proMotionDisplay; }

    /// For the framework's own use. Null before `initEngine`.
    std::shared_ptr<app::IAppEngine> getEngine() const;

private:
    friend class OXController;

    static RenderMode _checkRenderAPI();
    static bool _checkPromotionDisplay();

    std::shared_ptr<MapContainer> _mapContainer() const;

    RenderMode _renderMode;
    const bool _proMotionDisplay;
    std::shared_ptr<platform::View> _renderView;
};

}  // namespace orvex::bridge

namespace orvex::maps {
using bridge::OXViewContainer;
using bridge::RenderMode;
using bridge::ZelMapContainerDelegate;
}  // namespace orvex::maps
