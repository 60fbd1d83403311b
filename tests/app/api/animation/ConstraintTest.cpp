/*
 * Puts one camera rig into known poses and compares clamped planes, positions and angles with
 * numbers worked out by hand. The limit tests call the map and the panorama variants on the same
 * camera one after the other, so the second call starts from the state the first one left. The
 * angle tests turn the camera or a quaternion and read the angles back in degrees or through the
 * `angles` helper.
 */
#include "app/api/animation/ConstraintorFunc.h"
#include "app/api/controller/CameraOrientation.h"
#include "scene/node/camera/lense/ILense.h"
#include "support/engine_api/CameraRig.h"
#include "support/map/MapView.h"
#include "support/math/Matchers.h"

namespace orvex::app::api::animation {
namespace {

using controller::GetQuaternionRollPitch;
using test::angles;
using test::IsNear;
using test::kHalfWorld;
namespace sphere = controller::CommonSphereNodeControlFunc;

using CameraLimits = test::CameraRig;

TEST_F(CameraLimits, ThePlanesFitTheCameraAsItIsNow) {
    scene::ILense& lense = *camera->getLense();
    lense.setUseFovY(true);
    // The far values fit height * (1 + tan(tilt + fov / 2)), rounded up: 1000 * (1 + 1/3) gives
    // 1334, and tan 85 = 11.43 gives 12431. At height 10 the result is five times as large, 10 *
    // 1.577 * 5 = 78.9, so 79. The map's near plane is a thousandth of far, but not below 0.1.
    const struct {
        double fov, height, tilt, near, far;
    } cases[] = {
        {60, 10, 0, 0.1, 79},
        {36.8699, 1000, 0, 1.334, 1334},
        {36.8699, 1000, 54, 4.16, 4160},
        {60, 1000, 80, 12.431, 12431},  // Held to 85 degrees.
    };
    for (const auto& c : cases) {
        lense.setFov(c.fov * math::DegToRad);
        camera->setPosition({0, 0, c.height});
        camera->setOrientation(GetQuaternionRollPitch(angles(c.tilt, 30)));
        ConstraintorFunc::ConstraintCameraNearFar(view.get(), camera);
        EXPECT_EQ(lense.getFar(), c.far);
        EXPECT_NEAR(lense.getNear(), c.near, 1e-9);

        // The panorama gets the same far plane, but its near plane is 0.1 even where the map's had
        // grown to 12.431.
        PanoramaConstraintorFunc::ConstraintCameraNearFar(engine.get(), view.get(), camera);
        EXPECT_EQ(lense.getFar(), c.far);
        EXPECT_EQ(lense.getNear(), 0.1);
    }
}

TEST_F(CameraLimits, TheGroundSeenStaysInsideTheTerrain) {
    const auto limit = [&](const math::Vector3d& position) {
        return ConstraintorFunc::ConstraintMinMaxPosition(view.get(), position);
    };
    EXPECT_THAT(limit({5, 6, 1200}), IsNear(5, 6, 1200, 0));
    // At height 1200 the view reaches 400 to either side and 300 up and down, so the position
    // stops that far inside the edge.
    EXPECT_THAT(limit({-1e9, 1e9, 1200}), IsNear(400 - kHalfWorld, kHalfWorld - 300, 1200, 1e-3));
    EXPECT_EQ(limit({0, 0, -1}).z, moves->getCameraHeightPerLevel(23));

    // From the highest camera the view is wider than the world, but not as high.
    const double top = 0.7 * moves->getCameraHeightPerLevel(0);
    // x has no room left and goes to the middle; y stops top / 4 inside, the same ratio as 300 to
    // 1200.
    EXPECT_THAT(limit({1e6, 1e9, 1e12}), IsNear(0, kHalfWorld - top / 4, top, 1e-3));

    camera->setOrientation(GetQuaternionRollPitch(angles(45, 0)));
    // Tilted by 45 degrees, the view's centre lies 2000 ahead of a camera 2000 high, which comes
    // on top of the 2000 / 4 for half the view.
    EXPECT_THAT(limit({0, 1e9, 2000}), IsNear(0, kHalfWorld - 500 - 2000, 2000, 1e-3));
}

TEST_F(CameraLimits, APanoramaMayRiseAboveTheTopLevelOfAMap) {
    scene::TerrainOption option = test::webMercatorOption();
    option.camera_min_level = 5;
    view->getSceneManager()->getTerrain()->setOption(option);
    camera->setPosition({0, 0, 1e12});
    PanoramaConstraintorFunc::ConstraintCameraPosition(engine.get(), view.get(), camera);
    EXPECT_DOUBLE_EQ(eye().z, 0.7 * moves->getCameraHeightPerLevel(0));
    // The camera still stands at the panorama's height, above the level 5 limit, so this call has
    // to lower it.
    ConstraintorFunc::ConstraintCameraPosition(view.get(), camera);
    EXPECT_DOUBLE_EQ(eye().z, 0.7 * moves->getCameraHeightPerLevel(5));
}

using CameraAngles = test::CameraRig;

TEST_F(CameraAngles, NormalizingDropsTheYawAndWrapsTheTurn) {
    const math::EulerAngled normalized =
        controller::NormalizeEulerAngle(angles(20, 270) + math::EulerAngled(1, 0, 0));
    EXPECT_EQ(normalized, angles(20, -90));
    EXPECT_EQ(sphere::GetEulerAngle(sphere::GetQuaternion(angles(120, 40))), angles(120, 40));
}

TEST_F(CameraAngles, PanRunsAnticlockwiseFromNorthWhereverTheViewIs) {
    // An offset viewport must not change the angles, which depend on the direction alone.
    view->setViewport({150, 100, 400, 300});
    const struct {
        math::Vector3d direction;
        double pan, tilt;
    } cases[] = {{{-1, 0, 0}, 90, 0}, {{1, 0, 1}, 270, 45}, {{0, -1, -1}, 180, -45}};
    for (const auto& c : cases) {
        camera->lookAt({}, c.direction, math::Vector3d::UnitZ());
        const math::EulerAngled seen = sphere::GetCameraPanTiltAngle(view.get()) * math::RadToDeg;
        EXPECT_NEAR(seen.yaw, c.pan, 1e-3);
        EXPECT_NEAR(seen.pitch, c.tilt, 1e-3);
    }
}

TEST_F(CameraAngles, APixelScaleCoversThatManyPixels) {
    const math::Vector3d scale = controller::MakePixelScale({30, 60, 9}, view.get(), 2);
    // 30 * 2 = 60 pixels right and 60 * 2 = 120 up from the centre (400, 300); the 9 given for z
    // is not scaled but comes back as 1.
    EXPECT_THAT(view->project2d({scale.xy(), 0}), IsNear(460, 180, 1e-6));
    EXPECT_EQ(scale.z, 1);
}

}  // namespace
}  // namespace orvex::app::api::animation
