/*
 * Supplies the limits of the unbounded volume, the shared fixed volumes and the scan that turns
 * raw vertex bytes into an extent.
 */
#include "physics/bound/BoundingVolumeBase.h"

#include <limits>

#include "base/container/ByteArray.h"
#include "math/algebra/Vector3.h"

namespace orvex::physics::bound {

const math::Vector3d& BoundingVolumeBase::getMax() const {
    return math::Vector3d::Largest();
}

const math::Vector3d& BoundingVolumeBase::getMin() const {
    return math::Vector3d::Smallest();
}

const math::Vector3d& BoundingVolumeBase::getCenter() const {
    return math::Vector3d::Zero();
}

void BoundingVolumeBase::_fitToPositions(base::container::ByteArray& vertices) {
    constexpr std::uint32_t kPositionSize = 3 * sizeof(float);
    constexpr double kLimit = std::numeric_limits<float>::max();

    // Starts inverted, so the first position sets both corners. Without any position, the inverted
    // corners reach `fromExtremes` as they are.
    math::Vector3d min(kLimit, kLimit, kLimit);
    math::Vector3d max = -min;
    vertices.setPosition(0);
    // An incomplete position at the end is left out: 30 bytes give two positions and 6 unread
    // bytes.
    while (vertices.getAvailLength() >= kPositionSize) {
        // Braces make the three reads run from left to right; as arguments in parentheses they
        // could run in any order and mix up the axes.
        const math::Vector3d position{vertices.readFloat32(), vertices.readFloat32(),
                                      vertices.readFloat32()};
        min.floor(position);
        max.ceil(position);
    }
    fromExtremes(min, max);
}

const std::shared_ptr<IBoundingVolume>& LargestBounds::GetLargestBound() {
    static const std::shared_ptr<IBoundingVolume> instance = std::make_shared<LargestBounds>();
    return instance;
}

const std::shared_ptr<IBoundingVolume>& SmallestBounds::GetSmallestBound() {
    static const std::shared_ptr<IBoundingVolume> instance = std::make_shared<SmallestBounds>();
    return instance;
}

}  // namespace orvex::physics::bound
