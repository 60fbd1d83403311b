#pragma once

#include "base/object/IObject.h"
#include "physics/pick/Collision.h"

namespace orvex::physics::pick {

/// The result of a pick: a fixed number of reusable records, of which the first few are hits.
class ICollisions : public base::object::IObject {
public:
    /// Whether both have hit the same things on the same layer. Two misses are not equal.
    virtual bool compare(const std::shared_ptr<ICollisions>& other) const = 0;
    virtual void setLayer(const std::string& layerId) = 0;
    virtual void reset() = 0;

    /// Throws `std::out_of_range` at or beyond the capacity.
    virtual const std::shared_ptr<Collision>& getCollision(std::uint32_t index) const = 0;
    virtual std::uint32_t getCollisionCount() const = 0;

    /// Throws `std::logic_error` above the capacity.
    virtual void setCollisionCount(std::uint32_t count) = 0;
    virtual const math::Vector2d& getScreenPoint() const = 0;
    virtual void setScreenPoint(const math::Vector2d& point) = 0;

    /// The id of the layer that was hit; empty after a miss.
    virtual const std::string& getLayer() const = 0;

    /// Keeps a result beyond the next pick. The fields that only labels fill are not copied.
    virtual void copyFrom(const std::shared_ptr<ICollisions>& other) = 0;
};

}  // namespace orvex::physics::pick
