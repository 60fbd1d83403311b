/*
 * Turns bare points into measured ones in a single pass, each with a direction and a running
 * distance.
 */
#include "geometry/line/TesselatedLine.h"

#include <stdexcept>

namespace orvex::geometry::line {

template <typename T>
void TesselatedLineT<T>::MakeTesselatedLine(TesselatedLineT* line, double startDistance,
                                            double distanceScale, T value,
                                            std::span<const math::algebra::Vector2T<T>> input) {
    auto& points = line->points;
    points.resize(input.size());
    if (input.size() < 2) {
        throw std::out_of_range("a line needs two points");
    }

    // Summed in double, so that the dashes of a long line do not drift.
    double distance = startDistance;
    for (std::size_t i = 1; i < input.size(); ++i) {
        auto direction = input[i] - input[i - 1];
        // normalize returns the old length while it makes direction a unit vector. From (0,0) to
        // (3,4), with a start of 10 and a scale of 2, the distance becomes 20.
        distance += direction.normalize() * distanceScale;
        points[i] = {input[i], direction, static_cast<T>(distance), 0, value};
    }
    // Comes last because it borrows the direction of point 1.
    points[0] = {input[0], points[1].direction, static_cast<T>(startDistance), 0, value};
}

template struct TesselatedLineT<float>;

}  // namespace orvex::geometry::line
