#pragma once

#include <chrono>
#include <memory>

#include "app/api/NavigationManagerBase.h"

namespace orvex::app::api {

/// Lets gestures move a map's camera. Of those in progress, the first of these has it: pinch,
/// rotation, both at once, tilt, pan, one-finger zoom, tap zoom.
/// The bridge's `MapMultitouchNavigationManager`
/// (`bridge/managers/MapMultitouchNavigationManager.h`) turns the host's calls into calls of this
/// one.
class MapMultitouchNavigationManager final : public NavigationManagerBase {
public:
    static constexpr std::string_view _Name = "map_camera_navigation_manager";

    MapMultitouchNavigationManager(IAppEngine* engine, view::IRenderView* renderView)
        : NavigationManagerBase(engine, renderView, _Name) {}

    static constexpr std::string_view GetName() { return _Name; }

    /// The view's manager, or null.
    static std::shared_ptr<MapMultitouchNavigationManager> Get(const IAppEngine* engine,
                                                               const view::IRenderView* view);

    /// Whether a gesture pivots about the centre of the view instead of the fingers. The two taps
    /// share one setting.
    void enableFixedCenterPoint(GestureType type) { _setFixedCenterPoint(type, true); }
    void disableFixedCenterPoint(GestureType type) { _setFixedCenterPoint(type, false); }
    bool getEnableFixedCenterPoint(GestureType type) const;

private:
    /// Which gestures are in progress.
    struct Gestures {
        bool pan = false;
        bool tilt = false;
        bool rotate = false;
        bool rotateZoom = false;
        bool zoom = false;
        bool oneFingerZoom = false;
        bool tap = false;
    };

    void _doInitialize() override;
    void _doEnable() override;
    void _doUpdate() override;

    Gestures _readGestures() const;

    /// Fingers can end a gesture and begin the next of its kind between two frames.
    void _forgetRestartedGestures();
    void _zoomByTap();
    void _releaseGesture();
    void _setFixedCenterPoint(GestureType type, bool fixed);

    Gestures _previous;

    /// When the gestures began that the controllers were last given.
    std::chrono::nanoseconds _zoomStart{};
    std::chrono::nanoseconds _rotateStart{};
    std::chrono::nanoseconds _tiltStart{};

    /// When the pan of the previous frame began, by the host's stamps.
    std::chrono::duration<double, std::milli> _panStart{};
};

}  // namespace orvex::app::api
