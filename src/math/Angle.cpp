/*
 * Reduces degrees and radians through one shared helper that works in double and narrows only its
 * result.
 */
#include "math/Angle.h"

#include <cmath>

#include "math/Scalar.h"

namespace orvex::panorama {
namespace {

constexpr double kDegreesPerTurn = 360;

float wrap(double angle, double turn) {
    if (!std::isfinite(angle)) {
        return 0;
    }
    // `fmod` keeps the sign of the angle, so -90 degrees leaves -90 and becomes 270 below, while
    // 450 leaves 90.
    const double rest = std::fmod(angle, turn);
    if (rest == 0) {
        return static_cast<float>(angle > 0 ? turn : 0);
    }
    return static_cast<float>(rest < 0 ? rest + turn : rest);
}

}  // namespace

float AbsDegree(float degrees) {
    return wrap(degrees, kDegreesPerTurn);
}

float AbsRadian(float radians) {
    return wrap(radians, math::TWO_PI);
}

float DiffRadian(float a, float b) {
    return std::abs(std::abs(a) - std::abs(b));
}

}  // namespace orvex::panorama
