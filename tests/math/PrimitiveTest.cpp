
/*
 * Checks boxes, planes, frustums and the text forms of the simple shapes. The empty box, Smallest,
 * runs through several tests: it is what a new box holds, growing by it changes nothing, turning
 * it keeps it empty, and it lies on no side of a plane. Bounds are inclusive, so boxes that share
 * one point meet. The plane tests treat the side where n·p + d is positive as the normal's side.
 */
#include "math/primitive/AxisAlignedBox.h"
#include "math/primitive/AxisAlignedBox2.h"
#include "math/primitive/Ellipse.h"
#include "math/primitive/Frustum.h"
#include "math/primitive/OrientedBox.h"
#include "math/primitive/Rectangle.h"
#include "math/primitive/Solid.h"
#include "math/primitive/Sphere.h"
#include "math/primitive/Triangle.h"
#include "support/math/Matchers.h"

namespace orvex::math::primitive {
namespace {

using test::IsNear;

TEST(Box, GrowsFromEmptyAndIgnoresEmpty) {
    Box3d box;
    EXPECT_EQ(box, Box3d::Smallest());
    box.expand(Vector3d(1, 2, 3));
    box.expand(Box3d(0, 5, 0, 0, 6, 1));
    box.expand(Box3d());
    // The first point sets both bounds to (1, 2, 3), and the flat box then stretches them to (0,
    // 2, 0) and (1, 6, 3). An empty box's own bounds must not enter this, or the result would
    // change.
    EXPECT_EQ(box, Box3d(0, 2, 0, 1, 6, 3));

    Box2f flat(0, 0, 1, 1);
    flat.expand(Box2f());
    EXPECT_EQ(flat, Box2f(0, 0, 1, 1));
}

TEST(Box, IncludesItsBounds) {
    const Box3d box(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(box.contains(box));
    EXPECT_FALSE(box.contains(Vector3d(1, 1, 1.1)));
    EXPECT_TRUE(box.intersect({1, 1, 1, 2, 2, 2}));
    EXPECT_FALSE(box.intersect({0, 0, 1.1, 2, 2, 2}));
    EXPECT_TRUE(Box2f(0, 0, 1, 1).intersect(Vector2d(1, 1), Vector2d(2, 2)));
    // As a float, 1 + 1e-12 rounds to 1 and would touch, so the comparison has to be made in
    // double.
    EXPECT_FALSE(Box2f(0, 0, 1, 1).intersect(Vector2d(1 + 1e-12, 1), Vector2d(2, 2)));
    // The radius is measured from the origin, not from the box's middle: the farthest corner, (-3,
    // 4), is 5 away.
    EXPECT_EQ(Box2d(-3, 1, 2, 4).getRadius(), 5);
}

TEST(Box, RotatedBoundsHoldAllCorners) {
    const Quaterniond eighthTurn(EulerAngled(0, 0, PI_OVER_4));
    // The unit square stands on its corner at the origin, with its other corners at (0.71, 0.71),
    // (0, 1.41) and (-0.71, 0.71).
    EXPECT_EQ(eighthTurn * Box3d(0, 0, 0, 1, 1, 0),
              Box3d(-Root_2 / 2, 0, 0, Root_2 / 2, Root_2, 0));
    EXPECT_EQ(eighthTurn * Box3d(), Box3d());
}

TEST(Box, CornerOrders) {
    // Code that picks corners by index depends on these orders, and the three box types each have
    // their own.
    EXPECT_EQ(Box3d(0, 0, 0, 1, 2, 3).getCorners()[6], Vector3d(0, 2, 3));
    EXPECT_EQ(Box2d(0, 0, 1, 2).getCorners()[3], Vector2d(0, 2));
    const OrientedBoxd box({}, {10, 0, 0}, Matrix3d::Identity(), {1, 2, 3});
    EXPECT_EQ(box.getCorners()[1], Vector3d(11, -2, 3));
    EXPECT_EQ(box.getCorners()[6], Vector3d(9, 2, -3));
    // Equality leaves the position out: this box sits at the origin, the other at x = 10.
    EXPECT_EQ(box, OrientedBoxd({}, {}, Matrix3d::Identity(), {1, 2, 3}));
}

TEST(Plane, Sides) {
    const Box3d box(-1, -1, -1, 1, 1, 1);
    const auto planeAt = [](double d) { return Planed(Vector3d::UnitX(), d); };
    // With d = -1 the plane is x = 1 and just touches the box, which counts as both sides. With
    // -1.5 the whole box has x - 1.5 below zero.
    EXPECT_EQ(planeAt(-1).checkSide(box), PlaneSide::BothSides);
    EXPECT_EQ(planeAt(-1.5).checkSide(box), PlaneSide::NegativeSide);
    EXPECT_EQ(planeAt(1.5).checkSide(box), PlaneSide::PositiveSide);
    EXPECT_EQ(planeAt(1).checkSide(Box3d::Largest()), PlaneSide::BothSides);
    EXPECT_EQ(planeAt(1).checkSide(Box3d::Smallest()), PlaneSide::NoSide);
    // A point exactly on the plane has no side, unlike a box that touches it.
    EXPECT_EQ(planeAt(-1).checkSide(Vector3d::UnitX()), PlaneSide::NoSide);
    EXPECT_EQ(Planed(Vector3d(0, 0, 5), Vector3d::UnitZ()).d, 5);
}

TEST(Frustum, PlanesPointInwardsInTheirOrder) {
    Matrix4d projection;
    Matrix4d::BuildOrthogonalProjection(projection, 8, 4, 1, 9);
    Frustumd frustum;
    frustum.makeFrustumPlane(projection);
    // The order is top, bottom, left, right, near, far. A point is inside where n·p + d is not
    // negative: the near plane gives -z - 1, so z must be -1 or less, and the far plane keeps z at
    // -9 or more.
    EXPECT_THAT(frustum.planes,
                testing::ElementsAre(Planed({0, -1, 0}, 2.0), Planed({0, 1, 0}, 2.0),
                                     Planed({1, 0, 0}, 4.0), Planed({-1, 0, 0}, 4.0),
                                     Planed({0, 0, -1}, -1.0), Planed({0, 0, 1}, 9.0)));
}

// Separators differ from type to type, so the strings are compared in full.
TEST(Primitive, Text) {
    EXPECT_EQ(Sphered({1, 2, 3}, 4).toString(), "((1, 2, 3),4)");
    EXPECT_EQ(EllipseT<float>(2, 3).toString(), "(2,3,(0, 1, 0)(0, 0, 0))");
    EXPECT_EQ(ConeT<double>(1, 2, 3).toString(), "(1,2,3(0, 0, 0)(0,0,0,1))");
    EXPECT_EQ(TriangleT<float>().toString(), "((0, 0, 0),(0, 0, 0)(0, 0, 0))");
    EXPECT_EQ(RectangleT<float>(0, 0, 1, 2).toString(), "(0,0,1,2)");
}

}  // namespace
}  // namespace orvex::math::primitive
