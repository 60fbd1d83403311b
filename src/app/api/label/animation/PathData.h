#pragma once

#include <cstdint>
#include <vector>

#include "math/algebra/Vector3.h"

namespace orvex::app::api::label::animation {

/// A path for a label to travel.
struct PathData {
    /// Map positions; only x and y shape the path.
    std::vector<math::Vector3d> points;
    std::uint32_t duration = 1000;   ///< Milliseconds for the whole path.
    float cornerRadius = 4.0f;       ///< Of the rounded joins between straight links.
    float jumpThreshold = 200.0f;    ///< A two-point path longer than this is not travelled.
    float baseRadian = 0.0f;         ///< The heading of a path that is a single place.
    float positionThreshold = 1.0f;  ///< A point this close to the one before is dropped.
};

}  // namespace orvex::app::api::label::animation
