#pragma once

#include <string>

#include "math/Fwd.h"
#include "math/Printable.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::primitive {

template <class T, class F>
struct TriangleT : Printable<TriangleT<T, F>> {
    using Vector3 = algebra::Vector3T<T, F>;

    Vector3 a;
    Vector3 b;
    Vector3 c;

    constexpr TriangleT() = default;
    constexpr TriangleT(Vector3 a, Vector3 b, Vector3 c) : a(a), b(b), c(c) {}

    /// Points to the side from which the corners run counter-clockwise. Its length is twice the
    /// area.
    constexpr Vector3 normal() const { return (b - a).cross(c - a); }

    constexpr bool operator==(const TriangleT& other) const {
        return a == other.a && b == other.b && c == other.c;
    }
    std::string toString() const;
};

}  // namespace orvex::math::primitive
