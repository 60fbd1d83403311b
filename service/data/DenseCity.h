#pragma once

#include <vector>

#include "service/data/Feature.h"

namespace orvex::service {

/// A downtown as dense as the densest real ones, around the sample town's centre, for measuring
/// what honest data needs: blocks of 60 m, each with 16 buildings and a point of interest, every
/// street named, in segments of four to eight blocks, with names of 20 to 40 letters in Latin,
/// Cyrillic, Hangul and Arabic letters. It spans `blocks` blocks a side; the same on every call and
/// every machine.
std::vector<Feature> makeDenseCity(int blocks = 30);

}  // namespace orvex::service
