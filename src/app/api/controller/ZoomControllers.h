#pragma once

// Each moves the camera along the line to a point of the ground, which so keeps its place on the
// screen.

#include <chrono>
#include <cstdint>

#include "app/api/controller/SmoothNodeControllerBase.h"

namespace orvex::app::api::controller {

/// The pinch, about the point between the fingers.
class SmoothZoomCameraController final : public SmoothNodeControllerBase {
public:
    SmoothZoomCameraController(IAppEngine* engine, view::IRenderView* renderView,
                               GestureType gestureType);

private:
    /// What one frame did.
    struct Reading {
        double closing = 0.0;  ///< By how many pixels the fingers have come nearer.
        double ratio = 0.0;    ///< By what share the camera's distance has grown.
    };

    void _initCenterPosition() override;
    void _doUpdate() override;
    bool _doStartAccelation() override;
    void _doUpdateAccelation(const InertiaStep& step) override { _zoomBy(step.value); }

    void _zoomBy(double ratio);

    double _lastDistance = 0.0;
    Reading _last;
    Reading _previous;
};

/// The one-finger zoom: a tap, and then a drag down to zoom in, about the centre of the view.
class ZoomCameraController final : public NodeControllerBase {
public:
    ZoomCameraController(IAppEngine* engine, view::IRenderView* renderView,
                         GestureType gestureType);

private:
    void _initCenterPosition() override;
    void _doUpdate() override;
    bool _doStartAccelation() override;
    void _doUpdateAccelation(const InertiaStep& step) override;

    math::Vector3d _getTarget(double step) const;

    /// Puts the camera there, and notes where this controller left it.
    void _place(const math::Vector3d& position);

    double _startDistance = 0.0;
    double _lastDistance = 0.0;
    double _lastDistanceChange = 0.0;
    std::chrono::nanoseconds _lastStamp{};
    double _step = 0.0;      ///< Of the last reading, in world units.
    math::Vector3d _target;  ///< A reading goes half the way there, and the next frame the rest.
    math::Vector3d _placed;  ///< Where the camera was put last.
};

/// One level in at a double tap, one out at a two-finger tap. It is never enabled: the whole zoom
/// is its inertia, started in the frame of the tap.
class TapZoomCameraController final : public SmoothNodeControllerBase {
public:
    /// The two types only label the camera events.
    TapZoomCameraController(IAppEngine* engine, view::IRenderView* renderView,
                            GestureType zoomInType, GestureType zoomOutType);

private:
    bool _doStartAccelation() override;
    void _doUpdateAccelation(const InertiaStep& step) override;

    /// Takes the pivot and the type of this frame's tap. Returns by how many levels it zooms in.
    std::int32_t _readTap();

    /// The level that a height shows. It may be one deeper than the terrain has tiles for.
    std::int32_t _getTerrainLevel(double height) const;

    /// The height that lies `weight` of the way down a level's band.
    double _getTargetHeight(std::int32_t level, double weight) const;
    double _getLevelHeight(std::int32_t level) const;
    const scene::ITerrain& _getTerrain() const;

    const GestureType _zoomInType;
    const GestureType _zoomOutType;
    math::Vector3d _direction;
    double _remainingDistance = 0.0;
};

}  // namespace orvex::app::api::controller
