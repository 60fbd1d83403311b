/*
 * Turns a list of points into a chain of lines and corner curves, and walks along it by fractions
 * of its length. Building first thins out the points, then lays down all nodes, and only then
 * makes the links, which point to those nodes. Walking keeps its place in `_linkIndex` and
 * `_passedLength` between calls and moves only forwards, until `reset` rewinds it or a new build
 * replaces the path. Stitching gathers what lies ahead of the last location and builds again from
 * that.
 */
#include "math/interpolation/RoundJointSpline2.h"

#include <cmath>

namespace orvex::math::interpolation {

namespace {

/// A joint whose cosine is beyond this, either way, is straight or turns back: it gets no curve.
constexpr double kSharpestCosine = 0.99999;

template <class T>
std::vector<algebra::Vector2T<T>> flatten(const std::vector<algebra::Vector3T<T>>& points) {
    std::vector<algebra::Vector2T<T>> flat;
    flat.reserve(points.size());
    for (const auto& point : points) {
        flat.push_back(point.xy());
    }
    return flat;
}

}  // namespace

template <class T, class F>
void RoundJointSpline2T<T, F>::build(const std::vector<Vector2>& points, T radius, float angle) {
    // Thinning comes before the reset, so that its throw on an empty list leaves the old path
    // whole.
    const std::vector<Vector2> kept = _dropClosePoints(points);
    _resetAll();
    if (kept.size() == 1) {
        _makeNode(kept.front(), angle);
    } else if (kept.size() == 2) {
        _makeLine(kept.front(), kept.back(), angle);
    } else {
        _makeNodes(kept, radius);
        _makeLinks();
    }
    // Each branch above makes at least one link, so `front` is valid.
    _passedLength = _links.front().length;
    _underWay = true;
}

template <class T, class F>
void RoundJointSpline2T<T, F>::build(const std::vector<Vector3>& points, T radius, float angle) {
    build(flatten(points), radius, angle);
}

template <class T, class F>
void RoundJointSpline2T<T, F>::stitch(const std::vector<Vector2>& points, T radius, float angle) {
    std::vector<Vector2> path;
    if (_underWay && _linkIndex < _links.size()) {
        const Link& current = _links[_linkIndex];
        // At the end of a link the loop below adds this very position, so it is left out here.
        if (current.location.position != current.nodes.back()->position) {
            path.push_back(current.location.position);
        }
        // A curve hands on its end node alone, not the corner it rounds. The positions are copied
        // out because `build` clears the links.
        for (std::size_t i = _linkIndex; i < _links.size(); ++i) {
            path.push_back(_links[i].nodes.back()->position);
        }
    }
    path.insert(path.end(), points.begin(), points.end());
    build(path, radius, angle);
}

template <class T, class F>
void RoundJointSpline2T<T, F>::stitch(const std::vector<Vector3>& points, T radius, float angle) {
    stitch(flatten(points), radius, angle);
}

template <class T, class F>
auto RoundJointSpline2T<T, F>::getLocation(T fraction) -> const Node& {
    // For links of 20, 60, 40 and 60, a fraction of 0.5 aims at 90. The loop stops in the third
    // link with 120 passed, and that link is asked for 90 - 120 + 40 = 10 from its own start.
    const T target = _totalLength * fraction;
    while (_linkIndex + 1 < _links.size() && target > _passedLength) {
        _passedLength += _links[++_linkIndex].length;
    }
    Link& link = _links.at(_linkIndex);
    _underWay = true;
    return link.getLocation(target - _passedLength + link.length);
}

template <class T, class F>
void RoundJointSpline2T<T, F>::reset() {
    // The links' own locations must go back too, since a curve takes its heading from the last
    // one.
    for (Link& link : _links) {
        link.build();
    }
    _linkIndex = 0;
    _passedLength = _links.empty() ? 0 : _links.front().length;
    _underWay = false;
}

template <class T, class F>
auto RoundJointSpline2T<T, F>::_dropClosePoints(const std::vector<Vector2>& points) const
    -> std::vector<Vector2> {
    std::vector<Vector2> kept;
    kept.reserve(points.size());
    kept.push_back(points.at(0));
    for (const Vector2& point : points) {
        // The distance is taken from the last point kept, not the last one seen: with a threshold
        // of 1, points at 0, 0.6 and 1.2 leave 0 and 1.2. The first point meets itself here and is
        // not added twice.
        if (point.distanceSquared(kept.back()) > _positionThreshold * _positionThreshold) {
            kept.push_back(point);
        }
    }
    return kept;
}

template <class T, class F>
void RoundJointSpline2T<T, F>::_resetAll() {
    _links.clear();
    _nodes.clear();
    _totalLength = 0;
    reset();
}

template <class T, class F>
void RoundJointSpline2T<T, F>::_makeNode(const Vector2& position, float angle) {
    // Angle 0 faces +y and a quarter turn faces +x.
    _nodes.push_back({position, Vector2(std::sin(angle), std::cos(angle))});
    _addLink(0, 0);
}

template <class T, class F>
void RoundJointSpline2T<T, F>::_makeLine(const Vector2& from, const Vector2& to, float angle) {
    Vector2 direction = to - from;
    const T length = direction.normalize();
    if (length > _jumpThreshold) {
        _makeNode(to, angle);
        return;
    }
    _nodes = {{from, direction}, {to, direction, length}};
    _addLink(0, 1);
}

// Places a node one leg before and one leg after each inner point, besides the point itself. For
// three points 100 apart and a radius of 20, the nodes lie at 0, 20, 80, 100, 120, 180 and 200
// along the way. A segment of 30 would get two legs of 15 and no straight part.
template <class T, class F>
void RoundJointSpline2T<T, F>::_makeNodes(const std::vector<Vector2>& points, T radius) {
    _nodes.push_back({points[0], (points[1] - points[0]).normalizedCopy()});
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vector2& from = points[i - 1];
        const Vector2& to = points[i];
        Vector2 direction = to - from;
        const T length = direction.normalize();

        // The curves at both ends take a radius of the segment each, or else meet in its middle.
        const bool hasStraightPart = radius < length / 2;
        const T leg = hasStraightPart ? radius : length / 2;
        _nodes.push_back({from + direction * leg, direction, leg});
        if (hasStraightPart) {
            _nodes.push_back({to - direction * leg, direction, length - 2 * leg});
        }
        _nodes.push_back({to, direction, leg});
    }
}

