#include "app/api/controller/ZoomControllers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/input/touch/ITouchEventManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::app::api::controller {

using input::touch::EventInfo;

namespace {

namespace pinch {

/// Closing fingers run out of room sooner than opening ones, so they count for more.
constexpr double kZoomOutGain = 1.25;

/// At -1, one frame would put the camera on the ground.
constexpr double kLowestRatio = -0.9;

/// The fingers' travel within a frame, in millimetres, above which the zoom coasts.
constexpr double kFlingTravel = 1.5;
constexpr double kShortestCoast = 100.0;
constexpr double kLongestCoast = 300.0;
constexpr double kCoastPerSpeedUp = 50.0;
constexpr double kLargestCoastRatio = 0.5;

}  // namespace pinch

namespace drag {

/// How many pixels' worth of ground the camera moves for each pixel of the reading.
constexpr double kGain = 3.0;

/// The change of the last reading, in pixels, above which the zoom coasts.
constexpr double kFlingChange = 20.0;

/// The coast is to cover a share of so many last steps for each view diagonal that was dragged.
constexpr double kStepsPerDiagonal = 120.0;
constexpr double kCoastMillisecondsPerStep = 4.0 * 16.0;
constexpr double kLongestCoast = 200.0;

/// How a coast goes in one of the two directions.
struct Coast {
    double stepShare;
    double heightShare;  ///< The most that it is to cover.
    math::interpolation::InterpolationMethod method;
};

constexpr Coast kForwardCoast{0.25, 1.0, math::interpolation::InterpolationMethod::CubicOut};
constexpr Coast kBackwardCoast{0.5, 0.5, math::interpolation::InterpolationMethod::QuadraticOut};

}  // namespace drag

constexpr double kTapZoomMilliseconds = 250.0;
constexpr double kMiddleOfLevel = 0.5;

}  // namespace

SmoothZoomCameraController::SmoothZoomCameraController(IAppEngine* engine,
                                                       view::IRenderView* renderView,
                                                       GestureType gestureType)
    : SmoothNodeControllerBase(engine, renderView, gestureType, "SmoothZoomCameraController") {}

void SmoothZoomCameraController::_initCenterPosition() {
    const EventInfo& info = _getEventInfo();
    _lastDistance = info.zoomStartDistance;
    // So that a pinch which is over after one reading counts as fast.
    _last = {.closing = info.zoomDistance};
    _previous = _last;
    _setCenterPoint(_gestureType == GestureType::TapAndPan ? _getViewCenter()
                                                           : ToScreenPoint(info.zoomCenter));
    _doUpdate();
}

void SmoothZoomCameraController::_doUpdate() {
    const double distance = _getEventInfo().zoomDistance;
    const double lastDistance = std::exchange(_lastDistance, distance);
    if (lastDistance == 0.0) {
        return;
    }
    const double closing = lastDistance - distance;
    const double ratio = closing / lastDistance * (closing > 0 ? pinch::kZoomOutGain : 1.0);
    _previous = std::exchange(_last, {closing, std::max(ratio, pinch::kLowestRatio)});
    _zoomBy(_last.ratio);
}

bool SmoothZoomCameraController::_doStartAccelation() {
    // The frame of the lift itself usually has no motion.
    const double closing = _last.closing != 0.0 ? _last.closing : _previous.closing;
    if (std::max(std::abs(closing), std::abs(_previous.closing)) <=
        pinch::kFlingTravel * _pixelsPerMillimetre) {
        return false;
    }
    const double speedUp = _previous.closing != 0.0 ? closing / _previous.closing : 0.0;
    const double duration = pinch::kShortestCoast + speedUp * pinch::kCoastPerSpeedUp;
    const double ratio =
        std::abs(_last.ratio) < std::abs(_previous.ratio) ? _previous.ratio : _last.ratio;
    _setInertia(std::clamp(ratio / 2, -pinch::kLargestCoastRatio, pinch::kLargestCoastRatio),
                std::clamp(duration, pinch::kShortestCoast, pinch::kLongestCoast),
                InterpolationMethod::Linear);
    return true;
}

void SmoothZoomCameraController::_zoomBy(double ratio) {
    _placeCamera(_doZoom(_getZoomDistance() * ratio, _getZoomDirection()));
}

ZoomCameraController::ZoomCameraController(IAppEngine* engine, view::IRenderView* renderView,
                                           GestureType gestureType)
    : NodeControllerBase(engine, renderView, gestureType, "ZoomCameraController") {}

void ZoomCameraController::_initCenterPosition() {
    const EventInfo& info = _getEventInfo();
    _setCenterPoint(_gestureType == GestureType::TapAndPan ? _getViewCenter()
                                                           : ToScreenPoint(info.zoomCenter));
    _startDistance = info.zoomStartDistance;

    // The way that it took to recognize the gesture does not zoom.
    _lastDistance = info.zoomDistance;
    _lastDistanceChange = 0.0;
    _lastStamp = info.zoomTime.last;
    _target = _placed = _camera->getAbsolutePosition();
}

