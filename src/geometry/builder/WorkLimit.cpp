/*
 * Finds out whether the edges of a polygon, taken over all its rings, cross or overlap. The edges
 * are sorted by where they start, so each is compared only with those that start before it ends.
 * The answer is worked out on the first call and kept.
 */
#include "geometry/builder/WorkLimit.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "geometry/builder/RingNode.h"
#include "math/algebra/Vector.h"

namespace orvex::geometry::polygon::processing::detail {
namespace {

/// In double, where the areas of whole coordinates are exact and none overflows.
using Point = math::Vector2d;

bool precedes(const Point& a, const Point& b) {
    return std::tie(a.x, a.y) < std::tie(b.x, b.y);
}

/// Its start does not come after its end.
struct Edge {
    Point start;
    Point end;

    double sideOf(const Point& point) const { return signedArea(start, end, point); }
};

std::vector<Edge> sortedEdgesOf(std::span<const math::Vector2f> points,
                                std::span<const std::uint16_t> ringSizes) {
    std::vector<Edge> edges;
    edges.reserve(points.size());
    for (const std::uint16_t size : ringSizes) {
        for (std::size_t i = 0; i < size; ++i) {
            const Point a = math::ToVector2(points[i]);
            // The remainder closes the ring: with 3 points the last edge runs from 2 to 0. An edge
            // without length is left out below.
            const Point b = math::ToVector2(points[(i + 1) % size]);
            if (!coincide(a, b)) {
                edges.push_back(precedes(a, b) ? Edge{a, b} : Edge{b, a});
            }
        }
        // Moves on to the next ring, so the sizes must not add up to more than the points.
        points = points.subspan(size);
    }
    std::ranges::sort(edges, precedes, &Edge::start);
    return edges;
}

/// `later` starts at or after the start of `edge`, and before its end.
bool crossOrOverlap(const Edge& edge, const Edge& later) {
    const double startSide = edge.sideOf(later.start);
    const double endSide = edge.sideOf(later.end);
    if (startSide == 0 && endSide == 0) {
        return true;
    }
    // Strictly below 0, so edges that merely touch, as neighbours in a ring do, don't count as
    // crossing.
    return startSide * endSide < 0 && later.sideOf(edge.start) * later.sideOf(edge.end) < 0;
}

bool anyCrossOrOverlap(std::span<const Edge> sorted) {
    for (auto edge = sorted.begin(); edge != sorted.end(); ++edge) {
        // Since the starts are sorted, the first edge that starts at or after this one's end rules
        // out all that follow.
        for (auto later = edge + 1; later != sorted.end() && precedes(later->start, edge->end);
             ++later) {
            if (crossOrOverlap(*edge, *later)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool WorkLimit::_isTangled() {
    if (!_tangled) {
        _tangled = anyCrossOrOverlap(sortedEdgesOf(_points, _ringSizes));
    }
    return *_tangled;
}

}  // namespace orvex::geometry::polygon::processing::detail
