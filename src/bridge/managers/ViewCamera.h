#pragma once

#include <orvex/maps/Camera.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "bridge/HostedView.h"
#include "math/Fwd.h"

namespace orvex::app {
class AppShareBoard;
namespace api {
class MapCameraManager;
class MapViewInfoManager;
}  // namespace api
}  // namespace orvex::app

namespace orvex::bridge {

/// How many callbacks the camera has taken on; 0 for none.
std::uint64_t CallbacksTaken(const app::api::MapCameraManager* camera);
/// Runs `untaken` where there is one and the camera (if any) has taken on no callback since it had
/// `taken`.
void SettleCallback(const app::api::MapCameraManager* camera, std::uint64_t taken,
                    const std::function<void()>& untaken);

/// Runs `request`, which asks `camera` for a move with a callback where `untaken` is set, so that
/// the host hears exactly one callback for it whatever fails on the way: where the request ends,
/// or fails (memory ran short), before the camera took its callback on, `untaken` runs in its
/// place, the host's callback of that very request, and a failure then goes on. So no failure
/// puts the host's callbacks out of step with its requests.
template <class Request>
void CallingBackOnce(const app::api::MapCameraManager* camera, const std::function<void()>& untaken,
                     Request&& request) {
    const std::uint64_t taken = CallbacksTaken(camera);
    try {
        std::forward<Request>(request)();
    } catch (...) {
        SettleCallback(camera, taken, untaken);
        throw;
    }
    SettleCallback(camera, taken, untaken);
}

/// The camera's height, in metres, at the nearest level that a map has. With `middle`, half-way to
/// the next level.
double HeightAtLevel(const app::api::MapViewInfoManager& viewInfo,
                     const app::api::MapCameraManager& camera, std::int64_t level, bool middle);

/// The camera of one map in the host's terms, for the length of one task or query.
///
/// Positions are Web Mercator metres with the height as z. An orientation has the tilt as its pitch
/// and the rotation as its roll.
class ViewCamera {
public:
    /// Nothing unless the view is a map that the host has been given.
    static std::optional<ViewCamera> Get(const HostedView& view);

    /// With `callback`, the view gets a camera callback when the move has ended.
    void move(const maps::CameraUpdate& update, bool callback) const;
    void animate(const maps::CameraUpdate& update, const maps::CameraAnimationOptions& options,
                 bool callback) const;

    math::Vector3d position() const;
    math::EulerAngled orientation() const;
    std::int64_t zoomLevel() const;

    /// The ground at the centre of the virtual viewport, with the camera's height as z.
    math::Vector3d targetPoint() const;

    /// The ground under a point of the view, in points.
    maps::MapPoint mapPoint(float x, float y) const;

    /// The ground under a pixel. Above the horizon, that is the ground behind the camera.
    math::Vector3d unproject(const math::Vector2d& pixel) const;

    /// See `HeightAtLevel`.
    double heightAtLevel(std::int64_t level, bool middle) const;

    bool canShowArea(const maps::AreaRect& area, const maps::Rect& viewRect, std::int64_t level,
                     double rotationAngle, float weight) const;

    /// Where an update would put the camera if it were made now.
    maps::CameraPosition getCameraPosition(const maps::CameraUpdate& update) const;
    maps::CameraPosition calculateCameraPositionWithArea(const maps::AreaRect& area,
                                                         std::int64_t levelLimit) const;
    maps::CameraPosition calculateCameraPositionWithTransform(
        const maps::CameraTransform& transform) const;

private:
    explicit ViewCamera(const HostedView& view);

    /// The height from which the area, seen by a camera turned so, fills that many pixels but for
    /// the factor `margin`.
    double _fitHeight(const maps::AreaRect& area, const math::Matrix3d& cameraRotation,
                      const maps::Size& pixels, double margin) const;

    HostedView _view;
    std::shared_ptr<app::AppShareBoard> _shareBoard;
    std::shared_ptr<app::api::MapCameraManager> _camera;
    std::shared_ptr<app::api::MapViewInfoManager> _viewInfo;
};

}  // namespace orvex::bridge
