#pragma once

#include "physics/bound/IBoundingVolume.h"

namespace orvex::physics::factory {

struct BoundFactory {
    /// A new, empty box; or, for the largest and smallest kinds, the one shared instance.
    static std::shared_ptr<bound::IBoundingVolume> CreateBoundingVolume(bound::BoundType type);
};

}  // namespace orvex::physics::factory
