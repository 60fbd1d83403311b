#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/event/IEventDispatcher.h"
#include "math/Fwd.h"
#include "physics/PhysicsFwd.h"

namespace orvex::physics::pick {

enum class PickEventType : std::uint32_t {
    /// Dispatched on the layer that was hit, with the `ICollisions` as its parameter and the
    /// pick's code as its detail.
    Pick = 0,
};

/// Finds what lies under a screen point, among what the given layers drew in the last frame.
/// Every pick returns the same hit list, overwritten. Frame thread only.
class IPicker : public base::event::IEventDispatcher {
public:
    /// Whether a hit is announced on its layer. On by default.
    virtual void setFireEvent(bool fire) = 0;

    /// Whether hits on different layers are compared by distance. On by default.
    virtual void setComareLayer(bool compare) = 0;

    virtual const std::shared_ptr<ICollisions>& pickScreenPoint(const math::Vector2d& point,
                                                                const std::string& layerId,
                                                                std::int32_t code) = 0;
    virtual const std::shared_ptr<ICollisions>& pickScreenPoint(
        const math::Vector2d& point, const std::vector<std::string>& layerIds,
        std::int32_t code) = 0;

    /// The ray of the last `pickScreenPoint`.
    virtual const math::Rayd& getRay() const = 0;

    virtual const std::shared_ptr<ICollisions>& pickRay(const math::Rayd& ray,
                                                        const std::string& layerId,
                                                        std::int32_t code) = 0;
    virtual const std::shared_ptr<ICollisions>& pickRay(const math::Rayd& ray,
                                                        const std::vector<std::string>& layerIds,
                                                        std::int32_t code) = 0;
};

}  // namespace orvex::physics::pick
