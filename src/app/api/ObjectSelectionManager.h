#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "app/input/touch/GestureType.h"
#include "math/Fwd.h"
#include "physics/PhysicsFwd.h"

namespace orvex::app::api {

/// Once a frame, picks at the place of each gesture that has just been recognized. The picker tells
/// the layer that was hit, and the view's event dispatchers take it from there.
template <class Manager>
class SelectionManagerBase : public NamedApiManager<Manager> {
public:
    using NamedApiManager<Manager>::NamedApiManager;

    void onUpdate();

protected:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override { _update.reset(); }

    virtual bool _hasTargets(GestureType gesture) const = 0;

    /// Returns whether that settles this frame. The host hears of a hit inside the pick, and may
    /// release this manager there.
    virtual bool _pick(physics::IPicker& picker, GestureType gesture,
                       const math::Vector2d& point) = 0;

    /// The gestures that are examined, first to last.
    std::vector<GestureType> _gestureOrder;

private:
    base::event::Subscription _update;
    std::shared_ptr<input::touch::ITouchEventManager> _touches;
    std::shared_ptr<physics::IPicker> _picker;
};

/// For maps: tries a gesture's targets from the highest priority down, until one is hit. At first a
/// tap tries the labels and then the terrain, and a long tap the terrain.
class MapObjectSelectionManager final : public SelectionManagerBase<MapObjectSelectionManager> {
public:
    struct SelectionTarget {
        enum class Kind : std::int32_t { Terrain = 0, Label = 1, Layer = 2 };

        Kind kind = Kind::Terrain;
        std::string name;  ///< Of the layer. The terrain's is looked up at each pick.
        std::uint32_t priority = 0;
    };

    static constexpr std::string_view _Name = "map_selection_manager";
    using SelectionManagerBase::SelectionManagerBase;

    void addSelectionTarget(GestureType gesture, SelectionTarget target);
    void setGestureOrders(std::vector<GestureType> order) { _gestureOrder = std::move(order); }

    /// Drops the targets and the order, and not this manager's listeners.
    void clear() override;

private:
    void _doInitialize() override;
    void _doRelease() override;
    bool _hasTargets(GestureType gesture) const override { return _targets.contains(gesture); }
    bool _pick(physics::IPicker& picker, GestureType gesture, const math::Vector2d& point) override;

    /// Null if the target names none.
    const std::string* _findLayerId(const SelectionTarget& target) const;

    std::map<GestureType, std::vector<SelectionTarget>> _targets;
};

/// For panoramas: every gesture picks all of its layers at once.
class ObjectSelectionManager final : public SelectionManagerBase<ObjectSelectionManager> {
public:
    static constexpr std::string_view _Name = "map_object_selector";
    using SelectionManagerBase::SelectionManagerBase;

    void setGestureAndLayers(GestureType gesture, std::vector<std::string> layerIds);
    void setGestureOrder(std::vector<GestureType> order) { _gestureOrder = std::move(order); }

private:
    void _doRelease() override;
    bool _hasTargets(GestureType gesture) const override { return _layers.contains(gesture); }
    bool _pick(physics::IPicker& picker, GestureType gesture, const math::Vector2d& point) override;

    std::map<GestureType, std::vector<std::string>> _layers;
};

}  // namespace orvex::app::api
