#pragma once

namespace orvex::geometry::label {

/// How the heights of labels are treated when they are projected.
struct HeightParam {
    double scale = 1.0;  ///< Of a label's height above the terrain.
    double lower = 0.0;
    double upper = 0.0;  ///< No label is lifted above this.
};

}  // namespace orvex::geometry::label
