/*
 * Checks the geometry and the small stores of one PanoramaSphere: buffers and boxes by tile, north
 * angles by panorama id, and the default depth map. The fixture builds a new sphere on a bare view
 * for each test, so an angle set in one test does not reach the next. Tiles are addressed by
 * level, row and column, with rows counted up from the nadir and columns clockwise from +y.
 */
#include "panorama/scene/panorama/PanoramaSphere.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/texture/ITexture.h"
#include "image/ImageData.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Quaternion.h"
#include "physics/bound/IBoundingVolume.h"
#include "support/engine/TestEngine.h"

namespace orvex::scene::panorama {
namespace {

class Sphere : public testing::Test {
protected:
    // The order matters: the sphere gets a reference to the view, and as the last member it is
    // destroyed first, before the view and the engine.
    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    PanoramaSphere sphere{*view};
};

TEST_F(Sphere, HasTheWholeSphereAndTheTilesOfTwoLevels) {
    const struct {
        int level, rows, columns, vertices, indices;
    } levels[] = {{0, 1, 1, 4160, 12288}, {1, 4, 8, 8320, 24576}, {2, 8, 16, 2112, 6144}};
    for (const auto& l : levels) {
        EXPECT_EQ(PanoramaSphere::getTileCountInColumn(l.level), l.rows);
        EXPECT_EQ(PanoramaSphere::getTileCountInRow(l.level), l.columns);
        for (int row = 0; row < l.rows; ++row) {
            for (int column = 0; column < l.columns; ++column) {
                const auto& vertices = sphere.getVertexBuffer(l.level, row, column);
                const auto& indices = sphere.getIndexBuffer(l.level, row, column);
                ASSERT_TRUE(vertices && indices) << l.level << ": " << row << ", " << column;
                EXPECT_EQ(vertices->getCount(), static_cast<std::uint32_t>(l.vertices));
                EXPECT_EQ(indices->getCount(), static_cast<std::uint32_t>(l.indices));
            }
        }
        // Level 0 is left out because it ignores row and column, as the next loop shows. On the
        // tiled levels a row one past the end or a column of -1 gives null and is not clamped.
        if (l.level > 0) {
            EXPECT_EQ(sphere.getSphereTileVertexCount(l.level), l.vertices);
            EXPECT_EQ(sphere.getSphereTileIndexCount(l.level), l.indices);
            EXPECT_EQ(sphere.getVertexBuffer(l.level, l.rows, 0), nullptr);
            EXPECT_EQ(sphere.getIndexBuffer(l.level, 0, -1), nullptr);
        }
    }
    // Levels outside 0 to 2 fall back to the whole sphere, so a wrong level yields a usable buffer
    // and not null.
    for (const int other : {0, 3, -1}) {
        EXPECT_EQ(sphere.getVertexBuffer(other, 5, 5), sphere.getVertexBuffer(0, 0, 0));
        EXPECT_EQ(sphere.getBound(other, 0, 0), sphere.getBound(0, 0, 0)) << "shared";
    }
    EXPECT_EQ(sphere.getIndexBuffer(2, 0, 0), sphere.getIndexBuffer(2, 7, 15)) << "shared";
}

TEST_F(Sphere, BoundsEachTileAtTheRadius) {
    const double r = SPHERE_RADIUS;
    // Level 1, row 3 is the ring at the zenith; column 2 looks between azimuth 90 and 135 degrees,
    // towards +x and -y.
    const auto top = sphere.getBound(1, 3, 2);
    // Row 3 covers the 45 degrees below the zenith, hence the lower limit r * cos(pi / 4). The 2.1
    // leaves room for a box slightly larger than its tile.
    EXPECT_GT(top->getMax().z, r - 0.1);
    EXPECT_LT(top->getMax().z, r + 2.1);
    EXPECT_GT(top->getMin().z, r * std::cos(std::numbers::pi / 4) - 2.1);
    EXPECT_GT(top->getMin().x, -2.1);
    EXPECT_LT(top->getMax().y, 2.1);
    // Level 2, row 0 is around the nadir.
    const auto bottom = sphere.getBound(2, 0, 0);
    EXPECT_LT(bottom->getMin().z, -r + 0.1);
    // Level 2 has 8 rows of 180 / 8 = 22.5 degrees, hence pi / 8.
    EXPECT_LT(bottom->getMax().z, -r * std::cos(std::numbers::pi / 8) + 2.1);

    const auto again = sphere.getBound(1, 3, 2);
    math::Matrix4d move;
    math::Matrix4d::BuildTransform(move, {100, 0, 0}, math::Quaterniond::Identity(), {1, 1, 1});
    again->transform(move);
    EXPECT_EQ(sphere.getBound(1, 3, 2)->getMin(), top->getMin()) << "a fresh box each time";
    // Shows that the transform did move this box; without it the check above would also pass if
    // nothing had happened.
    EXPECT_NE(again->getMin(), top->getMin());
}

TEST_F(Sphere, KeepsTheNorthAnglesOfTheLastTwoPanoramas) {
    EXPECT_EQ(sphere.getNorthAngle("1"), 0.0f);
    sphere.setNorthAngle("1", 0.5f);
    sphere.setNorthAngle("1", 0.25f);
    sphere.setNorthAngle("2", 1.0f);
    EXPECT_EQ(sphere.getNorthAngle("1"), 0.25f);
    // A third id pushes out "1", the one set first, although "1" was read just before: reading
    // does not keep an entry. The earlier second set of "1" replaced its value.
    sphere.setNorthAngle("3", 2.0f);
    EXPECT_EQ(sphere.getNorthAngle("1"), 0.0f);
    EXPECT_EQ(sphere.getNorthAngle("2"), 1.0f);
    EXPECT_EQ(sphere.getNorthAngle("3"), 2.0f);
    sphere.removeNorthAngle("2");
    // Removing an id that was not stored has no effect. A missing id reads as 0, so a caller can't
    // tell it from a stored angle of 0.
    sphere.removeNorthAngle("9");
    EXPECT_EQ(sphere.getNorthAngle("2"), 0.0f);
}

TEST_F(Sphere, HasADefaultDepthMapOfTheUsualRows) {
    const auto& map = sphere.getDefaultDepthMap();
    ASSERT_TRUE(map.getImage());
    EXPECT_EQ(map.getImage()->getWidth(), 512u);
    EXPECT_EQ(map.getImage()->getHeight(), 255u);
    ASSERT_TRUE(sphere.getDefaultDepthMapTexture());
    EXPECT_EQ(sphere.getDefaultDepthMapTexture()->getHeight(), 255u);
    // The same id that a terrain reports before its first panorama.
    EXPECT_EQ(map.getPanoId(), "0");
}

}  // namespace
}  // namespace orvex::scene::panorama
