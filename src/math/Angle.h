#pragma once

namespace orvex::panorama {

/// Wraps degrees into [0, 360]. A whole number of positive turns gives 360; a value that is not
/// finite gives 0.
float AbsDegree(float degrees);

/// Wraps radians into [0, 2 pi]. A value that is not finite gives 0.
float AbsRadian(float radians);

/// How much the magnitudes of two angles differ.
float DiffRadian(float a, float b);

}  // namespace orvex::panorama
