#pragma once

#include <array>

namespace orvex::math::algebra {

/// The three rotations that an angle triple stands for, as they are multiplied from left to right.
/// Yaw turns about y, pitch about x and roll about z.
enum class AxisOrder {
    YawPitchRoll,
    PitchYawRoll,
    PitchRollYaw,
    YawRollPitch,
    RollPitchYaw,
    RollYawPitch,
};

/// The indices of an order's three axes.
constexpr std::array<int, 3> axesOf(AxisOrder order) {
    constexpr int x = 0;
    constexpr int y = 1;
    constexpr int z = 2;
    switch (order) {
        case AxisOrder::YawPitchRoll:
            break;
        case AxisOrder::PitchYawRoll:
            return {x, y, z};
        case AxisOrder::PitchRollYaw:
            return {x, z, y};
        case AxisOrder::YawRollPitch:
            return {y, z, x};
        case AxisOrder::RollPitchYaw:
            return {z, x, y};
        case AxisOrder::RollYawPitch:
            return {z, y, x};
    }
    return {y, x, z};
}

}  // namespace orvex::math::algebra
