#pragma once

#include <vector>

#include "math/algebra/Vector2.h"

namespace orvex::math::interpolation {

/// A place on a path: one of its nodes, or a location between them.
template <class T, class F = T>
struct NodeT {
    algebra::Vector2T<T, F> position;

    /// The direction of travel, of unit length.
    algebra::Vector2T<T, F> direction = algebra::Vector2T<T, F>::UnitX();

    /// Of a node: from the node before. Of a location: along its line, or its curve's length.
    T distance = 0;

    /// Of a location: the heading of `direction`, in radians from +y towards +x.
    float angle = 0;
};

/// One piece of a path: a point, a line between two nodes, or a curve around the middle of three.
/// Its operations throw `std::out_of_range` when it lacks the nodes for them.
template <class T, class F = T>
struct LinkT {
    using Node = NodeT<T, F>;

    /// Owned by the path.
    std::vector<const Node*> nodes;
    T length = 0;

    /// The last location asked for.
    Node location;

    /// Puts `location` at the first node. That of a line faces the second.
    void build();

    /// Moves `location` to `distance` from the start, held between 0.1 % and all of `length`.
    const Node& getLocation(T distance);
    const Node& getLocationFromPoint(T distance);
    const Node& getLocationFromLine(T distance);

    /// The direction is that of the step from the last location, and stays when there is no step.
    const Node& getLocationFromCurve(T distance);

private:
    T _fractionAt(T distance) const;
    void _face(const algebra::Vector2T<T, F>& direction);
    void _faceAlong(algebra::Vector2T<T, F> step);
};

}  // namespace orvex::math::interpolation
