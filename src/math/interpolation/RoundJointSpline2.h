#pragma once

#include <cstddef>
#include <vector>

#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"
#include "math/interpolation/Link.h"

namespace orvex::math::interpolation {

/// The path of a moving label: a polyline with rounded corners, travelled forwards by fractions of
/// its length. A path of three or more points stops one radius short of its last point, which
/// leaves room to round that corner when more points are stitched on.
template <class T, class F = T>
class RoundJointSpline2T {
public:
    using Vector2 = algebra::Vector2T<T, F>;
    using Vector3 = algebra::Vector3T<T, F>;
    using Node = NodeT<T, F>;

    RoundJointSpline2T() = default;

    // Links point into the node list, which a move keeps in place and a copy would not.
    RoundJointSpline2T(RoundJointSpline2T&&) noexcept = default;
    RoundJointSpline2T& operator=(RoundJointSpline2T&&) noexcept = default;

    /// Replaces the path. `angle` is the heading of a path that turns out to be a single place.
    /// Throws `std::out_of_range`, and changes nothing, when there are no points.
    void build(const std::vector<Vector2>& points, T radius, float angle);
    void build(const std::vector<Vector3>& points, T radius, float angle);

    /// Replaces the path by what is left of it, followed by `points`. Fractions start again at 0.
    void stitch(const std::vector<Vector2>& points, T radius, float angle);
    void stitch(const std::vector<Vector3>& points, T radius, float angle);

    /// The location at `fraction` of the length, valid until the path is replaced. It never goes
    /// back to an earlier link. Throws `std::out_of_range` when nothing was built.
    const Node& getLocation(T fraction);

    /// The last node. Throws `std::out_of_range` when nothing was built.
    const Node& getDestination() const { return _nodes.at(_nodes.size() - 1); }

    T getTotalLength() const { return _totalLength; }

    /// Rewinds. A `stitch` that follows at once forgets the old path.
    void reset();

    /// A path of two points that is longer than this is not travelled: it is its end.
    void setJumpThreshold(T length) { _jumpThreshold = length; }

    /// A point no further than this from the one before is dropped.
    void setPositionThreshold(T distance) { _positionThreshold = distance; }

private:
    using Link = LinkT<T, F>;

    static constexpr T kDefaultJumpThreshold = 150;
    static constexpr T kDefaultPositionThreshold = 1;

    std::vector<Vector2> _dropClosePoints(const std::vector<Vector2>& points) const;
    void _resetAll();
    void _makeNode(const Vector2& position, float angle);
    void _makeLine(const Vector2& from, const Vector2& to, float angle);
    void _makeNodes(const std::vector<Vector2>& points, T radius);
    void _makeLinks();
    void _addLink(std::size_t firstNode, std::size_t lastNode);

    std::vector<Node> _nodes;
    std::vector<Link> _links;
    std::size_t _linkIndex = 0;

    /// Up to the end of the link at `_linkIndex`.
    T _passedLength = 0;
    T _totalLength = 0;
    bool _underWay = false;
    T _jumpThreshold = kDefaultJumpThreshold;
    T _positionThreshold = kDefaultPositionThreshold;
};

}  // namespace orvex::math::interpolation
