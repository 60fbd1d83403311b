#pragma once

// Declarations of the math types, and the short names by which the engine knows them. The last
// letter of a short name is the component type: d(ouble), f(loat), s(hort) or c(har).
//
// In every template, T is the type that is stored and F the type of fractional results.

#include <type_traits>

namespace orvex::math {

/// The real type in which fractional results over components of type T are formed.
template <class T>
using RealFor = std::conditional_t<std::is_integral_v<T>, float, T>;

namespace algebra {
template <class T, class F = RealFor<T>>
struct Vector2T;
template <class T, class F = RealFor<T>>
struct Vector3T;
template <class T, class F = RealFor<T>>
struct Vector4T;
template <class T, class F = T>
class Matrix3T;
template <class T, class F = T>
class Matrix4T;
template <class T, class F = T>
struct QuaternionT;
template <class T, class F = T>
struct EulerAngleT;
}  // namespace algebra

namespace primitive {
template <class T, class F = T>
struct AxisAlignedBoxT;
template <class T, class F = T>
struct AxisAlignedBox2T;
template <class T, class F = T>
struct OrientedBoxT;
template <class T, class F = T>
struct PlaneT;
template <class T, class F = T>
struct FrustumT;
template <class T, class F = T>
struct TriangleT;
template <class T, class F = T>
struct RectangleT;
template <class T, class F = T>
struct EllipseT;
template <class T, class Point = algebra::Vector2T<T>>
struct CircleT;

/// A sphere is a circle whose centre has three coordinates.
template <class T, class F = T>
using SphereT = CircleT<T, algebra::Vector3T<T, F>>;
}  // namespace primitive

namespace intersection {
template <class T, class F = T>
struct RayT;
template <class T, class F = T>
class IntersectionT;
}  // namespace intersection

using Vector2d = algebra::Vector2T<double>;
using Vector2f = algebra::Vector2T<float>;
using Vector2s = algebra::Vector2T<short>;
using Vector2c = algebra::Vector2T<char>;
using Vector3d = algebra::Vector3T<double>;
using Vector3f = algebra::Vector3T<float>;
using Vector3s = algebra::Vector3T<short>;
using Vector3c = algebra::Vector3T<char>;
using Vector4d = algebra::Vector4T<double>;
using Vector4f = algebra::Vector4T<float>;
using Vector4s = algebra::Vector4T<short>;
using Vector4c = algebra::Vector4T<char>;
using Matrix3d = algebra::Matrix3T<double>;
using Matrix3f = algebra::Matrix3T<float>;
using Matrix4d = algebra::Matrix4T<double>;
using Matrix4f = algebra::Matrix4T<float>;
using Quaterniond = algebra::QuaternionT<double>;
using Quaternionf = algebra::QuaternionT<float>;
using EulerAngled = algebra::EulerAngleT<double>;
using EulerAnglef = algebra::EulerAngleT<float>;

using Box2d = primitive::AxisAlignedBox2T<double>;
using Box2f = primitive::AxisAlignedBox2T<float>;
using Box3d = primitive::AxisAlignedBoxT<double>;
using Box3f = primitive::AxisAlignedBoxT<float>;
using OrientedBoxd = primitive::OrientedBoxT<double>;
using Planed = primitive::PlaneT<double>;
using Frustumd = primitive::FrustumT<double>;
using Sphered = primitive::SphereT<double>;
using Rayd = intersection::RayT<double>;
using Intersectiond = intersection::IntersectionT<double>;
using Intersectionf = intersection::IntersectionT<float>;

}  // namespace orvex::math
