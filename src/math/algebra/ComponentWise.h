#pragma once

#include "math/Printable.h"

namespace orvex::math::algebra {

/// Base of the tuples of T (vectors, angle triples): derives the remaining operators from the
/// tuple's own `+ - * /` with a tuple and with a scalar. Integer tuples wrap and truncate.
template <class Tuple, class T>
struct ComponentWise : Printable<Tuple> {
    friend constexpr Tuple operator*(T s, const Tuple& a) { return a * s; }

    friend constexpr Tuple& operator+=(Tuple& a, const Tuple& b) { return a = a + b; }
    friend constexpr Tuple& operator-=(Tuple& a, const Tuple& b) { return a = a - b; }
    friend constexpr Tuple& operator*=(Tuple& a, const Tuple& b) { return a = a * b; }
    friend constexpr Tuple& operator/=(Tuple& a, const Tuple& b) { return a = a / b; }

    friend constexpr Tuple& operator+=(Tuple& a, T s) { return a = a + s; }
    friend constexpr Tuple& operator-=(Tuple& a, T s) { return a = a - s; }
    friend constexpr Tuple& operator*=(Tuple& a, T s) { return a = a * s; }
    friend constexpr Tuple& operator/=(Tuple& a, T s) { return a = a / s; }
};

}  // namespace orvex::math::algebra
