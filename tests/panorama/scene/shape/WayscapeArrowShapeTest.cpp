/*
 * Checks the arrow shape that points from one panorama to another: the icon it picks, the quad it
 * builds, how it is picked and pressed, and where it stands. The angle given at construction is
 * raised to a whole degree, and from that come both the icon's sector and the turn of the quad.
 * The position is different: it depends on the camera and is read after extractScene. The index
 * travels as a tag on the chunk, which is how a pick leads back to its arrow.
 */
#include "panorama/scene/shape/WayscapeArrowShape.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "content/asset/AssetManager.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "math/intersection/Ray.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/chunk/IChunk.h"
#include "physics/pick/Collision.h"
#include "scene/ISceneManager.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/traverser/ShapeCollector.h"
#include "support/engine/TestEngine.h"

namespace orvex::scene::node::shape {
namespace {

using graphics::texture::TextureLayer;
using traverser::ShapeCollector;

constexpr double kDegree = std::numbers::pi / 180;

class Arrow : public testing::Test {
protected:
    // The angle is in degrees clockwise from +y; the index comes back as text from the chunk's
    // first tag.
    std::shared_ptr<WayscapeArrowShape> make(float angle, std::uint32_t index = 0) {
        return std::make_shared<WayscapeArrowShape>(view.get(), angle, index);
    }

    /// Stands at `place` and looks at the horizon along the azimuth, in degrees clockwise from +y.
    void lookAlong(const math::Vector3d& place, double azimuth) {
        ICamera& camera = *view->getSceneManager()->getCamera();
        // Azimuth 0 gives (0, 1, 0) and 90 gives (1, 0, 0).
        const math::Vector3d direction(std::sin(azimuth * kDegree), std::cos(azimuth * kDegree), 0);
        camera.lookAt(place, place + direction, {0, 0, 1});
        camera.updateTransform();
    }

    // Reads the first renderable of the first mesh, so the shape must already have both.
    static std::shared_ptr<graphics::texture::ITexture> shownTexture(const IShape& shape) {
        return shape.getMeshes().front()->getRenderables().front()->getMaterial()->getTexture(
            TextureLayer::Diffuse);
    }

    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
};

TEST_F(Arrow, ChoosesTheCompassSectorOfTheDirectionRaisedToAWholeDegree) {
    // Sectors are 45 degrees wide and centred on multiples of 45, so they change at 22.5, 67.5 and
    // so on. Rounding up comes first: 22.4 becomes 23 and is already in sector 1, while 337.5
    // becomes 338 and wraps round to 0. Negative angles wrap by full turns: -405 is 315, which is
    // sector 7.
    const struct {
        float angle;
        int direction;
    } cases[] = {{0, 0},      {22.4f, 1}, {22.6f, 1}, {67, 1},  {68, 2},  {180, 4},
                 {337.5f, 0}, {359, 0},   {-1, 0},    {-30, 7}, {-90, 6}, {-405, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(make(c.angle)->getDirection(), c.direction) << c.angle;
    }
}

TEST_F(Arrow, LoadsTheIconsOfTheTableAndNoneOutsideIt) {
    const auto arrow = make(0);
    content::asset::AssetManager& assets = *view->getAssetManager();
    const auto north = arrow->_getDirectionOnImageWithAngle(false, 0);
    ASSERT_TRUE(north);
    // A non-null pointer is not enough here, since the asset manager has null data of its own that
    // isNullData tells apart.
    EXPECT_FALSE(assets.isNullData(north));
    // Compares pointers, so it also relies on the manager giving the same data for the same path.
    EXPECT_EQ(north, assets.getImageDataResource("svc/wayscape/wayscape_direction_n.png", false));
    EXPECT_EQ(arrow->_getDirectionPressedImageWithAngle(false, 7),
              assets.getImageDataResource("svc/wayscape/wayscape_direction_nw_pressed.png", false));
    // With the flag set, a valid direction gets the empty icon instead of its own.
    EXPECT_EQ(arrow->_getDirectionOnImageWithAngle(true, 3),
              assets.getImageDataResource("svc/wayscape/wayscape_direction_empty.png", false));
    // The table holds directions 0 to 7; the first index past either end gives null and does not
    // wrap.
    EXPECT_EQ(arrow->_getDirectionOnImageWithAngle(false, 8), nullptr);
    EXPECT_EQ(arrow->_getDirectionPressedImageWithAngle(false, -1), nullptr);
}

TEST_F(Arrow, IsAQuadFromNineToNineteenUnitsAlongItsDirection) {
    const auto arrow = make(0, 7);
    EXPECT_EQ(arrow->getZOrder(), 2000);
    const IMesh& mesh = *arrow->getMeshes().front();
    ASSERT_EQ(mesh.getChunks().size(), 1u);
    const auto& chunk = *mesh.getChunks().front();
    EXPECT_EQ(chunk.getTagInfo(0), "7");
    EXPECT_THAT(chunk.getIndices(), testing::ElementsAre(0, 1, 2, 0, 2, 3));
    const auto& corners = chunk.getVertices();
    ASSERT_EQ(corners.size(), 4u);
    // Near left, near right, far right, far left. With the indices above this makes two triangles,
    // both counter-clockwise when seen from +z.
    const double expected[4][2] = {{-8, 9}, {8, 9}, {8, 19}, {-8, 19}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i][0], 1e-5) << i;
        EXPECT_NEAR(corners[i].y, expected[i][1], 1e-5) << i;
        EXPECT_EQ(corners[i].z, -32.0f);
    }
    EXPECT_NEAR(chunk.getBound()->getMin().x, -8, 1e-5);
    EXPECT_NEAR(chunk.getBound()->getMin().y, 9, 1e-5);
    EXPECT_NEAR(chunk.getBound()->getMax().x, 8, 1e-5);
    EXPECT_NEAR(chunk.getBound()->getMax().y, 19, 1e-5);
    EXPECT_EQ(chunk.getBound()->getMin().z, -32);

