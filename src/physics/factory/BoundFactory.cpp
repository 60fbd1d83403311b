/*
 * Maps a bound type to a bound object, either shared or newly made.
 */
#include "physics/factory/BoundFactory.h"

#include "physics/bound/AxisAlignedBoundingBox.h"

namespace orvex::physics::factory {

std::shared_ptr<bound::IBoundingVolume> BoundFactory::CreateBoundingVolume(bound::BoundType type) {
    switch (type) {
        // A sphere is treated as the largest bound, so both types yield the same shared object and
        // not a fitted volume.
        case bound::BoundType::Largest:
        case bound::BoundType::Sphere:
            return bound::LargestBounds::GetLargestBound();
        case bound::BoundType::Smallest:
            return bound::SmallestBounds::GetSmallestBound();
        default:
            return std::make_shared<bound::AxisAlignedBoundingBox>();
    }
}

}  // namespace orvex::physics::factory
