/*
 * Eases a value by turning the elapsed share `t / d` into a weight and adding that much of the
 * change `c` to `b`. The power curves rest on three private helpers, of which `_easeOut` and
 * `_easeInOut` mirror `_easeIn`. The functions hold no state and share one signature, so a caller
 * can choose among them through a plain function pointer.
 */
#pragma once

#include <cmath>

#include "math/Scalar.h"

namespace orvex::math::interpolation {

/// The easing curves over scalars, vectors or angle triples. Each gives the value at time `t` of a
/// change `c` that begins at `b` and lasts `d` (not 0). None clamps the time.
template <class T, class V = T>
class InterpolationT {
public:
    static V Linear(T t, const V& b, const V& c, T d) { return b + c * t / d; }
    static V QuadraticIn(T t, const V& b, const V& c, T d) { return b + c * _easeIn<2>(t / d); }
    static V QuadraticOut(T t, const V& b, const V& c, T d) { return b + c * _easeOut<2>(t / d); }
    static V QuadraticInOut(T t, const V& b, const V& c, T d) {
        return b + c * _easeInOut<2>(t / d);
    }
    static V CubicIn(T t, const V& b, const V& c, T d) { return b + c * _easeIn<3>(t / d); }
    static V CubicOut(T t, const V& b, const V& c, T d) { return b + c * _easeOut<3>(t / d); }
    static V CubicInOut(T t, const V& b, const V& c, T d) { return b + c * _easeInOut<3>(t / d); }
    static V QuarticIn(T t, const V& b, const V& c, T d) { return b + c * _easeIn<4>(t / d); }
    static V QuarticOut(T t, const V& b, const V& c, T d) { return b + c * _easeOut<4>(t / d); }
    static V QuarticInOut(T t, const V& b, const V& c, T d) { return b + c * _easeInOut<4>(t / d); }
    static V QuinticIn(T t, const V& b, const V& c, T d) { return b + c * _easeIn<5>(t / d); }
    static V QuinticOut(T t, const V& b, const V& c, T d) { return b + c * _easeOut<5>(t / d); }
    static V QuinticInOut(T t, const V& b, const V& c, T d) { return b + c * _easeInOut<5>(t / d); }
    static V SignIn(T t, const V& b, const V& c, T d) {
        // The cast brings the weight back to T, whatever type the cosine was worked out in, before
        // it scales `c`.
        return b + c * static_cast<T>(1 - std::cos(t / d * PI_OVER_2));
    }
    static V SignOut(T t, const V& b, const V& c, T d) {
        return b + c * static_cast<T>(std::sin(t / d * PI_OVER_2));
    }
    static V SignInOut(T t, const V& b, const V& c, T d) {
        return b + c * static_cast<T>((1 - std::cos(PI * t / d)) / 2);
    }

private:
    // Raises `progress` to `Power` by compile-time recursion that ends at 1, so `Power` must be at
    // least 1.
    template <int Power>
    static constexpr T _easeIn(T progress) {
        if constexpr (Power == 1) {
            return progress;
        } else {
            return _easeIn<Power - 1>(progress) * progress;
        }
    }

    // The ease-in run backwards: for `Power` 2, progress 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
    template <int Power>
    static constexpr T _easeOut(T progress) {
        return 1 - _easeIn<Power>(1 - progress);
    }

    // Joins a half-size ease-in and its mirror image at the middle. For `Power` 2, progress 0.25
    // gives 0.5 * 0.5 / 2 = 0.125, and 0.75 gives 1 - 0.125 = 0.875.
    template <int Power>
    static constexpr T _easeInOut(T progress) {
        const T halves = 2 * progress;
        return halves < 1 ? _easeIn<Power>(halves) / 2 : 1 - _easeIn<Power>(2 - halves) / 2;
    }
};

}  // namespace orvex::math::interpolation
