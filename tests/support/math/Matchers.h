/*
 * Compares mathematical values component by component within an absolute tolerance. The overloads
 * of componentsOf flatten each supported type into a list of doubles, and the matcher flattens the
 * actual value the same way before comparing the two lists. A new type joins in with one more
 * overload.
 */
#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/Algebra.h"

namespace orvex::test {

using Components = std::vector<double>;

template <class T, class F>
Components componentsOf(const math::algebra::Vector2T<T, F>& v) {
    return {double(v.x), double(v.y)};
}

template <class T, class F>
Components componentsOf(const math::algebra::Vector3T<T, F>& v) {
    return {double(v.x), double(v.y), double(v.z)};
}

template <class T, class F>
Components componentsOf(const math::algebra::Vector4T<T, F>& v) {
    return {double(v.x), double(v.y), double(v.z), double(v.w)};
}

template <class T, class F>
Components componentsOf(const math::algebra::QuaternionT<T, F>& q) {
    return {q.x, q.y, q.z, q.w};
}

template <class T, class F>
Components componentsOf(const math::algebra::EulerAngleT<T, F>& e) {
    return {e.yaw, e.pitch, e.roll};
}

// Takes N * N consecutive elements in the matrix's storage order, 16 for N = 4, so written-out
// values must follow that order.
template <class Matrix, class T, int N>
Components componentsOf(const math::algebra::SquareMatrix<Matrix, T, N>& m) {
    return Components(m.data(), m.data() + N * N);
}

MATCHER_P2(HasComponentsNear, expected, tolerance, "") {
    return std::ranges::equal(componentsOf(arg), expected,
                              [this](double a, double b) { return std::abs(a - b) <= tolerance; });
}

/// Matches a vector, quaternion, angle triple or matrix, of any precision, whose components are all
/// within `tolerance` of those of `expected`.
template <class Value>
auto IsNear(const Value& expected, double tolerance = 1e-6) {
    return HasComponentsNear(componentsOf(expected), tolerance);
}

/// The same, with the components written out. The last argument is always the tolerance.
inline auto IsNear(double x, double y, double tolerance) {
    return HasComponentsNear(Components{x, y}, tolerance);
}

inline auto IsNear(double x, double y, double z, double tolerance) {
    return HasComponentsNear(Components{x, y, z}, tolerance);
}

// Five doubles select this overload; with four, the last is the tolerance of a three-component
// value.
inline auto IsNear(double x, double y, double z, double w, double tolerance) {
    return HasComponentsNear(Components{x, y, z, w}, tolerance);
}

}  // namespace orvex::test
