#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "app/api/ApiManagerBase.h"
#include "app/input/touch/GestureType.h"
#include "base/event/Subscription.h"
#include "math/algebra/EulerAngle.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api {

namespace animation {
class TransformAnimator;
}

/// Moves a panorama's camera inside its sphere: a jump, a glide to a place and an orientation, a
/// turn, and the return to north. Orientations are (0, turn about x, turn about z), from a camera
/// that looks straight down: a level view has pi / 2 about x. The manager is enabled exactly while
/// a move runs; stopping disables it. Moves are not constrained. Frame thread only.
class PanoramaCameraManager final : public NamedApiManager<PanoramaCameraManager> {
public:
    static constexpr std::string_view _Name = "panorama_camera_manager";

    /// With `stopOnGesture`, a gesture that moves the camera ends a running move.
    PanoramaCameraManager(IAppEngine* engine, view::IRenderView* renderView, bool stopOnGesture)
        : NamedApiManager(engine, renderView), _stopOnGesture(stopOnGesture) {}
    ~PanoramaCameraManager() override;

    void jumpAt(const math::Vector3d& position, const math::Quaterniond& orientation);

    /// `milliseconds` 0 takes one frame. A `consecutive` move waits for the one that plays; any
    /// other ends it. The via point is not used.
    void moveAt(const math::Vector3d& position, const math::EulerAngled& orientation,
                std::uint32_t milliseconds, const math::Vector3d& viaPoint, bool consecutive);
    void moveAt(const math::Vector3d& position, const math::Quaterniond& orientation,
                std::uint32_t milliseconds, const math::Vector3d& viaPoint, bool consecutive);

    /// Turns to `orientation`, backed off the sphere's centre by `distance` against the view
    /// direction.
    void rotateAt(const math::EulerAngled& orientation, double distance, std::uint32_t milliseconds,
                  bool consecutive);

    /// Takes the tilt out of the orientation, which then looks straight down, and turns it to the
    /// north.
    void getBackNorth();

    void setStopOnGesture(bool stopOnGesture);

    void start();
    void stop();
    void onBeginCamera(GestureType cause);
    void onEndAnimation();

private:
    struct PendingMove {
        math::Vector3d position;
        math::EulerAngled orientation;
        std::uint32_t milliseconds = 0;
    };

    void _doInitialize() override;
    void _doRelease() override;
    void _doDisable() override { stop(); }

    void _doMoveAt(const math::Vector3d& position, const math::Quaterniond& orientation,
                   std::uint32_t milliseconds);
    void _dispatch(bool began);
    math::Vector3d _sphereCentre() const;
    bool _isPlaying() const;

    std::shared_ptr<animation::TransformAnimator> _animator;
    std::deque<PendingMove> _pending;
    base::event::Subscription _cameraBegan;
    base::event::Subscription _animationEnded;
    bool _stopOnGesture;
    bool _started = false;
};

}  // namespace orvex::app::api
