#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/builder/ObjectPool.h"
#include "geometry/builder/RingNode.h"
#include "geometry/builder/WorkLimit.h"

namespace orvex::geometry::polygon::processing::detail {

/// The work behind `TriangulatorT`. Holes are bridged into the outer ring, and ears (convex corners
/// whose triangle holds no other corner) are cut off that one ring until it is used up.
///
/// Between runs it keeps only storage. One thread at a time.
template <class T, class Index>
class EarClipperT {
public:
    using Node = RingNode<T>;
    using Point = typename Node::Point;

    /// Spends its work from `allowance`, and stops where that gives out.
    void triangulate(std::vector<Index>& indices, std::span<const Point> points,
                     std::span<const Index> ringSizes, ClippingAllowance& allowance);

private:
    enum class Winding { CounterClockwise, Clockwise };

    void _cutRings(std::span<const Point> points, std::span<const Index> ringSizes);
    Node* _createNode(const Point& point, std::size_t index);
    Node* _linkRing(std::span<const Point> ring, std::size_t firstIndex, Winding winding);
    Node* _eliminateHoles(Node* outer, std::span<const Point> points,
                          std::span<const Index> ringSizes);

    /// Joins `a` to `b` by an edge each way, which makes one ring of two, or two of one. Returns
    /// the twin of `b`, where the edge back to the twin of `a` starts.
    Node* _connect(Node* a, Node* b);

    void _cutRing(Node* ring);

    /// Returns a node of what is left when no ear is, or null when the ring is used up or given up.
    Node* _cutEars(Node* ring);
    bool _isEar(Node& ear);

    /// Cuts off the small loops where an edge crosses the next but one.
    Node* _cutLoops(Node* ring);

    /// Divides the ring along any diagonal and queues both halves.
    void _splitRing(Node* ring);
    void _emit(const Node& a, const Node& b, const Node& c);

    void _fitCurve(Node* ring);
    void _sortAlongCurve(Node* ring);
    std::uint32_t _zOrder(const Point& point) const;

    std::vector<Index>* _indices = nullptr;
    WorkLimit _limit;

    /// Whether the ring is large enough to look for nearby corners along the z-order curve.
    bool _hashing = false;
    Point _curveOrigin;
    T _inverseCurveSize = 0;

    ObjectPool<Node> _nodes;
    std::vector<Node*> _pendingRings;
    std::vector<Node*> _sorted;
};

}  // namespace orvex::geometry::polygon::processing::detail
