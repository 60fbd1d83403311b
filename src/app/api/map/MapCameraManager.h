#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "app/event/ApplicationEvents.h"
#include "app/input/touch/GestureType.h"
#include "base/toolkit/Size.h"
#include "math/algebra/EulerAngle.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api {

namespace label {
class ILodPointLabel;
}

namespace animation {
class TransformAnimator;
}

/// Carries out the camera moves that the host asks for. Each is reported with a begin and an end
/// event; a run of consecutive moves shares one pair.
///
/// - A `position` is the ground that is to lie in the centre of the virtual viewport, with the
///   camera's height as its z. An `orientation` is (0, tilt, turn) in radians. Both are brought
///   within the map's limits.
/// - A `duration` is in milliseconds; 0 chooses one that suits the distance.
/// - `viaPoint` lets a far move rise until both of its ends are in view. It then takes a fifth
///   longer.
/// - A `consecutive` move waits for those before it. Any other cuts them short.
/// - `notify` asks for a callback event when the move is over, be it finished or cut short.
/// The bridge's `MapCameraManager` (`bridge/managers/MapCameraManager.h`) turns the host's calls
/// into calls of this one.
class MapCameraManager final : public NamedApiManager<MapCameraManager>,
                               public std::enable_shared_from_this<MapCameraManager> {
public:
    static constexpr std::string_view _Name = "map_camera_manager";

    /// With `stopOnGesture`, a gesture that moves the camera ends the animation.
    MapCameraManager(IAppEngine* engine, view::IRenderView* renderView, bool stopOnGesture)
        : NamedApiManager(engine, renderView), _stopOnGesture(stopOnGesture) {}

    /// What a form leaves out stays as it is.
    void jumpAt(const math::Vector3d& position, const math::EulerAngled& orientation, bool notify);
    void jumpAt(const math::Vector3d& position, const math::Quaterniond& orientation, bool notify);
    void jumpAt(const math::Vector3d& position, bool notify);
    void jumpAt(const math::EulerAngled& orientation, bool notify);

    void moveAt(const math::Vector3d& position, const math::EulerAngled& orientation,
                std::uint32_t duration, bool viaPoint, bool consecutive, bool notify);
    void moveAt(const math::Vector3d& position, const math::Quaterniond& orientation,
                std::uint32_t duration, bool viaPoint, bool consecutive, bool notify);
    void moveAt(const math::Vector3d& position, std::uint32_t duration, bool viaPoint,
                bool consecutive, bool notify);

    /// The offsets count from where the camera is when the move's turn comes.
    void moveBy(const math::Vector3d& positionOffset, const math::EulerAngled& orientationOffset,
                std::uint32_t duration, bool viaPoint, bool consecutive, bool notify);

    /// Turns and tilts about the centre of the view.
    void rotateAt(const math::EulerAngled& orientation, std::uint32_t duration, bool consecutive,
                  bool notify);

    /// Takes the tilt away, and then the turn.
    void getBackNorth(bool notify);

    /// Pans just so far that the label's icon at the current level, with a margin, lies in the
    /// virtual viewport. A label without an icon there, or one that the layer lacks, only notifies.
    void moveToEnteringViewport(const std::shared_ptr<label::ILodPointLabel>& label,
                                std::uint32_t duration, bool notify);

    /// Pans just so far that a rectangle of `size` pixels, whose `anchor` (as shares of its sides)
    /// stands at `position`, lies in the virtual viewport. If it does already, only notifies.
    void moveToEnteringViewport(const math::Vector3d& position, const math::Vector2f& anchor,
                                const base::toolkit::SizeU& size, std::uint32_t duration,
                                bool notify);

    double getCameraHeightPerLevel(int level) const;

    /// The position from which the points just fit the screen, with its height times `factor`.
    /// Fewer than two points give the camera's own.
    math::Vector3d getCameraPositionFitScreen(const math::Vector3d& a, const math::Vector3d& b,
                                              double factor) const;
    math::Vector3d getCameraPositionFitScreen(const std::vector<math::Vector3d>& points,
                                              double factor) const;

    /// Stops first.
    void setStopOnGesture(bool stopOnGesture);

    /// Switched off, `moveAt` and `moveBy` jump. Rotations animate all the same.
    void setEnableCameraAnimation(bool enable) { _animationEnabled = enable; }

    /// Has a move pass its via point untilted and with north up.
    void enableGetBackNorthAtViaPoint(bool enable) { _backToNorthAtViaPoint = enable; }

    /// Plays the move that is prepared. While the manager is disabled, none plays.
    void start();

    /// Ends the running move where it is and drops the waiting ones: first come their callbacks,
    /// then the end event.
    void stop();

    void onBeginCamera(GestureType cause);
    void onEndAnimation();

    /// How many callbacks it has taken on: one for each request with `notify` that it called back
    /// at once or holds a move for, whose callback comes once the move is over.
    std::uint64_t getCallbacksTaken() const { return _callbacksTaken; }

    /// The callback event of a request with `notify` that failed before it was taken on (memory
    /// ran short), so that the host still hears one callback for each request that asked for one.
    void callBackUntaken() { _dispatch(event::CameraApplicationEventType::Callback); }

private:
    struct Move {
        enum class Kind { Absolute, Relative, Rotation };

        Kind kind;
        math::Vector3d position;
        math::EulerAngled orientation;
        std::uint32_t duration;
        bool viaPoint;
        bool notify;
    };

    void _doInitialize() override;
    void _doRelease() override;
    void _doDisable() override { stop(); }

    /// A tilted view that has become taller for its width sees farther.
    void _refitPlanes();

    void _request(const Move& move, bool consecutive);

    /// Ends what is running, and announces a new move. Returns whether the view is still there.
    bool _begin();
    bool _announce();

    /// The absolute move that a relative one comes to from where the camera is now.
    Move _resolve(Move move) const;

    /// These give the animator the keys of one move.
    void _prepare(const Move& move);
    void _doMoveAt(const Move& move);
    void _doRotateAt(const Move& move);

    math::EulerAngled _checkDestOrientation(const math::EulerAngled& orientation) const;

    /// Where the camera itself must be for a `position` argument.
    math::Vector3d _getDestPosition(const math::Vector3d& position,
                                    const math::EulerAngled& orientation) const;

    /// The distance between two camera positions, in diagonals of the screen at the level midway.
    double _countScreens(const math::Vector3d& from, const math::Vector3d& to) const;

    const std::shared_ptr<scene::ICamera>& _getCamera() const;
    const scene::ITileSystem& _getTileSystem() const;

    /// Silent once the manager is released.
    void _dispatch(event::CameraApplicationEventType type);

    std::shared_ptr<animation::TransformAnimator> _animator;

    /// The move whose keys the animator has, then those that wait.
    std::deque<Move> _moves;

    bool _stopOnGesture;
    bool _backToNorthAtViaPoint = false;
    bool _animationEnabled = true;
    bool _started = false;

    /// What `stop` has still to tell. A listener that begins the next move stops again, and so
    /// tells the rest before the new move is announced.
    std::ptrdiff_t _callbacksOwed = 0;
    bool _endOwed = false;
    std::uint64_t _callbacksTaken = 0;

    base::event::Subscription _viewportChanged;
    base::event::Subscription _cameraBegan;
    base::event::Subscription _animationEnded;
};

}  // namespace orvex::app::api
