#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace orvex::math {

/// Cuts the fraction off a number that came from outside. Unlike a cast it is defined for every
/// value: one out of range gives the nearest limit, and NaN gives 0.
template <std::integral T>
T truncateTo(double value) {
    using Limits = std::numeric_limits<T>;
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(Limits::min())) {
        return Limits::min();
    }
    return value >= static_cast<double>(Limits::max()) ? Limits::max() : static_cast<T>(value);
}

}  // namespace orvex::math
