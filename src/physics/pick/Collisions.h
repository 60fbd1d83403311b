/*
 * Declares the reusable store for the hits of one pick, together with the layer and screen point
 * they belong to. Writing a result takes two steps: fill records obtained from `getCollision`,
 * then state their number with `setCollisionCount`. Until the second step, `compare` and
 * `copyFrom` do not see the new hits.
 */
#pragma once

#include <vector>

#include "base/object/ObjectBase.h"
#include "physics/pick/ICollisions.h"

namespace orvex::physics::pick {

class Collisions final : public base::object::ObjectBase<ICollisions> {
public:
    explicit Collisions(std::uint32_t capacity);

    bool compare(const std::shared_ptr<ICollisions>& other) const override;
    void setLayer(const std::string& layerId) override { _layer = layerId; }
    void reset() override;
    const std::shared_ptr<Collision>& getCollision(std::uint32_t index) const override;
    std::uint32_t getCollisionCount() const override { return _count; }
    void setCollisionCount(std::uint32_t count) override;
    const math::Vector2d& getScreenPoint() const override { return _screenPoint; }
    void setScreenPoint(const math::Vector2d& point) override { _screenPoint = point; }
    const std::string& getLayer() const override { return _layer; }
    void copyFrom(const std::shared_ptr<ICollisions>& other) override;

private:
    // Never more than the size of `_hits`; records from this index on may hold leftovers.
    std::uint32_t _count = 0;
    math::Vector2d _screenPoint;
    // Its size is the capacity, fixed at construction.
    std::vector<std::shared_ptr<Collision>> _hits;
    std::string _layer;
};

}  // namespace orvex::physics::pick
