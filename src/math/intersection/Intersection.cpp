/*
 * Decides whether two shapes meet and, for many pairs, where. The ray tests that report a place
 * give it as `t`, the multiple of the ray's direction to go from its origin. Harder cases are
 * reduced to simpler ones: an oriented box is tested as an axis-aligned one in its own frame, a
 * triangle is flattened onto two axes, and three planes become a line and a plane. The frustum
 * tests look for a single plane with the whole volume behind it, so a volume outside near an edge
 * can still be accepted. Nothing is kept between calls.
 */
#include "math/intersection/Intersection.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "math/primitive/OrientedBox.h"
#include "math/primitive/Triangle.h"

namespace orvex::math::intersection {
namespace {

using algebra::Vector2T;
using algebra::Vector3T;
using primitive::AxisAlignedBoxT;
using primitive::PlaneSide;

// The values index vector components, and `AxisCount` is also the offset from a ray's entry signs
// to its exit signs.
enum Axis { X, Y, Z, AxisCount };

// The parallel tests use this as an absolute limit, while `isInTriangle` scales it by the area.
template <class T>
constexpr T kMachineEpsilon = std::numeric_limits<T>::epsilon();

template <class T>
bool hit(T* out, T t) {
    *out = t;
    return true;
}

template <class T>
bool miss(T* out) {
    *out = 0;
    return false;
}

/// The equation `a t^2 + b t + c = 0` of the places where a ray's line meets a sphere.
template <class T>
struct SphereEquation {
    SphereEquation(const RayT<T>& ray, const primitive::SphereT<T>& sphere) {
        const Vector3T<T> offset = ray.origin - sphere.center;
        // The constant term, negative when the ray starts inside the sphere. It is needed only for
        // the discriminant and so is not kept.
        const T c = offset.lengthSquared() - sphere.radius * sphere.radius;
        a = ray.direction.lengthSquared();
        b = 2 * ray.direction.dot(offset);
        discriminant = b * b - 4 * a * c;
    }

