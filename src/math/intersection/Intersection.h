#pragma once

#include <array>
#include <limits>

#include "math/Fwd.h"
#include "math/intersection/Ray.h"
#include "math/primitive/AxisAlignedBox.h"
#include "math/primitive/AxisAlignedBox2.h"
#include "math/primitive/Frustum.h"
#include "math/primitive/Plane.h"
#include "math/primitive/Sphere.h"

namespace orvex::math::intersection {

/// The tests behind picking and culling.
///
/// A ray test writes `t`, the hit's place along the ray in multiples of its direction. Unless it
/// says otherwise, it writes 0 for a miss.
template <class T, class F>
class IntersectionT {
public:
    using Vector2 = algebra::Vector2T<T, F>;
    using Vector3 = algebra::Vector3T<T, F>;
    using Ray = RayT<T, F>;
    using Plane = primitive::PlaneT<T, F>;
    using Sphere = primitive::SphereT<T, F>;
    using Circle = primitive::CircleT<T, Vector2>;
    using Box2 = primitive::AxisAlignedBox2T<T, F>;
    using Box = primitive::AxisAlignedBoxT<T, F>;
    using OrientedBox = primitive::OrientedBoxT<T, F>;
    using Triangle = primitive::TriangleT<T, F>;
    using Frustum = primitive::FrustumT<T, F>;

    /// The far limit of a pick: none.
    static constexpr T ClippingFar = std::numeric_limits<T>::max();

    IntersectionT() = delete;

    /// Meets the plane `normal . p = d`, behind the origin too (with a negative `t`).
    static bool Intersect(T* t, const Ray& ray, const Plane& plane);

    /// The same, but true only for `t0 <= t <= t1`. A `t` outside that range is still written.
    static bool Intersect(T* t, const Ray& ray, const Plane& plane, T t0, T t1);

    /// The first crossing that is not behind the origin.
    static bool Intersect(T* t, const Ray& ray, const Sphere& sphere);

    /// Whether the ray's whole line meets the sphere.
    static bool Intersect(const Ray& ray, const Sphere& sphere);

    /// Where the ray enters the box; 0 from inside.
    static bool Intersect(T* t, const Ray& ray, const Box& box);
    static bool Intersect(T* t, const Ray& ray, const OrientedBox& box);

    /// Whether the ray is in the box anywhere from `t0` to `t1`. The fast test, for bounding
    /// volumes: it relies on the ray's derived fields, and leaves `t` (which may be null) alone.
    static bool Intersect(T* t, const Ray& ray, const Box& box, T t0, T t1);

    /// Hits ahead of the origin, on the sides allowed. The normal points to the positive side.
    static bool Intersect(T* t, const Ray& ray, const Vector3& a, const Vector3& b,
                          const Vector3& c, const Vector3& normal, bool negativeSide,
                          bool positiveSide);
    static bool Intersect(T* t, const Ray& ray, const Vector3& a, const Vector3& b,
                          const Vector3& c, bool negativeSide, bool positiveSide);
    static bool Intersect(T* t, const Ray& ray, const Triangle& triangle, bool negativeSide,
                          bool positiveSide);

    /// Hits a triangle that runs counter-clockwise as the ray sees it, behind the origin too. A
    /// miss leaves `t` alone.
    static bool Intersect(T* t, const Ray& ray, const Vector3& a, const Vector3& b,
                          const Vector3& c);

    /// The line that two planes share. Like the next two, it reads a plane as `normal . p + d = 0`
    /// and writes nothing when it fails.
    static bool Intersect(Vector3* point, Vector3* direction, const Plane& p, const Plane& q);
    static bool Intersect(Vector3* point, const Plane& plane, const Vector3& linePoint,
                          const Vector3& lineDirection);
    static bool Intersect(Vector3* point, const Plane& p, const Plane& q, const Plane& r);

    /// False only for a volume that lies wholly outside one of the planes.
    static bool Intersect(const Frustum& frustum, const Sphere& sphere);
    static bool Intersect(const Frustum& frustum, const Box& box);
    static bool Intersect(const Frustum& frustum, const OrientedBox& box);
    static bool Intersect(const Frustum& frustum, const std::array<Vector3, 8>& corners);

    /// A rough test, which takes the box for a circle of its `getRadius` about its centre.
    static bool Intersect(const Box2& box, const Circle& circle);

    /// Whether the ray's origin, seen from above, is strictly inside the box.
    static bool Intersect(const Box2& box, const Ray& ray);

    /// A circle against a rectangle. Touching is not enough.
    static bool Intersect(T centerX, T centerY, T radius, T minX, T minY, T maxX, T maxY);

    /// Two rectangles. Touching is enough.
    static bool Intersect(T aMinX, T aMinY, T aMaxX, T aMaxY, T bMinX, T bMinY, T bMaxX, T bMaxY);

    /// Where the line through `p1` and `p2` crosses that through `p3` and `p4`.
    static bool IntersectLineAndLine(Vector2* point, const Vector2& p1, const Vector2& p2,
                                     const Vector2& p3, const Vector2& p4);

    /// Where two segments cross, ends included. The tolerance is `EPSILON`, which suits screen
    /// coordinates but is lost in the rounding of world positions.
    static bool IntersectSegmentAndSegment(Vector2* point, const Vector2& p1, const Vector2& p2,
                                           const Vector2& p3, const Vector2& p4);

    /// Whether two segments cross or form a T. Sharing an end, or a line, does not count.
    static bool IntersectSegmentAndSegment(const Vector2& p1, const Vector2& p2, const Vector2& p3,
                                           const Vector2& p4);
};

}  // namespace orvex::math::intersection
