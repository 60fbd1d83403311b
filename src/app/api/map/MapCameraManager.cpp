/*
 * Moves the camera for the host, either at once or as a queue of animated moves played one after
 * another. An animated move enters through `_request`, waits in `_moves`, and is turned into key
 * transforms by `_prepare` only when its turn comes, so that it starts from where the camera then
 * is. `onEndAnimation` passes on to the next move, and `stop` empties the queue and pays the
 * events still owed. Listeners may call back into the manager or release it, so state is settled
 * before an event goes out, and `_renderView` is tested again afterwards.
 */
#include "app/api/map/MapCameraManager.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/api/CameraEvents.h"
#include "app/api/animation/ConstraintorFunc.h"
#include "app/api/animation/KeyTransform.h"
#include "app/api/animation/NodeConstraintor.h"
#include "app/api/animation/TransformAnimator.h"
#include "app/api/controller/CameraOrientation.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/label/style/IPointLabelStyle.h"
#include "common/Log.h"
#include "image/ImageData.h"
#include "math/Truncate.h"
#include "math/intersection/Intersection.h"
#include "math/intersection/Ray.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

namespace ConstraintorFunc = animation::ConstraintorFunc;
using animation::InterpolationType;
using controller::GetEulerAngleRollPitch;
using controller::GetQuaternionRollPitch;
using controller::NormalizeEulerAngle;
using event::CameraApplicationEventType;
using math::EulerAngled;
using math::Quaterniond;
using math::Vector3d;
using math::interpolation::InterpolationMethod;

namespace {

/// How an automatic duration grows with the way to go, in milliseconds.
struct Pace {
    // Grows with the amount up to a cap: at `kTurnPace`, 45 degrees take 450 ms, while 180 degrees
    // would take 1800 and are held to 1000.
    std::uint32_t getDuration(double amount) const {
        // Angles come back from a quaternion a hair short, which must not cost a millisecond.
        return math::truncateTo<std::uint32_t>(std::min(amount * perUnit, longest) + math::EPSILON);
    }

    double perUnit;
    double longest;
};

constexpr Pace kTurnPace{10.0, 1000.0};   // For each degree.
constexpr Pace kPanPace{200.0, 2500.0};   // For each screen diagonal.
constexpr Pace kZoomPace{130.0, 2600.0};  // Likewise.
// Applies only to the automatic duration of a move in `_doMoveAt`; a duration given by the caller
// may be shorter.
constexpr std::uint32_t kShortestMove = 160;

/// Only a move of more screen diagonals than this goes over a via point.
constexpr double kViaPointScreens = 3.0;
constexpr double kViaPointFitFactor = 1.2;

/// The share of the move's duration that each of the two legs takes.
constexpr double kViaPointLegShare = 0.6;

// Pitch and roll turn at the same time, so the larger change alone sets the duration: 30 degrees
// of pitch with 90 of roll take 900 ms.
std::uint32_t GetTurnDuration(const EulerAngled& from, const EulerAngled& to) {
    const double turn = std::max(std::abs(to.pitch - from.pitch), std::abs(to.roll - from.roll));
    return kTurnPace.getDuration(turn * math::RadToDeg);
}

std::shared_ptr<animation::IKeyTransform> MakeKey(const Vector3d& position,
                                                  const Quaterniond& orientation,
                                                  std::uint32_t duration) {
    auto key = std::make_shared<animation::KeyTransform>();
    key->setPosition(position);
    key->setOrientation(orientation);
    key->setDuration(InterpolationType::All, duration);
    return key;
}

/// How far a span must shift to lie within a range. Of one that is too long, the start is shown.
double GetShiftInto(double start, double length, double rangeStart, double rangeLength) {
    // In a range that starts at 0, a span that starts at -20 shifts by 20.
    if (start < rangeStart) {
        return rangeStart - start;
    }
    // In a range from 0 to 100, a span of 30 that starts at 90 ends at 120 and shifts by -20. One
    // that already ends within the range gives a positive difference, which is cut to 0.
    return std::min(rangeStart + rangeLength - (start + length), 0.0);
}

}  // namespace

void MapCameraManager::_doInitialize() {
    _animator = std::make_shared<animation::TransformAnimator>(_engine);
    // Added in the same order in which `jumpAt` applies the two limits: position, then near and
    // far planes.
    _animator->addConstraintor(
        std::make_shared<animation::CameraPositionConstraintor>(_engine, _renderView));
    _animator->addConstraintor(
        std::make_shared<animation::CameraNearFarConstraintor>(_engine, _renderView));
    _animator->setNode(_getCamera());
    _viewportChanged = _renderView->subscribe(view::RenderViewEventType::ViewportChanged, this,
                                              &MapCameraManager::_refitPlanes);
}

