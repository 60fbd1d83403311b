#pragma once

// The dispatchers behind the categories of a view's application event manager, which owns them.
// Frame thread only.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AppFwd.h"
#include "base/event/EventDispatcherBase.h"
#include "physics/PhysicsFwd.h"
#include "scene/SceneFwd.h"

namespace orvex::app::event {

using AppEventDispatcher = base::event::EventDispatcherBase<base::event::IEventDispatcher>;

/// These four only pass on the records that others dispatch through them.
class CameraEventDispatcher final : public AppEventDispatcher {};
class GuiEventDispatcher final : public AppEventDispatcher {};
class ShapeEventDispatcher final : public AppEventDispatcher {};
class PanoramaEventDispatcher final : public AppEventDispatcher {};

/// Turns each pick on a layer into one event that lists all of its hits.
class PickEventDispatcher : public AppEventDispatcher {
public:
    /// Also stops listening to the layer.
    void clear() override;

    /// Ignores a `result` that is not a hit list, or an empty one.
    void onPick(const base::event::Event& pick,
                const std::shared_ptr<base::object::IObject>& result);

protected:
    /// `layer` may be null.
    void _listenTo(const std::shared_ptr<scene::ILayer>& layer);

    /// `gesture` is the number of the `GestureType` that caused the pick.
    virtual void _dispatchHits(const physics::ICollisions& hits, std::int32_t gesture) = 0;

private:
    base::event::Subscription _picked;
};

/// Reports picks on the view's label layer.
class MapLabelEventDispatcher final : public PickEventDispatcher {
public:
    explicit MapLabelEventDispatcher(const view::IRenderView& view);

private:
    void _dispatchHits(const physics::ICollisions& hits, std::int32_t gesture) override;
};

/// Reports picks on the layer that is the terrain's at the time of construction.
class MapTerrainEventDispatcher final : public PickEventDispatcher {
public:
    explicit MapTerrainEventDispatcher(const view::IRenderView& view);

private:
    void _dispatchHits(const physics::ICollisions& hits, std::int32_t gesture) override;
};

/// Listens to no layer: it reports only what is handed to `onPick`.
class MapObjectEventDispatcher final : public PickEventDispatcher {
private:
    void _dispatchHits(const physics::ICollisions& hits, std::int32_t gesture) override;
};

/// Reports the zones that come into view on some zone layers, and those that leave it.
class MapZoneEventDispatcher final : public AppEventDispatcher {
public:
    explicit MapZoneEventDispatcher(const view::IRenderView& view) : _view(view) {}

    /// Listens to these layers in place of the earlier ones. Ids that the scene lacks are skipped.
    void setZoneLayerSet(const std::set<std::string>& layerIds);

    void onCreatingZone(const base::event::Event& event);
    void onRemovingZone(const base::event::Event& event);

private:
    const view::IRenderView& _view;
    std::vector<base::event::Subscription> _zoneEvents;
};

}  // namespace orvex::app::event
