/*
 * Finds the place and heading at a distance along one piece of a path; the node count decides
 * between a fixed point, a straight line and a curve. `build` has to run once the nodes are set,
 * because a line reuses the direction found there and a curve measures its first step from the
 * position put there. Each lookup overwrites the one `location` and returns a reference to it.
 */
#include "math/interpolation/Link.h"

#include <algorithm>

#include "math/interpolation/BezierSpline2.h"

namespace orvex::math::interpolation {

namespace {

constexpr std::size_t kPointNodeCount = 1;
constexpr std::size_t kLineNodeCount = 2;

/// Keeps the first sample of a curve off its start, so that it has a direction.
constexpr double kLeastFraction = 0.001;

}  // namespace

template <class T, class F>
void LinkT<T, F>::build() {
    const Node& first = *nodes.at(0);
    location.position = first.position;
    _face(first.direction);
    if (nodes.size() == kLineNodeCount) {
        // Where a path turns back, the corner's own direction is still the incoming one.
        _faceAlong(nodes.back()->position - first.position);
    }
}

template <class T, class F>
auto LinkT<T, F>::getLocation(T distance) -> const Node& {
    switch (nodes.size()) {
        case kPointNodeCount:
            return getLocationFromPoint(distance);
        case kLineNodeCount:
            return getLocationFromLine(distance);
        // An empty node list lands here as well, and `at` throws for it.
        default:
            return getLocationFromCurve(distance);
    }
}

template <class T, class F>
auto LinkT<T, F>::getLocationFromPoint(T) -> const Node& {
    location.position = nodes.at(0)->position;
    location.distance = 0;
    return location;
}

template <class T, class F>
auto LinkT<T, F>::getLocationFromLine(T distance) -> const Node& {
    const Node& first = *nodes.at(0);
    location.distance = _fractionAt(distance) * length;
    location.position = first.position + location.direction * location.distance;
    return location;
}

template <class T, class F>
auto LinkT<T, F>::getLocationFromCurve(T distance) -> const Node& {
    const auto point = BezierSpline2T<T, F>::GetPoint(nodes.at(0)->position, nodes.at(1)->position,
                                                      nodes.at(2)->position, _fractionAt(distance));
    // This must come before the position is overwritten: the heading is the chord from the last
    // location to the new point.
    _faceAlong(point - location.position);
    location.position = point;
    location.distance = length;
    return location;
}

template <class T, class F>
T LinkT<T, F>::_fractionAt(T distance) const {
    // With a length of 40, distance 10 gives 0.25, -5 gives 0.001 and 60 gives 1.
    const T fraction = distance / length;
    // The NaN of a link without length counts as its end.
    return fraction < 1 ? std::max(fraction, static_cast<T>(kLeastFraction)) : 1;
}

template <class T, class F>
void LinkT<T, F>::_face(const algebra::Vector2T<T, F>& direction) {
    location.direction = direction;
    location.angle = static_cast<float>(direction.getRadian());
}

template <class T, class F>
void LinkT<T, F>::_faceAlong(algebra::Vector2T<T, F> step) {
    // A step of zero length has no direction, so the old heading stays.
    if (step.normalize() > 0) {
        _face(step);
    }
}

template struct LinkT<double>;
template struct LinkT<float>;

}  // namespace orvex::math::interpolation
