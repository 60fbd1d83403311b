#pragma once

#include <limits>
#include <type_traits>

#include "math/algebra/Vector2.h"

namespace orvex::base::toolkit {

/// A width and a height. The arithmetic of the unsigned kind wraps.
template <class T>
struct SizeT {
    constexpr SizeT() = default;

    /// Takes any numbers. An unsigned size keeps an integer's bits and truncates a real.
    template <class W, class H>
    requires std::is_arithmetic_v<W> && std::is_arithmetic_v<H>
    constexpr SizeT(W width, H height) : width(_toSide(width)), height(_toSide(height)) {}

    constexpr bool operator==(const SizeT&) const = default;

    constexpr SizeT operator+(const SizeT& other) const {
        return {width + other.width, height + other.height};
    }
    constexpr SizeT operator-(const SizeT& other) const {
        return {width - other.width, height - other.height};
    }
    constexpr SizeT& operator+=(const SizeT& other) { return *this = *this + other; }
    constexpr SizeT& operator-=(const SizeT& other) { return *this = *this - other; }

    static const SizeT _Zero, _Largest, _Smallest;
    static constexpr const SizeT& Zero() { return _Zero; }
    static constexpr const SizeT& Largest() { return _Largest; }
    static constexpr const SizeT& Smallest() { return _Smallest; }

    T width = 0;
    T height = 0;

private:
    /// A real that an unsigned side cannot hold saturates, where a plain cast would be undefined.
    template <class Number>
    static constexpr T _toSide(Number value) {
        if constexpr (std::is_unsigned_v<T> && std::is_floating_point_v<Number>) {
            constexpr T kLargest = std::numeric_limits<T>::max();
            if (value >= static_cast<Number>(kLargest)) {
                return kLargest;
            }
            return value > 0 ? static_cast<T>(value) : 0;
        } else {
            return static_cast<T>(value);
        }
    }
};

template <class T>
constexpr SizeT<T> SizeT<T>::_Zero{};
template <class T>
constexpr SizeT<T> SizeT<T>::_Largest{std::numeric_limits<T>::max(), std::numeric_limits<T>::max()};
template <class T>
constexpr SizeT<T> SizeT<T>::_Smallest{std::numeric_limits<T>::lowest(),
                                       std::numeric_limits<T>::lowest()};

using SizeU = SizeT<unsigned int>;
using SizeF = SizeT<float>;

template <class T>
math::algebra::Vector2T<double, double> ToVector2(const SizeT<T>& size) {
    return {static_cast<double>(size.width), static_cast<double>(size.height)};
}

template <class T>
math::algebra::Vector2T<float, float> ToVector2f(const SizeT<T>& size) {
    return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

}  // namespace orvex::base::toolkit
