#pragma once

#include <bit>
#include <cstdint>

namespace orvex::math {

inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 2 * PI;
inline constexpr double PI_OVER_2 = 1.5707963267948966;
inline constexpr double PI_OVER_4 = 0.7853981633974483;
inline constexpr double DegToRad = 0.017453292519943295;
inline constexpr double RadToDeg = 57.29577951308232;

/// The bit patterns of 1.0f and 255.0f.
inline constexpr std::uint32_t IEEE_1_0 = std::bit_cast<std::uint32_t>(1.0f);
inline constexpr std::uint32_t IEEE_255_0 = std::bit_cast<std::uint32_t>(255.0f);

/// The natural logarithm of 2.
inline constexpr double Log2 = 0.6931471805599453;

/// The absolute tolerance of every `==` between math values, and the longest "zero" length.
inline constexpr double EPSILON = 1e-7;

inline constexpr double Root_2 = 1.4142135623730951;
inline constexpr float Root_2f = 1.4142135f;
inline constexpr double Root_3 = 1.7320508075688772;
inline constexpr float Root_3f = 1.7320508f;
inline constexpr double Root_5 = 2.23606797749979;
inline constexpr float Root_5f = 2.236068f;

/// Whether `b` lies within `tolerance` of `a`, bounds included. Never true of a NaN; exact by
/// default for integers.
template <class T>
constexpr bool nearlyEqual(T a, T b, T tolerance = static_cast<T>(EPSILON)) {
    return a + tolerance >= b && b >= a - tolerance;
}

template <class T>
constexpr bool nearlyZero(T value) {
    return nearlyEqual(T{0}, value);
}

/// The smallest power of two not below `n`. It is 2 for 0, and stays at 2^31 beyond that.
constexpr std::uint32_t getPowerNumber(std::uint32_t n) {
    constexpr std::uint32_t largestPower = 1u << 31;
    if (n == 0) {
        return 2;
    }
    return n > largestPower ? largestPower : std::bit_ceil(n);
}

}  // namespace orvex::math
