#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "app/api/ApiManagerBase.h"
#include "app/input/touch/GestureType.h"
#include "base/event/Subscription.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api {

namespace label {
class IPointLabel;
}

/// Keeps one point label under the middle of a map view: every frame it moves the camera over the
/// label, at the camera's height and tilt, and with the tracking of roll also turns the map with
/// the label. While it tracks, zooms, turns and taps keep the view's middle where it is, and a pan
/// or a turn pauses it until the camera comes to rest. One for each map view; frame thread only.
class MapTrackingManager final : public NamedApiManager<MapTrackingManager> {
public:
    static constexpr std::string_view _Name = "map_tracking_object_manager";
    using NamedApiManager::NamedApiManager;

    /// Follows the label from the next frame on, instead of any other. A label that the layer
    /// lacks, or that is gone, is refused, and nothing changes.
    void start(std::shared_ptr<label::IPointLabel> label);
    void stop();
    bool isTracking() const { return _tracking; }

    void setTrackingRoll(bool roll) { _trackingRoll = roll; }
    bool getTrackingRoll() const { return _trackingRoll; }

    /// One frame's step; called by the engine's update while tracking.
    void onUpdate();
    /// A pan or a turn pauses the tracking until the camera's next end.
    void onBeginCamera(GestureType gesture);
    void onEndCamera();

private:
    static constexpr std::array<GestureType, 5> kFixedCentreGestures = {
        GestureType::TapAndPan, GestureType::Zoom, GestureType::Rotate,
        GestureType::OneFingerDoubleTap, GestureType::TwoFingerSingleTap};

    /// What the camera was left at, and from what, by the last step.
    struct Pose {
        math::Vector3d label;
        float orientation = 0.0f;
        math::Vector3d position;
        math::Quaterniond rotation;
        math::Matrix4d projection;
        math::Vector2d centre;
        bool roll = false;
    };

    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _addEvent();
    void _removeEvent();
    /// Switches the fixed middle of each zoom, turn and tap on, noting those that were off.
    void _enableFixedCenter();
    /// Switches off again only those that `_enableFixedCenter` switched on.
    void _disableFixedCenter();
    void _doTrackingLabel();
    /// Whether the camera stands as the last step left it, for the label as it was then.
    bool _isUnchanged(const label::IPointLabel& label) const;

    std::shared_ptr<label::IPointLabel> _label;
    base::event::Subscription _update;
    base::event::Subscription _cameraBegin;
    base::event::Subscription _cameraEnd;
    std::array<bool, kFixedCentreGestures.size()> _fixedCentreSet{};
    std::optional<Pose> _last;
    bool _tracking = false;
    bool _trackingRoll = false;
    bool _paused = false;
};

}  // namespace orvex::app::api