    // Raised to 91 degrees: the quad lies towards +x, its far right corner below the axis.
    const auto east = make(90.2f);
    const auto& turned = east->getMeshes().front()->getChunks().front()->getVertices();
    // A clockwise turn by a maps x to x * cos(a) + y * sin(a). The near left corner (-8, 9) at 91
    // degrees gives about 0.14 + 9.00 = 9.14; without the rounding, 90.2 degrees would give about
    // 9.03, well outside the tolerance.
    EXPECT_NEAR(turned[0].x, 8 * std::sin(1 * kDegree) + 9 * std::sin(91 * kDegree), 1e-4);
    EXPECT_LT(turned[2].y, 0);
    EXPECT_NEAR(turned[2].x, -8 * std::sin(1 * kDegree) + 19 * std::sin(91 * kDegree), 1e-4);
}

TEST_F(Arrow, APickOnItsQuadFindsTheChunkWithItsIndex) {
    const auto arrow = make(0, 3);
    arrow->updateTransform();
    const IMesh& mesh = *arrow->getMeshes().front();
    physics::Collision hit;
    // The ray goes straight down at (2, 14), inside the quad's -8 to 8 by 9 to 19. The later one
    // at y = 25 passes beyond the far edge.
    ASSERT_TRUE(mesh.getPhysicsModel()->intersectRay(&hit, math::Rayd({2, 14, 100}, {0, 0, -1})));
    ASSERT_TRUE(hit.chunk);
    EXPECT_EQ(hit.chunk->getTagInfo(0), "3");
    physics::Collision miss;
    EXPECT_FALSE(mesh.getPhysicsModel()->intersectRay(&miss, math::Rayd({2, 25, 100}, {0, 0, -1})));
}

TEST_F(Arrow, PressingSwapsTheIconAndKeepsTheGeometry) {
    const auto arrow = make(45);
    const auto icon = shownTexture(*arrow);
    ASSERT_TRUE(icon);
    // A copy, so the last check compares with the corners from before the press and not with the
    // current ones.
    const auto corners = arrow->getMeshes().front()->getChunks().front()->getVertices();
    arrow->setPressed(true);
    EXPECT_TRUE(arrow->isPressed());
    const auto pressed = shownTexture(*arrow);
    // Needed before the comparison: a missing pressed texture would also differ from the icon.
    ASSERT_TRUE(pressed);
    EXPECT_NE(pressed, icon);
    arrow->setPressed(false);
    EXPECT_FALSE(arrow->isPressed());
    EXPECT_EQ(shownTexture(*arrow), icon);
    EXPECT_EQ(arrow->getMeshes().front()->getChunks().front()->getVertices(), corners);
}

TEST_F(Arrow, KeepsItsSpot) {
    const auto arrow = make(10);
    arrow->setSpotData("1203", {5, 6, 7});
    EXPECT_EQ(arrow->getSpotPanoId(), "1203");
    EXPECT_EQ(arrow->getSpotCoord(), math::Vector3d(5, 6, 7));
}

TEST_F(Arrow, FollowsTheCameraBelowAndAheadOfTheEye) {
    // Far from the origin, so a position that leaves out the eye fails clearly.
    const math::Vector3d eye(1000, 2000, 3);
    const struct {
        double azimuth;  ///< Clockwise from north.
        float angle;
        math::Vector3d expected;
    } cases[] = {
        // Looking north at an arrow to the north: 68 ahead, raised by 4.
        {0, 0, {0, 68, -4}},
        // Looking north at one to the south: the third offset is 0.
        {0, 180, {0, 68, 0}},
        // Looking east: pan is 270 degrees, so the eye's sideways offset is +52.
        {90, 270, {52, 0, -4}},
    };
    // The angle equals the pan in the first and third cases, and the height offset is -4 in both;
    // in the second they are 180 degrees apart and it is 0. A new arrow for each case keeps the
    // last position out of the next.
    for (const auto& c : cases) {
        lookAlong(eye, c.azimuth);
        const auto arrow = make(c.angle);
        ShapeCollector collector;
        // This call places the arrow for the current camera, so the position must be read after
        // it.
        ASSERT_TRUE(arrow->extractScene(&collector));
        EXPECT_EQ(collector.getRenderableCount(), 1u);
        const math::Vector3d at = arrow->getAbsolutePosition() - eye;
        EXPECT_NEAR(at.x, c.expected.x, 1e-6) << c.azimuth << ", " << c.angle;
        EXPECT_NEAR(at.y, c.expected.y, 1e-6) << c.azimuth << ", " << c.angle;
        EXPECT_NEAR(at.z, c.expected.z, 1e-6) << c.azimuth << ", " << c.angle;
    }

    const auto hidden = make(0);
    hidden->setVisible(false);
    ShapeCollector collector;
    // A hidden arrow reports false and adds nothing to the collector.
    EXPECT_FALSE(hidden->extractScene(&collector));
    EXPECT_EQ(collector.getRenderableCount(), 0u);
}

}  // namespace
}  // namespace orvex::scene::node::shape