void ZoomCameraController::_doUpdate() {
    const EventInfo& info = _getEventInfo();
    const bool isNew = info.zoomDistance != _lastDistance && info.zoomTime.last > _lastStamp;
    _noteReading(isNew);
    if (!isNew) {
        // A camera that somebody else has moved meanwhile, as by a jump, is theirs until the
        // finger moves again.
        if (_camera->getAbsolutePosition() != _placed) {
            _target = _camera->getAbsolutePosition();
        }
        _place(_target);
        return;
    }
    _lastStamp = info.zoomTime.last;
    _lastDistanceChange = _lastDistance - info.zoomDistance;
    _lastDistance = info.zoomDistance;
    _step = _lastDistanceChange * _renderView->getDistancePerPixel() * drag::kGain;
    _target = _getTarget(_step);

    // The limits at the height between are not those of either end.
    _place(getCorrectedPosition((_target + _camera->getAbsolutePosition()) / 2));
}

bool ZoomCameraController::_doStartAccelation() {
    if (_hasComeToRest() || std::abs(_lastDistanceChange) <= drag::kFlingChange || _step == 0.0) {
        return false;
    }
    const drag::Coast& coast = _step > 0 ? drag::kForwardCoast : drag::kBackwardCoast;
    const double diagonals = std::abs(_startDistance - _lastDistance) / _getViewDiagonal();
    const double steps =
        std::min(coast.heightShare * _camera->getAbsolutePosition().z / std::abs(_step),
                 coast.stepShare * diagonals * drag::kStepsPerDiagonal);
    _setInertia(_step, std::min(steps * drag::kCoastMillisecondsPerStep, drag::kLongestCoast),
                coast.method);
    return true;
}

void ZoomCameraController::_doUpdateAccelation(const InertiaStep& step) {
    _place(_getTarget(step.value));
}

void ZoomCameraController::_place(const math::Vector3d& position) {
    _placeCamera(position);
    _placed = _camera->getAbsolutePosition();
}

math::Vector3d ZoomCameraController::_getTarget(double step) const {
    return _doZoom(_gestureType == GestureType::TapAndPan ? -step : step, _getZoomDirection());
}

TapZoomCameraController::TapZoomCameraController(IAppEngine* engine, view::IRenderView* renderView,
                                                 GestureType zoomInType, GestureType zoomOutType)
    : SmoothNodeControllerBase(engine, renderView, GestureType::None, "TapZoomCameraController"),
      _zoomInType(zoomInType),
      _zoomOutType(zoomOutType) {}

bool TapZoomCameraController::_doStartAccelation() {
    _camera = _renderView->getSceneManager()->getCamera();
    const std::int32_t levels = _readTap();
    const double height = _camera->getAbsolutePosition().z;
    if (levels == 0 || height <= 0.0) {
        return false;
    }
    const scene::TerrainOption& option = _getTerrain().getOption();
    const std::int32_t level =
        std::clamp(_getTerrainLevel(height) + levels, option.min_level, option.max_level);

    _direction = _getZoomDirection();
    _remainingDistance =
        (_getTargetHeight(level, kMiddleOfLevel) - height) / height * _getZoomDistance();
    _setInertia(_remainingDistance, kTapZoomMilliseconds, InterpolationMethod::CubicOut);
    return true;
}

void TapZoomCameraController::_doUpdateAccelation(const InertiaStep& step) {
    const double distance = std::exchange(_remainingDistance, step.value) - step.value;
    _setCenterPoint(_centerPoint);
    _placeCamera(_doZoom(distance, _direction));
}

std::int32_t TapZoomCameraController::_readTap() {
    if (_touchEventManager->isProcessing(GestureType::OneFingerDoubleTap)) {
        _gestureType = _zoomInType;
        _setCenterPoint(ToScreenPoint(_getEventInfo().tapPositions.front()));
        return 1;
    }
    if (_touchEventManager->isProcessing(GestureType::TwoFingerSingleTap)) {
        _gestureType = _zoomOutType;
        _setCenterPoint(_getViewCenter());
        return -1;
    }
    _gestureType = GestureType::None;
    return 0;
}

std::int32_t TapZoomCameraController::_getTerrainLevel(double height) const {
    const std::int32_t maxLevel = _getTerrain().getOption().max_level;
    for (std::int32_t level = 0; level <= maxLevel + 1; ++level) {
        if (height > _getLevelHeight(level + 1)) {
            return level;
        }
    }
    return maxLevel;
}

double TapZoomCameraController::_getTargetHeight(std::int32_t level, double weight) const {
    return std::lerp(_getLevelHeight(level), _getLevelHeight(level + 1), weight);
}

double TapZoomCameraController::_getLevelHeight(std::int32_t level) const {
    return _getTerrain().getTileSystem()->getTileInfoPerLevel(level)->height;
}

const scene::ITerrain& TapZoomCameraController::_getTerrain() const {
    return *_renderView->getSceneManager()->getTerrain();
}

}  // namespace orvex::app::api::controller
