/*
 * Checks that the share board gives the camera's position, the tile level and pick rays as the
 * camera and viewport change, without a frame in between. The fixture looks at a bare view of 800
 * by 600 pixels, and moveCamera sets a position and then updates the transform, which brings it to
 * the board. The board is also read from a second thread and after its view has gone.
 */
#include "app/AppShareBoard.h"

#include <gmock/gmock.h>

#include <thread>

#include "math/intersection/Ray.h"
#include "scene/factory/CameraFactory.h"
#include "scene/node/camera/lense/ILense.h"
#include "support/engine/BareViewManager.h"
#include "support/engine/TestEngine.h"
#include "support/map/MapView.h"
#include "support/math/Matchers.h"

namespace orvex::app {
namespace {

using test::IsNear;

class ShareBoard : public testing::Test {
protected:
    scene::ICamera& camera() const { return *view->getSceneManager()->getCamera(); }

    void moveCamera(const math::Vector3d& position) const {
        camera().setPosition(position);
        camera().updateTransform();
    }

    math::Rayd rayThrough(const math::Vector2d& point) const {
        math::Rayd ray;
        board.unproject(&ray, point);
        return ray;
    }

    test::TestEngine engine{{.screenScale = 4}};
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    // Declared last, because it is built from the engine and the view above.
    AppShareBoard board{engine.shared(), view};
};

TEST_F(ShareBoard, FollowsTheCameraAndTheViewportWithoutAFrame) {
    EXPECT_THAT(board.getCameraPosition(), IsNear(0, 0, test::kBareCameraHeight, 1e-3));
    const std::uint32_t level = board.getLevel();
    moveCamera({10, 20, test::kBareCameraHeight * 4});
    EXPECT_THAT(board.getCameraPosition(), IsNear(10, 20, test::kBareCameraHeight * 4, 1e-3));
    // Each doubling of the height costs one level, so four times the height costs two.
    EXPECT_EQ(board.getLevel(), level - 2);

    view->setViewport({0, 0, 400, 300});
    // Half the pixels each way costs one more level.
    EXPECT_EQ(board.getLevel(), level - 3);
    EXPECT_THAT(rayThrough({200, 150}).direction, IsNear(0, 0, -1, 1e-3));

    // The camera is updated in the middle of a rebuild.
    camera().setPosition({1, 2, 3});
    // No updateTransform was called, so makeView itself has to bring the new position to the
    // board.
    engine->makeView(view.get(), test::makeBareViewInfo());
    EXPECT_THAT(board.getCameraPosition(), IsNear(1, 2, 3, 1e-3));
}

TEST_F(ShareBoard, PerspectiveRaysFanOutFromTheCamera) {
    // A quarter turn anticlockwise: the screen's right is north. The lens spans 60 degrees.
    camera().setOrientation({0, 0, std::sqrt(0.5), std::sqrt(0.5)});
    moveCamera({5, 6, 100});
    const math::Rayd ray = rayThrough({800, 300});
    EXPECT_THAT(ray.origin, IsNear(5, 6, 100, 1e-3));
    // The right edge is 30 degrees off the axis: sine 0.5, cosine the root of 0.75.
    EXPECT_THAT(ray.direction, IsNear(0, 0.5, -std::sqrt(0.75), 1e-3));
    // The pick size 6 by 12 is doubled to 12 by 24: 800 - 12 * 0.5 = 794 and 300 - 24 * 0.9 =
    // 278.4.
    EXPECT_THAT(ray.screenAreaMin, IsNear(794, 278.4, 1e-3));
    EXPECT_THAT(ray.screenAreaMax, IsNear(806, 302.4, 1e-3));
}

TEST_F(ShareBoard, OrthogonalRaysAreParallel) {
    camera().setLense(scene::factory::CameraFactory::CreateOrthogonalLense(camera()));
    moveCamera({0, 0, 300});
    const math::Rayd ray = rayThrough({0, 0});
    // At height 300 the lens covers 400 by 300, so the top left corner lies at -200, 150.
    EXPECT_THAT(ray.origin, IsNear(-200, 150, 300, 1e-3));
    EXPECT_THAT(ray.direction, IsNear(0, 0, -1, 1e-3));
}

TEST_F(ShareBoard, AnotherThreadNeverSeesHalfAMove) {
    // The coordinates must be equal before the reader starts, or its first check would fail.
    moveCamera({1, 1, 1});
    const std::jthread reader([this](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            const math::Vector3d position = board.getCameraPosition();
            // Each move sets all three coordinates alike, so a difference would mean a
            // half-written position.
            ASSERT_EQ(position.x, position.z);
        }
    });
    for (double value = 1; value < 2000; ++value) {
        moveCamera({value, value, value});
    }
}

TEST_F(ShareBoard, OutlivesItsView) {
    engine->stop();
    view.reset();
    // With the view gone, the board answers from the last state it received.
    EXPECT_THAT(rayThrough({400, 300}).origin, IsNear(0, 0, test::kBareCameraHeight, 1e-3));
}

}  // namespace
}  // namespace orvex::app
