#pragma once

// The linked rings that ear clipping works on, and the geometry of their corners. A ring runs
// counter-clockwise (y up), so its inside is on the left. All arithmetic is done in the points' own
// precision: which triangles come out depends on its rounding.

#include <cstdint>

#include "math/algebra/Vector2.h"

namespace orvex::geometry::polygon::processing::detail {

/// A corner of a ring. A point has several when bridges or diagonals end in it.
template <class T>
struct RingNode {
    using Point = math::algebra::Vector2T<T>;

    Point point;

    /// The point's place in the input.
    std::uint16_t index = 0;

    /// A hole of one point, which stays although it encloses nothing.
    bool steiner = false;

    /// The point's place on the z-order curve.
    std::uint32_t z = 0;

    RingNode* prev = this;
    RingNode* next = this;
    RingNode* prevZ = nullptr;
    RingNode* nextZ = nullptr;

    /// The corner that last kept this one from being an ear. It may have left the ring since.
    const RingNode* intruder = nullptr;

    RingNode() = default;
    RingNode(const RingNode&) = delete;
    RingNode& operator=(const RingNode&) = delete;

    void linkTo(RingNode* successor) {
        next = successor;
        successor->prev = this;
    }

    /// Leaves the ring and the curve, but remembers its neighbours.
    void unlink() {
        prev->linkTo(next);
        if (prevZ) {
            prevZ->nextZ = nextZ;
        }
        if (nextZ) {
            nextZ->prevZ = prevZ;
        }
    }

    bool isLinked() const { return prev->next == this; }

    /// The first node for which `test` holds, going once around the ring from this one.
    template <class Test>
    RingNode* find(Test test) {
        RingNode* node = this;
        do {
            if (test(*node)) {
                return node;
            }
            node = node->next;
        } while (node != this);
        return nullptr;
    }

    template <class Visit>
    void forEach(Visit visit) {
        find([&](RingNode& node) {
            visit(node);
            return false;
        });
    }
};

/// Twice the area of a triangle; negative when it runs counter-clockwise.
template <class Point>
auto signedArea(const Point& p, const Point& q, const Point& r) {
    return (q.y - p.y) * (r.x - q.x) - (q.x - p.x) * (r.y - q.y);
}

/// Negative at a convex corner, zero at a flat one.
template <class T>
T cornerArea(const RingNode<T>& node) {
    return signedArea(node.prev->point, node.point, node.next->point);
}

/// Exactly, where the vectors' own `==` has a tolerance.
template <class Point>
bool coincide(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y;
}

/// Whether `p` is in or on the counter-clockwise triangle.
template <class Point>
bool isInTriangle(const Point& a, const Point& b, const Point& c, const Point& p) {
    const Point toA = a - p;
    const Point toB = b - p;
    const Point toC = c - p;
    return toC.cross(toA) >= 0 && toA.cross(toB) >= 0 && toB.cross(toC) >= 0;
}

/// Whether the segments `a`-`b` and `p`-`q` cross or are the same. Overlap does not count.
template <class Point>
bool segmentsCross(const Point& a, const Point& b, const Point& p, const Point& q) {
    if ((coincide(a, p) && coincide(b, q)) || (coincide(a, q) && coincide(b, p))) {
        return true;
    }
    return (signedArea(a, b, p) > 0) != (signedArea(a, b, q) > 0) &&
           (signedArea(p, q, a) > 0) != (signedArea(p, q, b) > 0);
}

/// Whether the way from `corner` to `target` sets out into the polygon.
template <class T>
bool opensTowards(const RingNode<T>& corner, const RingNode<T>& target) {
    const auto& at = corner.point;
    const auto& before = corner.prev->point;
    const auto& after = corner.next->point;
    if (cornerArea(corner) < 0) {
        return signedArea(at, target.point, after) >= 0 &&
               signedArea(at, before, target.point) >= 0;
    }
    return signedArea(at, target.point, before) < 0 || signedArea(at, after, target.point) < 0;
}

template <class T>
bool faceEachOther(const RingNode<T>& a, const RingNode<T>& b) {
    return opensTowards(a, b) && opensTowards(b, a);
}

}  // namespace orvex::geometry::polygon::processing::detail
