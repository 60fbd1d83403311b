/*
 * Checks ray casts and overlap tests between planes, spheres, boxes, triangles, frustums and flat
 * shapes, mostly at the borders where touching, grazing or starting inside decides the answer. The
 * cast helper folds the hit flag and the distance into one optional, so a test can compare both at
 * once. The rays and the unit box at the top are shared by the tests and never change.
 */
#include <optional>

#include "math/intersection/Intersection.h"
#include "math/primitive/OrientedBox.h"
#include "math/primitive/Triangle.h"
#include "support/math/Matchers.h"

namespace orvex::math::intersection {
namespace {

using test::IsNear;

using Tests = Intersectiond;
using Hit = std::optional<double>;

const Rayd AlongX({0, 0, 0}, {1, 0, 0});
const Rayd Down({0.2, 0.2, 10}, {0, 0, -1});
const Box3d UnitBox(0, 0, 0, 1, 1, 1);

// The odd starting value exposes an overload that reports a hit without writing the distance: the
// optional would then hold -99.
template <class... Target>
Hit cast(const Rayd& ray, const Target&... target) {
    double t = -99;
    return Tests::Intersect(&t, ray, target...) ? Hit(t) : std::nullopt;
}

TEST(Ray, ACopyKeepsEverything) {
    Rayd ray({}, {-2, 0, 4});
    ray.screenPoint = {3, 4};
    const Rayd copy = ray;
    EXPECT_EQ(copy.screenPoint, Vector2d(3, 4));
    EXPECT_THAT(copy.sign, testing::ElementsAre(1, 0, 0, 0, 1, 1));
    // A zero component has no inverse, so ClippingFar stands in for infinity.
    EXPECT_THAT(copy.inverseDirection, IsNear(-0.5, Tests::ClippingFar, 0.25, 0));
}

TEST(Intersection, RayAndPlane) {
    // This cast takes the plane as z = 4, and 10 - 4 = 6. With 14 the plane lies behind the start,
    // and the distance comes out negative instead of being refused.
    EXPECT_EQ(cast(Down, Planed(Vector3d::UnitZ(), 4.0)), 6);
    EXPECT_EQ(cast(Down, Planed(Vector3d::UnitZ(), 14.0)), -4);
    EXPECT_EQ(cast(AlongX, Planed::ZUpPlane()), Hit());
    // The range includes its far end: 10 is accepted within 0 to 10.
    EXPECT_EQ(cast(Down, Planed::ZUpPlane(), 0.0, 10.0), 10);
    EXPECT_EQ(cast(Down, Planed::ZUpPlane(), 0.0, 5.0), Hit());
}

TEST(Intersection, RayAndSphere) {
    const Sphered behind({-5, 0, 0}, 1);
    EXPECT_EQ(cast(AlongX, Sphered({5, 0, 0}, 1)), 4);
    // From inside the sphere the distance is that of the way out.
    EXPECT_EQ(cast(AlongX, Sphered({0, 0, 0}, 1)), 1);
    EXPECT_EQ(cast(AlongX, Sphered({5, 2, 0}, 1)), Hit());
    EXPECT_EQ(cast(AlongX, behind), Hit());
    // The overload without a distance also accepts a sphere behind the start, which the cast above
    // refuses.
    EXPECT_TRUE(Tests::Intersect(AlongX, behind));
}

TEST(Intersection, RayAndBoxByFacesAndBySlabs) {
    const struct {
        Rayd ray;
        Hit t;
    } cases[] = {
        {{{-5, 0.5, 0.5}, {1, 0, 0}}, 5},    {{{0.5, 5, 0.5}, {0, -2, 0}}, 2},
        {{{-1, 0.5, 2.5}, {1, 0, -1}}, 1.5}, {{{0.5, 0.5, 0.5}, {1, 0, 0}}, 0},
        {{{0, 0.5, 0.5}, {1, 0, 0}}, 0},     {{{-5, 2, 0.5}, {1, 0, 0}}, {}},
        {{{5, 0.5, 0.5}, {1, 0, 0}}, {}},
    };
    // Distances count in lengths of the direction: 4 units at speed 2 give 2. The slanted ray
    // enters in x at 1 but in z only at 1.5, and the later entry decides.
    for (const auto& [ray, t] : cases) {
        EXPECT_EQ(cast(ray, UnitBox), t) << ray;
        EXPECT_EQ(cast(ray, UnitBox, 0.0, 5.0).has_value(), t.has_value()) << ray;
    }
    EXPECT_FALSE(cast(cases[0].ray, UnitBox, 0.0, 4.0));
    // The ray leaves the box at 6, before this range begins.
    EXPECT_FALSE(cast(cases[0].ray, UnitBox, 6.5, 10.0));
    EXPECT_EQ(cast(AlongX, Box3d::Largest()), 0);
    EXPECT_EQ(cast(AlongX, Box3d::Smallest()), Hit());
}

TEST(Intersection, RayAndOrientedBox) {
    const OrientedBoxd diamond({}, {10, 0, 0}, Matrix3d(EulerAngled(0, 0, PI_OVER_4)), {1, 1, 1});
    // The turned box has its nearest edge at 10 - Root_2; at y = 0.25 the face has receded by
    // another 0.25.
    EXPECT_NEAR(cast(Rayd({0, 0.25, 0}, {1, 0, 0}), diamond).value(), 10.25 - Root_2, 1e-12);
}

TEST(Intersection, RayAndTriangle) {
    const Vector3d a(0, 0, 0);
    const Vector3d b(1, 0, 0);
    const Vector3d c(0, 1, 0);
    const Rayd below({0.2, 0.2, -1}, {0, 0, -1});
    const Rayd beside({0.6, 0.6, 1}, {0, 0, -1});
    EXPECT_EQ(cast(Down, a, b, c), 10);
    EXPECT_EQ(cast(below, a, b, c), -1);
    // Swapping two corners turns the triangle's back to the ray, and this overload hits fronts
    // only.
    EXPECT_EQ(cast(Down, a, c, b), Hit());
    EXPECT_EQ(cast(beside, a, b, c), Hit());
    EXPECT_EQ(cast(Down, a, b, Vector3d(NAN, 1, 0)), Hit());

    // The first flag admits triangles whose normal runs along the ray, the second those that face
    // it.
    EXPECT_EQ(cast(Down, a, b, c, false, true), 10);
    EXPECT_EQ(cast(Down, a, c, b, true, false), 10);
    EXPECT_EQ(cast(Down, a, b, c, true, false), Hit());
    // With flags a triangle behind the start is refused, while the plain overload above returned
    // -1 for it.
    EXPECT_EQ(cast(below, a, b, c, true, true), Hit());
    EXPECT_EQ(cast(beside, a, b, c, true, true), Hit());
    EXPECT_EQ(cast(AlongX, Tests::Triangle({3, -1, -1}, {3, 1, -1}, {3, 0, 1}), true, true), 3);
}

TEST(Intersection, PlanesWithNormalsOfAnyLength) {
    const Planed p({2, 0, 0}, -2.0);
    const Planed q({3, 3, 0}, -9.0);
    Vector3d point;
    // The planes read as 2x - 2 = 0, 3x + 3y - 9 = 0 and 5z - 15 = 0, so the normals need not have
    // unit length.
    ASSERT_TRUE(Tests::Intersect(&point, p, q, Planed({0, 0, 5}, -15.0)));
    EXPECT_EQ(point, Vector3d(1, 2, 3));
    EXPECT_FALSE(Tests::Intersect(&point, p, p, q));
}

TEST(Intersection, FrustumCullsOnlyWhatIsWhollyOutside) {
    Frustumd cube;
    cube.makeFrustumPlane(Matrix4d::Identity());
    // The identity gives a cube from -1 to 1. From x = -3, a size of 1.9 reaches -1.1 and misses,
    // while 2 just touches, which counts as inside.
    for (const double size : {1.9, 2.0}) {
        const bool touches = size == 2;
        const Vector3d center(-3, 0, 0);
        const Box3d box(center - size, center + size);
        EXPECT_EQ(Tests::Intersect(cube, Sphered(center, size)), touches);
        EXPECT_EQ(Tests::Intersect(cube, box), touches);
        EXPECT_EQ(Tests::Intersect(cube, box.getCorners()), touches);
    }
    OrientedBoxd rod({}, {-3, 0, 0}, Matrix3d::Identity(), {0.1, 2.5, 0.1});
    EXPECT_FALSE(Tests::Intersect(cube, rod));
    // The quarter turn lays the long half extent of 2.5 along x, so the rod now reaches -0.5.
    rod.orientation = Quaterniond(EulerAngled(0, 0, PI_OVER_2));
    EXPECT_TRUE(Tests::Intersect(cube, rod));

    EXPECT_TRUE(Tests::Intersect(cube, Box3d::Largest()));
    EXPECT_FALSE(Tests::Intersect(cube, Box3d::Smallest()));
    EXPECT_FALSE(Tests::Intersect(cube, Sphered::Smallest()));
}

TEST(Intersection, FlatShapes) {
    // The nearest point is exactly one radius away: for a circle and a rectangle, touching does
    // not count.
    EXPECT_FALSE(Tests::Intersect(3, 0, 2, 0, 0, 1, 1));
    EXPECT_TRUE(Tests::Intersect(2, 2, 1.5, 0, 0, 1, 1));
    EXPECT_TRUE(Tests::Intersect(0, 0, 1, 1, 1, 0, 2, 1));
    // The box's edge is at x = 3 and the circle starts at 5, yet they meet: the box counts by its
    // corner distance of 5, and 5 + 1 = 6.
    EXPECT_TRUE(Tests::Intersect(Box2d(-3, -4, 3, 4), Tests::Circle({6, 0}, 1)));
    EXPECT_TRUE(Tests::Intersect(Box2d(0, 0, 1, 1), Down));
    // This ray runs within the box's own plane, z = 0, and never crosses it.
    EXPECT_FALSE(Tests::Intersect(Box2d(0, 0, 1, 1), AlongX));
}

TEST(Intersection, Segments) {
    // Each against the segment from (0, 2) to (2, 0).
    const struct {
        Vector2d from, to;
        std::optional<Vector2d> point;
        bool crosses;
    } cases[] = {
        {{0, 0}, {2, 2}, {{1, 1}}, true},  {{0, 0}, {1, 1}, {{1, 1}}, true},
        {{0, 0}, {2, 0}, {{2, 0}}, false}, {{0, 0}, {0.5, 0.5}, {}, false},
        {{1, 1}, {3, -1}, {}, false},
    };
    for (const auto& c : cases) {
        Vector2d point;
        const bool found = Tests::IntersectSegmentAndSegment(&point, c.from, c.to, {0, 2}, {2, 0});
        EXPECT_EQ(found ? std::optional(point) : std::nullopt, c.point) << c.to;
        // The two overloads part at a shared end point: (2, 0) is returned as a point but is not a
        // crossing. Overlapping segments on one line give neither.
        EXPECT_EQ(Tests::IntersectSegmentAndSegment(c.from, c.to, {0, 2}, {2, 0}), c.crosses)
            << c.to;
    }
}

}  // namespace
}  // namespace orvex::math::intersection