void MapCameraManager::_doRelease() {
    _viewportChanged.reset();

    // A listener may have answered the last end event with another move.
    _animationEnded.reset();
    _cameraBegan.reset();
    // An initialization that ran out of memory may not have made it.
    if (_animator) {
        // The subscription to the animator is gone by now, so its end cannot reach
        // `onEndAnimation` and set off the next queued move during release.
        _animator->stop();
        _animator->clearConstraintor();
    }
}

void MapCameraManager::jumpAt(const Vector3d& position, const EulerAngled& orientation,
                              bool notify) {
    // A listener may drop the last outside reference to the manager; this one keeps it alive until
    // the method returns.
    const auto self = shared_from_this();

    // The arguments may be the camera's own members, which a listener can change.
    const EulerAngled angles = _checkDestOrientation(orientation);
    const Vector3d target = position;
    // Ends whatever is running and announces the jump. If the view is gone after that, there is no
    // camera left to move, and neither end nor callback is sent.
    if (!_begin()) {
        return;
    }
    const auto camera = _getCamera();
    // `target` names the ground point to look at and the camera's height. Where the camera must
    // stand for that depends on the new angles, so they are settled first.
    camera->setPosition(_getDestPosition(target, angles));
    camera->setOrientation(GetQuaternionRollPitch(angles));
    ConstraintorFunc::ConstraintCameraPosition(_renderView, camera);
    ConstraintorFunc::ConstraintCameraNearFar(_renderView, camera);
    // Done before the events, so that listeners find the camera in its final place.
    camera->updateTransform();

    _dispatch(CameraApplicationEventType::MoveEnded);
    if (notify) {
        // Counted before the event goes out, and, as in `_request`, only for a move that asks for
        // a callback.
        ++_callbacksTaken;
        _dispatch(CameraApplicationEventType::Callback);
    }
}

void MapCameraManager::jumpAt(const Vector3d& position, const Quaterniond& orientation,
                              bool notify) {
    jumpAt(position, GetEulerAngleRollPitch(orientation), notify);
}

void MapCameraManager::jumpAt(const Vector3d& position, bool notify) {
    jumpAt(position, _getCamera()->getEulerOrientation(), notify);
}

void MapCameraManager::jumpAt(const EulerAngled& orientation, bool notify) {
    // Aims at the ground point now in the middle of the view and keeps the camera's height, so the
    // map turns about that point instead of about the camera.
    const Vector3d center = controller::GetCenterPosition(_renderView);
    jumpAt({center.xy(), _getCamera()->getAbsolutePosition().z}, NormalizeEulerAngle(orientation),
           notify);
}

void MapCameraManager::moveAt(const Vector3d& position, const EulerAngled& orientation,
                              std::uint32_t duration, bool viaPoint, bool consecutive,
                              bool notify) {
    // Without animation the move is done at once, so `duration`, `viaPoint` and `consecutive` have
    // no effect.
    if (!_animationEnabled) {
        jumpAt(position, orientation, notify);
        return;
    }
    _request({Move::Kind::Absolute, position, NormalizeEulerAngle(orientation), duration, viaPoint,
              notify},
             consecutive);
}

void MapCameraManager::moveAt(const Vector3d& position, const Quaterniond& orientation,
                              std::uint32_t duration, bool viaPoint, bool consecutive,
                              bool notify) {
    moveAt(position, GetEulerAngleRollPitch(orientation), duration, viaPoint, consecutive, notify);
}

void MapCameraManager::moveAt(const Vector3d& position, std::uint32_t duration, bool viaPoint,
                              bool consecutive, bool notify) {
    // The orientation is read now, not when the move's turn comes. Queued behind a rotation, this
    // move therefore turns the camera back to the angles it had at the time of the call.
    moveAt(position, _getCamera()->getEulerOrientation(), duration, viaPoint, consecutive, notify);
}

void MapCameraManager::moveBy(const Vector3d& positionOffset, const EulerAngled& orientationOffset,
                              std::uint32_t duration, bool viaPoint, bool consecutive,
                              bool notify) {
    const EulerAngled turn = NormalizeEulerAngle(orientationOffset);
    // Kept as an offset, because a queued move must start from where the one before it ends;
    // `_prepare` resolves it at its turn. Without animation it is resolved right here.
    const Move move{Move::Kind::Relative, positionOffset, turn, duration, viaPoint, notify};
    if (_animationEnabled) {
        _request(move, consecutive);
    } else {
        const Move target = _resolve(move);
        jumpAt(target.position, target.orientation, notify);
    }
}