    // The order of these members matters: a structured binding in the ray and sphere test unpacks
    // them by position.
    T a;
    T b;
    T discriminant;
};

/// Where the ray enters the box through one of the two faces across `axis`.
template <class T>
std::optional<T> enterAcross(int axis, const RayT<T>& ray, const AxisAlignedBoxT<T>& box) {
    const T start = ray.origin[axis];
    const T step = ray.direction[axis];
    // The ray must start on or beyond a face and head towards the box, which keeps `t` from being
    // negative and `step` from being 0. With a box from 0 to 1, a start of -2 and a step of 0.5
    // reach the lower face at t = 4.
    const bool throughMin = start <= box.min[axis] && step > 0;
    const bool throughMax = start >= box.max[axis] && step < 0;
    if (!throughMin && !throughMax) {
        return std::nullopt;
    }
    const T face = throughMin ? box.min[axis] : box.max[axis];
    const T t = (face - start) / step;
    Vector3T<T> point = ray.getPoint(t);
    point[axis] = face;  // Rounding must not push it off its own face.
    return box.contains(point) ? std::optional(t) : std::nullopt;
}

/// The two axes on which a triangle with this normal casts its largest shadow.
template <class T>
std::pair<Axis, Axis> projectionAxes(const Vector3T<T>& normal) {
    const T x = std::abs(normal.x);
    const T y = std::abs(normal.y);
    const T z = std::abs(normal.z);
    // The axis of the largest component is the one left out, so the flattened triangle keeps as
    // much area as it can. A normal of (0, 0, 1) gives Y and X. The order of the pair may flip the
    // winding, which `isInTriangle` evens out.
    if (y > z) {
        return {y > x ? X : Y, Z};
    }
    return {Y, z > x ? X : Z};
}

/// Whether `point` is in the triangle of the origin, `b` and `c`, whichever way that winds.
template <class T>
bool isInTriangle(const Vector2T<T>& point, const Vector2T<T>& b, const Vector2T<T>& c) {
    // This is twice the signed area. `alpha` and `beta` are the weights of `b` and `c` times that
    // area, which spares a division. For b = (4, 0), c = (0, 4) the area term is 16: point (1, 1)
    // gives 4 and 4 and is inside, while (3, 3) gives 12 and 12, and 24 is too much.
    const T signedArea = b.cross(c);
    const T winding = signedArea > 0 ? 1 : -1;
    const T area = signedArea * winding;
    const T alpha = point.cross(c) * winding;
    const T beta = b.cross(point) * winding;
    const T slack = kMachineEpsilon<T> * area;
    return alpha >= -slack && beta >= -slack && alpha + beta <= area + slack;
}

// Means "on the segment" only for a point already known to be on its line. The slack gives the box
// some thickness, without which a rounded point could miss a level or upright segment.
template <class T>
bool isInBoundsOfSegment(const Vector2T<T>& point, const Vector2T<T>& a, const Vector2T<T>& b) {
    constexpr auto slack = static_cast<T>(EPSILON);
    const primitive::AxisAlignedBox2T<T> bounds(Vector2T<T>(a).floor(b) - slack,
                                                Vector2T<T>(a).ceil(b) + slack);
    return bounds.contains(point);
}

/// Negative when `p` and `q` are on opposite sides of the line through `a` and `b`; 0 when one is
/// on it.
template <class T>
T sideProduct(const Vector2T<T>& a, const Vector2T<T>& b, const Vector2T<T>& p,
              const Vector2T<T>& q) {
    // With a = (0, 0), b = (4, 0), p = (1, 2) and q = (1, -3) the factors are 8 and -12, so the
    // product is -96.
    return (b - a).cross(p - a) * (b - a).cross(q - a);
}

/// Whether no plane has the volume, given as arguments of `checkSide`, wholly behind it.
template <class T, class... Volume>
bool reachesInto(const primitive::FrustumT<T>& frustum, const Volume&... volume) {
    return std::ranges::none_of(frustum.planes, [&](const auto& plane) {
        return plane.checkSide(volume...) == PlaneSide::NegativeSide;
    });
}

}  // namespace

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T* t, const Ray& ray, const Plane& plane) {
    const T approach = plane.normal.dot(ray.direction);
    // A ray that runs within the plane counts as parallel too, and so as a miss.
    if (std::abs(approach) < kMachineEpsilon<T>) {
        return miss(t);
    }
    return hit(t, (plane.d - plane.normal.dot(ray.origin)) / approach);
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T* t, const Ray& ray, const Plane& plane, T t0, T t1) {
    // The range is checked after `t` is written, so a crossing outside `t0` to `t1` returns false
    // but leaves its value in `t`.
    return Intersect(t, ray, plane) && t0 <= *t && *t <= t1;
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T* t, const Ray& ray, const Sphere& sphere) {
    const auto [a, b, discriminant] = SphereEquation<T>(ray, sphere);
    if (discriminant < 0) {
        return miss(t);
    }
    const T root = std::sqrt(discriminant);
    // The nearer root comes first; when it is behind the origin, the ray starts inside and the
    // exit is taken. From 5 away, a unit direction towards a sphere of radius 1 gives 4; from its
    // centre it gives 1. A zero direction makes both NaN, which fails the last test and is a miss.
    const T entry = (-b - root) / (2 * a);
    const T first = entry < 0 ? (root - b) / (2 * a) : entry;
    return first >= 0 ? hit(t, first) : miss(t);
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(const Ray& ray, const Sphere& sphere) {
    // The whole line of the ray is tested, so a sphere behind the origin counts as well.
    return SphereEquation<T>(ray, sphere).discriminant >= 0;
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T* t, const Ray& ray, const Box& box) {
    if ((box.min < ray.origin && ray.origin < box.max) || box == Box::Largest()) {
        return hit(t, T{0});
    }
    std::optional<T> nearest;
    // At an edge or corner more than one face can report an entry, so the smallest `t` is kept.
    for (const Axis axis : {X, Y, Z}) {
        const std::optional<T> entry = enterAcross(axis, ray, box);
        if (entry && (!nearest || *entry < *nearest)) {
            nearest = entry;
        }
    }
    return nearest ? hit(t, *nearest) : miss(t);
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T* t, const Ray& ray, const OrientedBox& box) {
    // Brings the ray into the box's frame instead of turning the box. The position is taken off
    // the origin alone, as a direction has no place, and the rotation keeps lengths, so `t` also
    // holds for the ray outside that frame.
    const auto toLocal = box.orientation.inverseCopy();
    Box local;
    local.expand(box.center - box.extents);
    local.expand(box.center + box.extents);
    return Intersect(t, Ray(toLocal * (ray.origin - box.position), toLocal * ray.direction), local);
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T*, const Ray& ray, const Box& box, T t0, T t1) {
    // Distances along the ray to three faces, one for each axis: the entry faces for 0 and the
    // exit faces for `AxisCount`. The ray's signs choose between `min` and `max`, so that a ray
    // heading down an axis enters through `max`.
    const auto reach = [&](int firstSign) {
        const auto face = [&](Axis axis) -> const Vector3& {
            return ray.sign[firstSign + axis] ? box.max : box.min;
        };
        return (Vector3(face(X).x, face(Y).y, face(Z).z) - ray.origin) * ray.inverseDirection;
    };
    const Vector3 entry = reach(0);
    const Vector3 exit = reach(AxisCount);
    // The ray is inside the box only while it is between both faces on all three axes, hence from
    // the last entry to the first exit. That span must also overlap `t0` to `t1`: a span of 1 to 2
    // fails for a range of 0 to 0.5. The unnamed first argument is never written.
    const T lastEntry = std::max({entry.x, entry.y, entry.z});
    const T firstExit = std::min({exit.x, exit.y, exit.z});
    return lastEntry <= firstExit && lastEntry <= t1 && t0 <= firstExit;
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T* t, const Ray& ray, const Vector3& a, const Vector3& b,
                                    const Vector3& c, const Vector3& normal, bool negativeSide,
                                    bool positiveSide) {
    // Positive when the ray runs along the normal and so arrives from the negative side. The limit
    // also turns away rays parallel to the triangle.
    const T approach = normal.dot(ray.direction);
    const bool facesAllowedSide = (negativeSide && approach > kMachineEpsilon<T>) ||
                                  (positiveSide && approach < -kMachineEpsilon<T>);
    if (!facesAllowedSide) {
        return miss(t);
    }
    // The normal's length cancels out here. With a normal of (0, 0, 1), a triangle at height 0 and
    // a ray straight down from height 5, this is -5 / -1 = 5.
    const T distance = normal.dot(a - ray.origin) / approach;
    if (distance < 0) {
        return miss(t);
    }
    // Offsets are taken from `a`, because `isInTriangle` expects the first corner at the origin.
    const auto flatten = [&a, axes = projectionAxes(normal)](const Vector3& point) {
        const Vector3 offset = point - a;
        return Vector2(offset[axes.first], offset[axes.second]);
    };
    return isInTriangle(flatten(ray.getPoint(distance)), flatten(b), flatten(c)) ? hit(t, distance)
                                                                                 : miss(t);
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T* t, const Ray& ray, const Vector3& a, const Vector3& b,
                                    const Vector3& c, bool negativeSide, bool positiveSide) {
    return Intersect(t, ray, Triangle(a, b, c), negativeSide, positiveSide);
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T* t, const Ray& ray, const Triangle& triangle,
                                    bool negativeSide, bool positiveSide) {
    // The normal comes from the triangle itself, so the order of its corners decides which side is
    // the positive one.
    return Intersect(t, ray, triangle.a, triangle.b, triangle.c, triangle.normal(), negativeSide,
                     positiveSide);
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T* t, const Ray& ray, const Vector3& a, const Vector3& b,
                                    const Vector3& c) {
    const Vector3 toB = b - a;
    const Vector3 toC = c - a;
    const Vector3 p = ray.direction.cross(toC);
    // The determinant is positive only when the ray runs against the cross product of `toB` and
    // `toC`, so triangles seen from behind are rejected. A ray in the triangle's plane divides by
    // 0, and the infinity fails the upper limit below.
    const double scale = 1.0 / toB.dot(p);

    // Each test is written so that a NaN fails it.
    if (!(scale >= 0 && scale <= std::numeric_limits<T>::max())) {
        return false;
    }
    const Vector3 toOrigin = ray.origin - a;
    // `u` is the weight of `b` and `v` that of `c`; both must be at least 0 and their sum at most
    // 1. For corners (0, 0, 0), (1, 0, 0), (0, 1, 0) and a ray down from (0.25, 0.25, 1), both are
    // 0.25 and `t` is 1.
    const auto u = static_cast<T>(toOrigin.dot(p) * scale);
    if (!(u >= 0 && u <= 1)) {
        return false;
    }
    const Vector3 q = toOrigin.cross(toB);
    const auto v = static_cast<T>(ray.direction.dot(q) * scale);
    // `t` is written only on success, and its sign is not tested, so a triangle behind the origin
    // gives a negative value.
    return v >= 0 && u + v <= 1 && hit(t, static_cast<T>(toC.dot(q) * scale));
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(Vector3* point, Vector3* direction, const Plane& p,
                                    const Plane& q) {
    const T pp = p.normal.lengthSquared();
    const T qq = q.normal.lengthSquared();
    const T pq = p.normal.dot(q.normal);
    // Equals the squared length of the normals' cross product, so it vanishes for parallel planes,
    // even when they coincide. Neither output is written then.
    const T determinant = pp * qq - pq * pq;
    if (std::abs(determinant) <= kMachineEpsilon<T>) {
        return false;
    }
    const T scale = 1 / determinant;
    *point =
        p.normal * ((pq * q.d - qq * p.d) * scale) + q.normal * ((pq * p.d - pp * q.d) * scale);
    *direction = p.normal.cross(q.normal);
    return true;
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(Vector3* point, const Plane& plane, const Vector3& linePoint,
                                    const Vector3& lineDirection) {
    // The direction need not be of unit length, as its scale cancels in the division. Only an
    // exact 0 is refused, so a nearly parallel line gives a point very far away.
    const T approach = plane.normal.dot(lineDirection);
    if (approach == 0) {
        return false;
    }
    *point = linePoint + lineDirection * (-plane.getDistance(linePoint) / approach);
    return true;
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(Vector3* point, const Plane& p, const Plane& q,
                                    const Plane& r) {
    Vector3 linePoint;
    Vector3 lineDirection;
    // The line shared by `p` and `q` is cut with `r`. `point` stays untouched when the first two
    // are parallel or the line runs along `r`.
    return Intersect(&linePoint, &lineDirection, p, q) &&
           Intersect(point, r, linePoint, lineDirection);
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(const Frustum& frustum, const Sphere& sphere) {
    // The two special spheres are settled by comparison, before any plane is asked.
    if (sphere == Sphere::Largest()) {
        return true;
    }
    return sphere != Sphere::Smallest() && reachesInto(frustum, sphere.center, sphere.radius);
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(const Frustum& frustum, const Box& box) {
    if (box == Box::Largest()) {
        return true;
    }
    return box != Box::Smallest() &&
           reachesInto(frustum, box.getCenter(), (box.max - box.min) * T(0.5));
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(const Frustum& frustum, const OrientedBox& box) {
    const Vector3 center = box.position + box.orientation * box.center;
    const Vector3 x = box.orientation.getAxisX();
    const Vector3 y = box.orientation.getAxisY();
    const Vector3 z = box.orientation.getAxisZ();
    return std::ranges::none_of(frustum.planes, [&](const Plane& plane) {
        // Expresses the plane in the box's own axes, measured from its centre. The box then stands
        // unrotated at the origin, and the plain centre and half-size check applies.
        const Vector3 localNormal(plane.normal.dot(x), plane.normal.dot(y), plane.normal.dot(z));
        const Plane local(localNormal, plane.getDistance(center));
        return local.checkSide(Vector3::Zero(), box.extents) == PlaneSide::NegativeSide;
    });
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(const Frustum& frustum, const std::array<Vector3, 8>& corners) {
    // One plane must have all eight corners behind it to rule the volume out. A corner exactly on
    // a plane is not behind it, and the order of the corners does not matter.
    return std::ranges::none_of(frustum.planes, [&](const Plane& plane) {
        return std::ranges::all_of(
            corners, [&](const Vector3& corner) { return plane.getDistance(corner) < 0; });
    });
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(const Box2& box, const Circle& circle) {
    // The box is treated as a circle of `getRadius` about its centre, so its corners and sides are
    // not looked at. Touching counts.
    const T reach = box.getRadius() + circle.radius;
    return box.getCenter().distanceSquared(circle.center) <= reach * reach;
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(const Box2& box, const Ray& ray) {
    // Only the x and y of the origin matter; the ray's direction is not read, and a point on the
    // border is outside.
    return box.min < ray.origin.xy() && ray.origin.xy() < box.max;
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T centerX, T centerY, T radius, T minX, T minY, T maxX,
                                    T maxY) {
    const Vector2 center(centerX, centerY);
    // Clamping the centre to the rectangle gives the nearest point of it, which is the centre
    // itself when that is inside. For a centre of (7, 8) and a rectangle from (0, 0) to (4, 4) it
    // is (4, 4), 25 away in squares, so a radius of 5 only touches and does not count.
    const Vector2 nearest = Vector2(center).floor({maxX, maxY}).ceil({minX, minY});
    return radius * radius > center.distanceSquared(nearest);
}

template <class T, class F>
bool IntersectionT<T, F>::Intersect(T aMinX, T aMinY, T aMaxX, T aMaxY, T bMinX, T bMinY, T bMaxX,
                                    T bMaxY) {
    return Box2(aMinX, aMinY, aMaxX, aMaxY).intersect(Box2(bMinX, bMinY, bMaxX, bMaxY));
}

template <class T, class F>
bool IntersectionT<T, F>::IntersectLineAndLine(Vector2* point, const Vector2& p1, const Vector2& p2,
                                               const Vector2& p3, const Vector2& p4) {
    const Vector2 first = p1 - p2;
    const Vector2 second = p3 - p4;
    // Zero for parallel lines, including two that coincide. For (0, 0) to (4, 4) and (0, 4) to (4,
    // 0) it is -32, and the point comes out as (64, 64) * -1 / -32 = (2, 2).
    const T determinant = first.cross(second);
    if (std::abs(determinant) < kMachineEpsilon<T>) {
        return false;
    }
    *point = (second * p1.cross(p2) - first * p3.cross(p4)) / determinant;
    return true;
}

template <class T, class F>
bool IntersectionT<T, F>::IntersectSegmentAndSegment(Vector2* point, const Vector2& p1,
                                                     const Vector2& p2, const Vector2& p3,
                                                     const Vector2& p4) {
    // `point` holds the crossing of the two lines even when it lies outside a segment and the
    // result is false.
    return IntersectLineAndLine(point, p1, p2, p3, p4) && isInBoundsOfSegment(*point, p1, p2) &&
           isInBoundsOfSegment(*point, p3, p4);
}

template <class T, class F>
bool IntersectionT<T, F>::IntersectSegmentAndSegment(const Vector2& p1, const Vector2& p2,
                                                     const Vector2& p3, const Vector2& p4) {
    const T first = sideProduct(p3, p4, p1, p2);
    const T second = sideProduct(p1, p2, p3, p4);
    // Each segment must have its ends on both sides of the other's line, or one end on it. Both
    // products are 0 for segments on one line and for two that share an end, and these do not
    // count as crossing.
    return first <= 0 && second <= 0 && (first != 0 || second != 0);
}

// The member bodies are visible only here, so another scalar type needs its own line.
template class IntersectionT<double>;
template class IntersectionT<float>;

}  // namespace orvex::math::intersection
