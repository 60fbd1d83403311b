#pragma once

#include <vector>

#include "service/data/Feature.h"

namespace orvex::service {

/// Where a map view starts, and so where the sample town stands.
inline constexpr LonLat kTownCentre{126.9783, 37.5667};

/// An invented town of some four kilometres across, the same on every call and every machine.
std::vector<Feature> makeSampleTown();

}  // namespace orvex::service