void MapCameraManager::rotateAt(const EulerAngled& orientation, std::uint32_t duration,
                                bool consecutive, bool notify) {
    _request({Move::Kind::Rotation, {}, NormalizeEulerAngle(orientation), duration, false, notify},
             consecutive);
}

void MapCameraManager::getBackNorth(bool notify) {
    const auto self = shared_from_this();
    const double heading = _getCamera()->getEulerOrientation().roll;
    // A tilted camera with a heading is first laid flat with its heading kept, and then turned
    // north. From 40 degrees of tilt and a heading of 90 that takes 400 ms and then 900 ms.
    const bool inTwoSteps = _getCamera()->isTilt() && !math::nearlyZero(heading);
    if (inTwoSteps) {
        rotateAt({0.0, 0.0, heading}, 0, false, false);
    }
    // Consecutive only after a first step, which would otherwise be cut off. Only this last step
    // carries the callback, so the host hears once.
    rotateAt(EulerAngled::Zero(), 0, inTwoSteps, notify);
}

void MapCameraManager::moveToEnteringViewport(const std::shared_ptr<label::ILodPointLabel>& label,
                                              std::uint32_t duration, bool notify) {
    const auto& style = label ? label->getLabelData().style : nullptr;
    if (!label || label->isPlaceholder() || !style) {
        // No move comes of this, yet the host may be waiting for its callback, so it is sent at
        // once, without a start or end event.
        if (notify) {
            ++_callbacksTaken;
            _dispatch(CameraApplicationEventType::Callback);
        }
        return;
    }
    const auto& look = style->getData(_getTileSystem().getCurrentLevel());
    if (!look.icon.symbol) {
        if (notify) {
            ++_callbacksTaken;
            _dispatch(CameraApplicationEventType::Callback);
        }
        return;
    }
    // The icon as drawn, with room around it.
    constexpr float kMargin = 50.0f;
    const float scale = _engine->getAppInfo().deviceInfo.display.displayScale;
    const float margin = std::trunc(kMargin * scale);
    // At a display scale of 2 an icon 32 pixels wide gives 64 plus a margin of 100, so 164. The
    // margin is for both sides together, and the anchor divides it: 0.5 puts half on each side.
    const auto side = [&](std::uint32_t pixels) {
        return static_cast<std::uint32_t>(std::trunc(static_cast<float>(pixels) * scale + margin));
    };
    const auto icon = look.icon.symbol->getSize();
    moveToEnteringViewport(label->getLabelData().position, look.icon.anchorPoint,
                           {side(icon.width), side(icon.height)}, duration, notify);
}

void MapCameraManager::moveToEnteringViewport(const Vector3d& position,
                                              const math::Vector2f& anchor,
                                              const base::toolkit::SizeU& size,
                                              std::uint32_t duration, bool notify) {
    const math::Vector2d point = _renderView->project2d(position);
    const auto& visible = _renderView->getVirtualViewport().getRectangle();
    const double width = size.width;
    const double height = size.height;
    // The box is laid around the projected point by its anchor, then each axis is shifted on its
    // own, by no more than it takes to enter the visible rectangle.
    const math::Vector2d shift(
        GetShiftInto(std::trunc(point.x - width * anchor.x), width, visible.x, visible.width),
        GetShiftInto(std::trunc(point.y - height * anchor.y), height, visible.y, visible.height));
    // The box is already in view, so the camera stays where it is and only the callback is sent.
    if (shift == math::Vector2d::Zero()) {
        if (notify) {
            ++_callbacksTaken;
            _dispatch(CameraApplicationEventType::Callback);
        }
        return;
    }
    // The view's centre moves by the distance between the label and the ground now seen at the
    // wanted pixel. With the label at x 120, that ground at 100 and the centre at 50, the new
    // centre is 70.
    const Vector3d target = controller::GetCenterPosition(_renderView) + position -
                            _renderView->getViewPosition(point + shift);
    moveAt({target.xy(), _getCamera()->getAbsolutePosition().z}, duration, true, false, notify);
}

double MapCameraManager::getCameraHeightPerLevel(int level) const {
    return _getTileSystem().getTileInfoPerLevel(level)->height;
}

