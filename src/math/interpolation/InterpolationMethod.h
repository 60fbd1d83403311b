#pragma once

namespace orvex::math::interpolation {

/// The easing curves. "In" starts from rest, "Out" comes to rest; the `Sign` curves are sine waves.
/// Hosts pass these by number.
enum class InterpolationMethod {
    Linear = 0,
    QuadraticIn = 1,
    QuadraticOut = 2,
    QuadraticInOut = 3,
    CubicIn = 4,
    CubicOut = 5,
    CubicInOut = 6,
    QuarticIn = 7,
    QuarticOut = 8,
    QuarticInOut = 9,
    QuinticIn = 10,
    QuinticOut = 11,
    QuinticInOut = 12,
    SignIn = 13,
    SignOut = 14,
    SignInOut = 15,
};

}  // namespace orvex::math::interpolation
