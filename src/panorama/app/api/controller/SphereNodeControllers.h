#pragma once

#include <memory>
#include <string>

#include "app/api/controller/NodeControllerBase.h"
#include "math/algebra/Vector3.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api::controller {

/// What the controllers of a panorama camera share. The camera stands in the middle of the sphere
/// and only turns or changes its field of view, always about the middle of the viewport: the pivot
/// and the fixed centre point are kept for the interface's sake and move nothing. The gesture is
/// read after the frame has been drawn. Owned by the view's navigation manager; frame thread only.
class SphereNodeControllerBase : public NodeControllerBase {
public:
    SphereNodeControllerBase(IAppEngine* engine, view::IRenderView* renderView,
                             GestureType gestureType, std::string name)
        : NodeControllerBase(engine, renderView, gestureType, std::move(name),
                             AppEngineEventType::PostUpdate) {}

protected:
    void _doEnable() override;
    void _setCenterPoint(const math::Vector2d& point) override;

    /// Turns the camera, where it stands, to look along `direction`, with the world's z up.
    void _lookAlong(const math::Vector3d& direction);

    /// The unit direction through a pixel of the view.
    math::Vector3d _directionAt(double x, double y) const;

    std::shared_ptr<scene::ITerrain> _terrain;
};

/// A one-finger drag turns the view so that the picture follows the finger, never more than 60
/// degrees from the horizon, and coasts on when the finger lifts fast.
class SpherePanCameraController final : public SphereNodeControllerBase {
public:
    SpherePanCameraController(IAppEngine* engine, view::IRenderView* renderView,
                              GestureType gestureType = GestureType::Pan)
        : SphereNodeControllerBase(engine, renderView, gestureType, "SpherePanCameraController") {}

    /// Turns the camera for the pan's total offset `offset` (pixels, z unused). An offset that has
    /// not changed levels the camera.
    void updateCamera(const math::Vector3d& offset);

protected:
    void _doInitialize() override;
    void _initCenterPosition() override;
    void _doUpdate() override;
    bool _doStartAccelation() override;
    void _doStopAccelation() override;
    void _doUpdateAccelation(const InertiaStep& step) override;

private:
    void _resetPoints();

    math::Vector3d _lastPoint;
    math::Vector3d _previousPoint;
    double _longInertiaThreshold = 32.0;  ///< Pixels of a start distance.
    math::Vector3d _latestStep;           ///< Twice the offset of one frame.
    math::Vector3d _previousStep;
    math::Vector3d _inertiaDirection;  ///< A unit vector on the screen.
};

/// A pinch narrows or widens the field of view, between 30 and 90 degrees. It has no inertia.
class SphereZoomCameraController final : public SphereNodeControllerBase {
public:
    SphereZoomCameraController(IAppEngine* engine, view::IRenderView* renderView,
                               GestureType gestureType = GestureType::Zoom)
        : SphereNodeControllerBase(engine, renderView, gestureType, "SphereZoomCameraControler") {}

protected:
    void _initCenterPosition() override;
    void _doUpdate() override;

private:
    double _lastZoomValue = 0.0;  ///< Pixels between the fingers, when the field last changed.
};

/// A double tap on the picture asks for the panorama nearest to what the depth map says lies under
/// the finger: along the road, into a side street, or far off for the sky.
class WayscapeDoubleTapCameraController final : public SphereNodeControllerBase {
public:
    WayscapeDoubleTapCameraController(IAppEngine* engine, view::IRenderView* renderView,
                                      GestureType gestureType = GestureType::OneFingerDoubleTap)
        : SphereNodeControllerBase(engine, renderView, gestureType,
                                   "WayscapeDoubleTapCameraControler") {}

protected:
    void _doUpdate() override;
};

}  // namespace orvex::app::api::controller