Vector3d MapCameraManager::getCameraPositionFitScreen(const Vector3d& a, const Vector3d& b,
                                                      double factor) const {
    return controller::GetCameraPositionFitScreen(_renderView, _getCamera().get(), a, b, factor);
}

Vector3d MapCameraManager::getCameraPositionFitScreen(const std::vector<Vector3d>& points,
                                                      double factor) const {
    // One point or none spans no box to fit, so the camera's present position is the answer.
    if (points.size() < 2) {
        return _getCamera()->getAbsolutePosition();
    }
    // Starting from the opposite extremes, the first point replaces both corners. The points (1,
    // 9) and (5, 2) end as the corners (1, 2) and (5, 9).
    Vector3d min = Vector3d::Largest();
    Vector3d max = Vector3d::Smallest();
    for (const Vector3d& point : points) {
        min.floor(point);
        max.ceil(point);
    }
    return getCameraPositionFitScreen(min, max, factor);
}

void MapCameraManager::setStopOnGesture(bool stopOnGesture) {
    // Set before `stop`, because a listener may begin a new move from within it, and `start` reads
    // this flag.
    _stopOnGesture = stopOnGesture;
    stop();
}

void MapCameraManager::start() {
    // A move requested while the manager is disabled stays queued and prepared until `start` is
    // called again.
    if (!isEnable() || _started || _moves.empty()) {
        return;
    }
    if (_stopOnGesture) {
        _cameraBegan = SubscribeToCameraBegin(*_engine, *_renderView,
                                              [this](GestureType cause) { onBeginCamera(cause); });
    }
    _animationEnded = _animator->subscribe(animation::TransformAnimatorEventType::Stopped, this,
                                           &MapCameraManager::onEndAnimation);
    // Set before the animator runs, so that even an end raised from within its `start` would find
    // a started move, and `stop` would owe its end event.
    _started = true;
    _animator->start();
}

// Everything is put to rest before anybody hears, so that a listener can begin the next move.
void MapCameraManager::stop() {
    const auto self = shared_from_this();
    // Debts are kept in members and added to, not overwritten. If a listener calls `stop` again
    // from within an event, the inner call pays what is left and the outer one finds nothing more
    // to send.
    _endOwed |= std::exchange(_started, false);
    // Dropped moves still answer: with three queued moves, two of which ask for a callback, two
    // callbacks go out, followed by a single `MoveEnded`.
    _callbacksOwed += std::ranges::count_if(_moves, &Move::notify);
    _moves.clear();
    _cameraBegan.reset();
    // Must come before the animator is stopped, or its stop event could lead back here through
    // `onEndAnimation`.
    _animationEnded.reset();
    _animator->stop();
    _animator->clearKeyTransform();

    while (_callbacksOwed > 0) {
        // Lowered before the event goes out, so that a nested `stop` does not send the same
        // callback twice.
        --_callbacksOwed;
        _dispatch(CameraApplicationEventType::Callback);
    }
    if (std::exchange(_endOwed, false)) {
        _dispatch(CameraApplicationEventType::MoveEnded);
    }
}

void MapCameraManager::onBeginCamera(GestureType cause) {
    // `None` is the cause that this manager gives for its own events; stopping on it would let a
    // move end itself.
    if (cause != GestureType::None) {
        stop();
    }
}

void MapCameraManager::onEndAnimation() {
    // The last move ends through `stop`, which sends its callback and the end event.
    if (_moves.size() <= 1) {
        stop();
        return;
    }
    // Read before `pop_front` destroys the move.
    const bool notify = _moves.front().notify;
    _moves.pop_front();
    _prepare(_moves.front());
    // The next move is already running when the callback for the finished one goes out, so a
    // listener can stop it or queue more. No start or end event is sent between moves of one
    // chain.
    _animator->start();
    if (notify) {
        _dispatch(CameraApplicationEventType::Callback);
    }
}

// The position is left alone: a size that a window only passes through must not move the map.
void MapCameraManager::_refitPlanes() {
    ConstraintorFunc::ConstraintCameraNearFar(_renderView, _getCamera());
    _getCamera()->updateTransform();
}

