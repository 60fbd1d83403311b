#pragma once

#include <span>

#include "base/event/EventDispatcherBase.h"
#include "math/intersection/Ray.h"
#include "physics/pick/ICollisions.h"
#include "physics/pick/IPicker.h"
#include "scene/SceneFwd.h"

namespace orvex::physics::pick {

/// Everything about a pick except when to stop looking at further layers.
class PickerBase : public base::event::EventDispatcherBase<IPicker> {
public:
    void setFireEvent(bool fire) override { _fireEvent = fire; }
    void setComareLayer(bool compare) override { _compareLayers = compare; }
    const std::shared_ptr<ICollisions>& pickScreenPoint(const math::Vector2d& point,
                                                        const std::string& layerId,
                                                        std::int32_t code) override;
    const std::shared_ptr<ICollisions>& pickScreenPoint(const math::Vector2d& point,
                                                        const std::vector<std::string>& layerIds,
                                                        std::int32_t code) override;
    const math::Rayd& getRay() const override { return _ray; }
    const std::shared_ptr<ICollisions>& pickRay(const math::Rayd& ray, const std::string& layerId,
                                                std::int32_t code) override;
    const std::shared_ptr<ICollisions>& pickRay(const math::Rayd& ray,
                                                const std::vector<std::string>& layerIds,
                                                std::int32_t code) override;

protected:
    PickerBase(const IPickView& view, std::uint32_t capacity);

    virtual void _doPickRay(const math::Rayd& ray, std::span<const std::string> layerIds) = 0;

    /// Tests what was collected under `layerId`, and keeps a hit that is the nearest so far.
    /// Returns whether anything on the layer was hit; never on one that is not collisionable.
    bool _pickLayer(const math::Rayd& ray, const std::string& layerId);

    bool _compareLayers = true;

private:
    const std::shared_ptr<ICollisions>& _pick(const math::Rayd& ray,
                                              std::span<const std::string> layerIds,
                                              std::int32_t code);
    bool _isPickable(const std::string& layerId) const;
    void _fireEvents(std::int32_t code);
    void _updateRay(const math::Vector2d& point);

    const IPickView& _view;
    bool _fireEvent = true;
    std::shared_ptr<ICollisions> _collisions;
    math::Rayd _ray;
    double _nearestDistance = 0.0;
};

/// Reports the nearest hit over all layers; without layer comparison, that of the first layer hit.
class NearestPicker final : public PickerBase {
public:
    explicit NearestPicker(const IPickView& view) : PickerBase(view, 1) {}

private:
    void _doPickRay(const math::Rayd& ray, std::span<const std::string> layerIds) override;
};

/// Reports the nearest hit of the first layer that has any.
class NearestAndLayerOrderPicker final : public PickerBase {
public:
    explicit NearestAndLayerOrderPicker(const IPickView& view) : PickerBase(view, 1) {}

private:
    void _doPickRay(const math::Rayd& ray, std::span<const std::string> layerIds) override;
};

}  // namespace orvex::physics::pick
