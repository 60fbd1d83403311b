/*
 * Puts the bounding volumes through point, frustum and ray queries, and checks when label bounds
 * claim the same screen space. Vertices reach a volume as a byte array of floats, which
 * fromVertices reads in threes. A road name is built as an enclosing box plus its glyph boxes, and
 * collisions are asked from both sides, since the two sides of compete can be of different types.
 */
#include <gtest/gtest.h>

#include "base/container/ByteArray.h"
#include "math/Algebra.h"
#include "math/intersection/Ray.h"
#include "math/primitive/Frustum.h"
#include "physics/bound/AxisAlignedBoundingBox.h"
#include "physics/bound/LabelBound.h"
#include "physics/bound/SphereBounds.h"
#include "physics/factory/BoundFactory.h"
#include "support/math/Matchers.h"

namespace orvex::physics::bound {

namespace {

using factory::BoundFactory;
using test::IsNear;

std::shared_ptr<base::container::ByteArray> floats(std::initializer_list<float> values) {
    auto bytes = std::make_shared<base::container::ByteArray>(values.size() * sizeof(float));
    for (const float value : values) {
        bytes->writeFloat32(value);
    }
    return bytes;
}

/// The cube from -1 to 1.
math::Frustumd unitFrustum() {
    math::Frustumd frustum;
    frustum.makeFrustumPlane(math::Matrix4d::Identity());
    return frustum;
}

// The whole vertices are (-4, 1, 0) and (-2, 5, 8); the last two floats lack a z. With both x
// values negative, a maximum that started from zero would come out as 0 instead of -2.
TEST(BoundingBox, FitsNegativeVerticesAndIgnoresATrailingPartOfOne) {
    AxisAlignedBoundingBox box;
    box.fromVertices(floats({-4, 1, 0, -2, 5, 8, 100, 100}), nullptr);
    EXPECT_THAT(box.getMin(), IsNear(-4, 1, 0, 1e-6));
    EXPECT_THAT(box.getMax(), IsNear(-2, 5, 8, 1e-6));
    EXPECT_THAT(box.getCenter(), IsNear(-3, 3, 4, 1e-6));
}

TEST(BoundingBox, RaisingTheTopLeavesTheCentre) {
    AxisAlignedBoundingBox box;
    box.extendPoint({0, 0, 0});
    box.extendPoint({2, 2, 2});
    box.extendMaxZ(1);
    EXPECT_EQ(box.getMax().z, 2);
    box.extendMaxZ(10);
    EXPECT_EQ(box.getMax().z, 10);
    // The box now spans 0 to 10 in z, whose middle is 5, yet the centre keeps the z of 1 from
    // before extendMaxZ.
    EXPECT_THAT(box.getCenter(), IsNear(1, 1, 1, 1e-6));

    const auto copy = std::dynamic_pointer_cast<IBoundingVolume>(box.memberwiseClone());
    EXPECT_TRUE(copy->containPoint({2, 2, 10}));
    EXPECT_FALSE(box.clone()->containPoint({1, 1, 1}));
}

TEST(BoundingBox, TransformMapsOnlyItsTwoCorners) {
    AxisAlignedBoundingBox box;
    box.fromExtremes({1, 0, 0}, {2, 3, 1});
    // The matrix gives x' = 10 - y and y' = x, so (1, 0, 0) becomes (10, 1, 0) and (2, 3, 1)
    // becomes (7, 2, 1). The mapped corners are not sorted again, hence a minimum x above the
    // maximum.
    box.transform(
        {0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});  // A quarter turn, then east.
    EXPECT_THAT(box.getMin(), IsNear(10, 1, 0, 1e-6));
    EXPECT_THAT(box.getMax(), IsNear(7, 2, 1, 1e-6));
}

TEST(BoundFactory, SharesTheSentinelsAndMakesBoxesForTheRest) {
    const struct {
        std::uint32_t type;
        bool shared;
        bool holdsEverything;
    } cases[] = {
        {0, true, true},   {1, true, false}, {2, false, false},
        {3, false, false}, {4, true, true},  {1000, false, false},
    };
    const math::Rayd ray({50, 50, 50}, {0, 0, 1});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto volume = BoundFactory::CreateBoundingVolume(BoundType{c.type});
        EXPECT_EQ(volume == BoundFactory::CreateBoundingVolume(BoundType{c.type}), c.shared);
        // Types 0 and 4 must still hold the origin after this, so extents set on them change no
        // answer. For the rest, the box from 5 to 6 misses the origin, the unit cube and a ray
        // that starts at 50 and goes up.
        volume->fromExtremes({5, 5, 5}, {6, 6, 6});
        EXPECT_EQ(volume->containPoint({}), c.holdsEverything);
        EXPECT_EQ(volume->isInFrustum(unitFrustum()), c.holdsEverything);
        EXPECT_EQ(volume->intersectsRay(nullptr, ray, 0, 1e9), c.holdsEverything);
    }
}

TEST(SphereBounds, CullsByItsRadiusAndKeepsAnglesAsExtremes) {
    SphereBounds sphere;
    sphere.fromVertices(floats({1, 2, 2, -1, 0, 0}), nullptr);  // Radius 3.
    EXPECT_THAT(sphere.getMax(), IsNear(2 * math::PI, -math::PI / 2, 0, 1e-6));

    // The centre is the mean of both extremes. At 3.9 the radius of 3 reaches down to 0.9, inside
    // the cube's face at 1; at (3.9 + 4.3) / 2 = 4.1 it stops at 1.1, outside.
    sphere.setMin({3.9, 0, 0});
    sphere.setMax({3.9, 0, 0});
    EXPECT_TRUE(sphere.isInFrustum(unitFrustum()));
    sphere.setMax({4.3, 0, 0});
    EXPECT_THAT(sphere.getCenter(), IsNear(4.1, 0, 0, 1e-6));
    EXPECT_FALSE(sphere.isInFrustum(unitFrustum()));

    const auto copy = std::dynamic_pointer_cast<IBoundingVolume>(sphere.memberwiseClone());
    EXPECT_FALSE(copy->isInFrustum(unitFrustum()));
    EXPECT_THAT(copy->getMin(), IsNear(0, math::PI / 2, 0, 1e-6));
}

PolylineLabelBound roadName(std::vector<math::Box2f> glyphs) {
    PolylineLabelBound road;
    // The enclosing box has to be grown before the glyphs are moved into parts, because the move
    // empties the vector.
    for (const math::Box2f& glyph : glyphs) {
        road.getBound().expand(glyph);
    }
    road.getBound().parts = std::move(glyphs);
    return road;
}

TEST(LabelBound, OnlyTheGlyphsOfARoadNameClaimSpace) {
    const PolylineLabelBound road = roadName({{0, 0, 10, 10}, {90, 90, 100, 100}});
    const struct {
        math::Box2f box;
        bool collides;
    } cases[] = {
        {{60, 10, 80, 30}, false},  // In the bend.
        {{5, 5, 20, 20}, true},
        {{100, 100, 120, 120}, true},  // Touching counts.
        {{101, 90, 120, 100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box.toString());
        PointLabelBound point;
        point.getBound() = c.box;
        EXPECT_EQ(road.compete(point), c.collides);
        EXPECT_EQ(point.compete(road), c.collides);
        EXPECT_EQ(road.compete(roadName({c.box})), c.collides);

        math::Rayd ray;
        ray.screenAreaMin = {c.box.min.x, c.box.min.y};
        ray.screenAreaMax = {c.box.max.x, c.box.max.y};
        EXPECT_EQ(road.pick(ray), c.collides);
    }
}

TEST(LabelBound, TwoRoadNamesCollideOnlyWhereTwoOfTheirGlyphsMeet) {
    // An L: a row of glyphs along the bottom and a column up the right.
    const PolylineLabelBound road =
        roadName({{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {40, 20, 50, 30}});
    // The whole name spans 0 to 50 by 0 to 30, and the cases probe where that box and its glyphs
    // disagree. In the last one, 12 to 18 fits the gap between the glyphs that end at 10 and start
    // at 20, and the tall glyph starts at x = 51, one past the column.
    const struct {
        std::vector<math::Box2f> glyphs;
        bool collides;
        const char* why;
    } cases[] = {
        {{{15, 15, 25, 25}, {30, 25, 38, 35}}, false, "inside the bend, boxes overlapping"},
        {{{-20, 40, -10, 50}, {50, 30, 60, 40}}, true, "its far glyph touches the corner"},
        {{{60, 0, 70, 10}, {52, -20, 60, -10}, {20, 10, 30, 12}}, true, "its last glyph meets one"},
        {{{-30, -30, -20, -20}, {11, 11, 19, 19}, {60, 60, 70, 70}}, false, "all between glyphs"},
        {{{45, 12, 55, 18}, {51, -5, 60, 35}}, false, "beside the column, over the box's edge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const PolylineLabelBound other = roadName(c.glyphs);
        EXPECT_EQ(road.compete(other), c.collides);
        EXPECT_EQ(other.compete(road), c.collides);
    }
}

}  // namespace

}  // namespace orvex::physics::bound