void MapCameraManager::_request(const Move& move, bool consecutive) {
    const auto self = shared_from_this();
    // A consecutive move joins the queue only while one is running; in any other case it replaces
    // what is there and is announced as a new start.
    if (!(consecutive && _started)) {
        stop();
        // A listener that heard the last move end may have begun another. This one then waits
        // for it, within the same begin and end.
        if (!_started && !_announce()) {
            return;
        }
    }
    _moves.push_back(move);
    _callbacksTaken += move.notify ? 1 : 0;
    // Alone in the queue, the move is up at once. Behind others it is left as it is, and
    // `onEndAnimation` prepares it when it reaches the front.
    if (_moves.size() == 1) {
        _prepare(move);
        start();
    }
}

bool MapCameraManager::_begin() {
    // Comes first, so that listeners hear the end of the old move before the start of the new one.
    stop();
    return _announce();
}

bool MapCameraManager::_announce() {
    _dispatch(CameraApplicationEventType::MoveStarted);
    // Tested only after the event, since a listener may have released the manager in answer to it.
    return _renderView != nullptr;
}

MapCameraManager::Move MapCameraManager::_resolve(Move move) const {
    math::Rayd ray;
    _renderView->unproject(&ray, _renderView->getVirtualViewport().getCenter());
    // The offset counts from the ground point in the middle of the view, at the camera's height.
    // If that point is (100, 200) and the height 500, an offset of (10, 0, -50) leads to (110,
    // 200, 450). When the ray misses the ground, the camera's own position serves as the base.
    Vector3d base = _getCamera()->getAbsolutePosition();
    if (double distance = 0.0;
        math::Intersectiond::Intersect(&distance, ray, math::Planed::ZUpPlane())) {
        base = {ray.getPoint(distance).xy(), base.z};
    }
    move.kind = Move::Kind::Absolute;
    move.position += base;
    move.orientation = GetEulerAngleRollPitch(_getCamera()) + move.orientation;
    return move;
}

void MapCameraManager::_prepare(const Move& move) {
    // Keys of the move before would otherwise be played again ahead of the new ones.
    _animator->clearKeyTransform();
    switch (move.kind) {
        case Move::Kind::Absolute:
            return _doMoveAt(move);
        case Move::Kind::Relative:
            return _doMoveAt(_resolve(move));
        case Move::Kind::Rotation:
            return _doRotateAt(move);
    }
}

void MapCameraManager::_doMoveAt(const Move& move) {
    const EulerAngled angles = _checkDestOrientation(move.orientation);
    const Quaterniond orientation = GetQuaternionRollPitch(angles);
    const Vector3d from = _getCamera()->getAbsolutePosition();
    const Vector3d to = _getDestPosition(move.position, angles);
    const double screens = _countScreens(from, to);
    // A move is a pan if it goes further across than up or down: 300 across and 100 down is a pan,
    // the reverse a zoom.
    const bool isPan = from.xy().distance(to.xy()) > std::abs(to.z - from.z);

    std::uint32_t duration = move.duration;
    if (duration == 0) {
        // The slowest part decides: a pan of 2 diagonals takes 400 ms, but with a turn of 90
        // degrees the move takes 900.
        duration =
            std::max({(isPan ? kPanPace : kZoomPace).getDuration(screens),
                      GetTurnDuration(_getCamera()->getEulerOrientation(), angles), kShortestMove});
    }
    // The detour over a via point needs all three: the caller's wish, a pan, and more than 3
    // diagonals to go. Exactly 3 still goes straight.
    if (!move.viaPoint || !isPan || screens <= kViaPointScreens) {
        _animator->addKeyTransform(MakeKey(to, orientation, duration));
        return;
    }

    // A move of 1000 ms gives two legs of 600 ms.
    const auto leg = math::truncateTo<std::uint32_t>(duration * kViaPointLegShare);
    // The first leg goes to a position from which both ends of the way fit the screen. It either
    // faces north there or already has the final orientation, which the second leg sets in any
    // case.
    const auto rise = MakeKey(getCameraPositionFitScreen(from, to, kViaPointFitFactor),
                              _backToNorthAtViaPoint ? Quaterniond::Identity() : orientation, leg);
    // The height slows down towards the via point and, with `CubicIn` below, leaves it slowly, so
    // the camera does not jerk at the top.
    rise->setInterpolationMethod(InterpolationType::Z, InterpolationMethod::CubicOut);
    if (_backToNorthAtViaPoint) {
        rise->setInterpolationMethod(InterpolationType::Rotation, InterpolationMethod::CubicOut);
    }
    const auto descent = MakeKey(to, orientation, leg);
    descent->setInterpolationMethod(InterpolationType::Z, InterpolationMethod::CubicIn);
    descent->setInterpolationMethod(InterpolationType::Rotation, InterpolationMethod::CubicIn);
    _animator->addKeyTransform(rise);
    _animator->addKeyTransform(descent);
}

