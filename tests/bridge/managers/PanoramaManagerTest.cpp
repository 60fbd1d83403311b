#include "bridge/managers/PanoramaManager.h"

#include <gtest/gtest.h>

#include "public_api/values/OXCoordConverter.h"

namespace orvex::bridge {
namespace {

using app::api::WayscapeLookAt;

TEST(PanoramaManager, ALookAtGoesToTheEngineByItsKind) {
    const WayscapeLookAt along = PanoramaManager::getLookAt(maps::WayscapeLookAt(1.25, -0.5));
    EXPECT_EQ(along.lookAtType, WayscapeLookAt::PanTilt);
    EXPECT_EQ(along.pan, 1.25f);
    EXPECT_EQ(along.tilt, -0.5f);
    EXPECT_EQ(along.position, math::Vector3d::Zero());

    const maps::MapPoint place(127.0, 37.5);
    const WayscapeLookAt towards = PanoramaManager::getLookAt(maps::WayscapeLookAt(place));
    EXPECT_EQ(towards.lookAtType, WayscapeLookAt::Position);
    EXPECT_EQ(towards.pan, 0.0f);
    EXPECT_EQ(towards.tilt, 0.0f);
    const math::Vector2d world = OXCoordConverter::to3857(place);
    EXPECT_DOUBLE_EQ(towards.position.x, world.x);
    EXPECT_DOUBLE_EQ(towards.position.y, world.y);
    EXPECT_EQ(towards.position.z, 0.0);
}

}  // namespace
}  // namespace orvex::bridge
