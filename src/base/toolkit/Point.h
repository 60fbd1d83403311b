#pragma once

#include <limits>

#include "math/algebra/Vector2.h"

namespace orvex::base::toolkit {

/// A position on the screen or in a bitmap.
template <class T>
struct PointT {
    constexpr PointT() = default;
    constexpr PointT(T x, T y) : x(x), y(y) {}

    constexpr bool operator==(const PointT&) const = default;

    constexpr PointT operator+(const PointT& other) const { return {x + other.x, y + other.y}; }
    constexpr PointT operator-(const PointT& other) const { return {x - other.x, y - other.y}; }
    constexpr PointT& operator+=(const PointT& other) { return *this = *this + other; }
    constexpr PointT& operator-=(const PointT& other) { return *this = *this - other; }

    /// A scalar moves both coordinates.
    constexpr PointT operator+(T offset) const { return {x + offset, y + offset}; }
    constexpr PointT operator-(T offset) const { return {x - offset, y - offset}; }
    constexpr PointT& operator+=(T offset) { return *this = *this + offset; }
    constexpr PointT& operator-=(T offset) { return *this = *this - offset; }

    static const PointT _Zero, _Largest, _Smallest;
    static constexpr const PointT& Zero() { return _Zero; }
    static constexpr const PointT& Largest() { return _Largest; }
    static constexpr const PointT& Smallest() { return _Smallest; }

    T x = 0;
    T y = 0;
};

template <class T>
constexpr PointT<T> PointT<T>::_Zero{};
template <class T>
constexpr PointT<T> PointT<T>::_Largest{std::numeric_limits<T>::max(),
                                        std::numeric_limits<T>::max()};
template <class T>
constexpr PointT<T> PointT<T>::_Smallest{std::numeric_limits<T>::lowest(),
                                         std::numeric_limits<T>::lowest()};

using PointI = PointT<int>;
using PointF = PointT<float>;

template <class T>
math::algebra::Vector2T<double, double> ToVector2(const PointT<T>& point) {
    return {static_cast<double>(point.x), static_cast<double>(point.y)};
}

template <class T>
math::algebra::Vector2T<float, float> ToVector2f(const PointT<T>& point) {
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

}  // namespace orvex::base::toolkit