void MapCameraManager::_doRotateAt(const Move& move) {
    const EulerAngled angles = _checkDestOrientation(move.orientation);
    const auto key = std::make_shared<animation::CameraTiltTransform>(_engine, _renderView);
    key->setPosition(_getCamera()->getAbsolutePosition());
    key->setOrientation(GetQuaternionRollPitch(angles));
    // The shortest duration for moves does not apply here: a turn of 5 degrees takes 50 ms.
    key->setDuration(InterpolationType::All,
                     move.duration != 0
                         ? move.duration
                         : GetTurnDuration(_getCamera()->getEulerOrientation(), angles));
    _animator->addKeyTransform(key);
}

// The sum is finite only if both angles are, so a single test catches NaN and infinity in either.
// The camera then keeps its present orientation; otherwise the tilt is brought within its limits.
EulerAngled MapCameraManager::_checkDestOrientation(const EulerAngled& orientation) const {
    // Every later move starts from the camera, so it would never recover from a NaN.
    if (!std::isfinite(orientation.pitch + orientation.roll)) {
        return _getCamera()->getEulerOrientation();
    }
    return ConstraintorFunc::ConstraintTilt(_engine, _renderView, orientation);
}

// Finds where the camera must stand to have `position` in the middle of the visible viewport, by
// trying the angles on the camera itself. Tilted by 45 degrees at a height of 100, it looks at
// ground 100 away, so it has to stand that far back.
Vector3d MapCameraManager::_getDestPosition(const Vector3d& position,
                                            const EulerAngled& orientation) const {
    scene::ICamera& camera = *_getCamera();
    const Vector3d savedPosition = camera.getAbsolutePosition();
    const Quaterniond savedOrientation = camera.getAbsoluteOrientation();
    // One test for all three coordinates. Values so large that their square overflows are turned
    // down too, and the camera stays in place.
    if (!std::isfinite(position.lengthSquared())) {
        return savedPosition;
    }

    // The height is limited first: a tilted camera that was lowered afterwards would miss its
    // target. Casting a ray needs no `updateTransform`, so nobody hears of this trial.
    const Vector3d above(position.xy(),
                         ConstraintorFunc::ConstraintHeight(_renderView, position.z));
    camera.setPosition(above);
    camera.setOrientation(GetQuaternionRollPitch(orientation));
    const Vector3d destination = controller::CorrectPositionFromBasePositionWithZUpPlane(
        _renderView, above, {position.xy(), 0.0}, _renderView->getVirtualViewport().getCenter());
    // The trial must leave no trace: callers still take the camera's present state as the start of
    // the move.
    camera.setPosition(savedPosition);
    camera.setOrientation(savedOrientation);
    return destination;
}

double MapCameraManager::_countScreens(const Vector3d& from, const Vector3d& to) const {
    const scene::ITileSystem& tiles = _getTileSystem();
    // Measures at the level midway between the present one and that of the destination. The
    // division drops the fraction, so levels 10 and 15 give 12.
    const std::int32_t level = (tiles.getCurrentLevel() + tiles.getLevelAtHeight(to.z)) / 2;
    const double pixels = from.distance(to) / tiles.getTileInfoPerLevel(level)->unitsPerPixel;
    // With 6000 units at 2 units per pixel the way is 3000 pixels, or 3 screens for a diagonal of
    // 1000. The lower bound of 1 avoids dividing by zero in a view without size.
    return pixels / std::max(_renderView->getViewport().getRectangle().getDiagonalLength(), 1.0);
}

const std::shared_ptr<scene::ICamera>& MapCameraManager::_getCamera() const {
    return _renderView->getSceneManager()->getCamera();
}

const scene::ITileSystem& MapCameraManager::_getTileSystem() const {
    return *_renderView->getSceneManager()->getTerrain()->getTileSystem();
}

void MapCameraManager::_dispatch(CameraApplicationEventType type) {
    // A listener may release the manager between two events of the same move; the later ones are
    // then dropped.
    if (!_renderView) {
        return;
    }
    // An event whose delivery ran short is lost alone: the move's callback after its end still
    // goes, so that the host's callbacks keep step with its moves.
    try {
        DispatchCameraEvent(*_engine, *_renderView, this, type, GestureType::None);
    } catch (const std::bad_alloc&) {
        common::log2Error(common::kCoreTag, "a camera event was lost: memory is too short");
    }
}

}  // namespace orvex::app::api
