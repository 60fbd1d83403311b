#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/map/MapCameraManager.h"
#include "app/api/map/MapMultitouchNavigationManager.h"
#include "scene/node/camera/ICamera.h"
#include "support/engine/TestEngine.h"

namespace orvex::test {

/// (0, tilt, turn) from degrees.
math::EulerAngled angles(double tilt, double turn);

/// A bare map view of 800 x 600 pixels with a map's lens and the managers that move its camera, and
/// those that take its touches. The camera looks down on the origin from `kStartHeight`.
class CameraRig : public ::testing::Test {
protected:
    static constexpr double kStartHeight = 1000.0;

    CameraRig();

    const math::Vector3d& eye() const { return camera->getAbsolutePosition(); }
    math::Vector3d groundAt(const math::Vector2f& point) const;

    /// The ground in the centre of the virtual viewport, with the camera's height.
    math::Vector3d target() const;

    /// In degrees.
    double tilt() const;
    double turn() const;

    /// The camera events since the last call: "begin", "end" and "callback", followed by the
    /// number of the gesture if one caused them, as in "begin 5".
    std::vector<std::string> takeEvents();

    /// Runs frames of 1 ms until an end event comes. Returns how many that took.
    int millisecondsToEnd();

    TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
    std::shared_ptr<scene::ICamera> camera;
    std::shared_ptr<app::api::MapMultitouchNavigationManager> navigation;
    std::shared_ptr<app::api::MapCameraManager> moves;
    std::shared_ptr<base::event::IEventDispatcher> cameraEvents;
    int transformEvents = 0;

private:
    std::vector<std::string> _events;
    int _endCount = 0;
    std::vector<base::event::Subscription> _subscriptions;
};

}  // namespace orvex::test