template <class T, class F>
void RoundJointSpline2T<T, F>::_makeLinks() {
    _links.reserve(_nodes.size());
    // A joint that turns takes in the corner and the node after it as one curve; any other step is
    // a line. The layout 0, 20, 80, 100, 120, 180, 200 with a turn at 100 gives links of 20, 60,
    // 40 and 60. The bound leaves out the last node, so the path ends one leg early.
    for (std::size_t i = 1; i + 1 < _nodes.size();) {
        const T cosine = _nodes[i].direction.dot(_nodes[i + 1].direction);
        const bool turns = std::abs(cosine) <= static_cast<T>(kSharpestCosine);
        const std::size_t lastNode = turns ? i + 1 : i;
        _addLink(i - 1, lastNode);
        i = lastNode + 1;
    }
}

// To be called only when `_nodes` is complete, because a later growth could move the nodes away
// from under the links' pointers. A curve counts with the length of its two legs, not of its arc:
// legs of 20 make 40.
template <class T, class F>
void RoundJointSpline2T<T, F>::_addLink(std::size_t firstNode, std::size_t lastNode) {
    Link& link = _links.emplace_back();
    link.nodes.push_back(&_nodes[firstNode]);
    for (std::size_t i = firstNode + 1; i <= lastNode; ++i) {
        link.nodes.push_back(&_nodes[i]);
        link.length += _nodes[i].distance;
    }
    link.build();
    _totalLength += link.length;
}

template class RoundJointSpline2T<double>;
template class RoundJointSpline2T<float>;

}  // namespace orvex::math::interpolation
