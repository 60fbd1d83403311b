/*
 * Turns the picks and zone changes that scene layers report into application events for the
 * listeners on each dispatcher. A pick arrives at `onPick`, which hands a non-empty hit list to
 * the subclass's `_dispatchHits`, and that copies the hits into one record. Zone events go through
 * `dispatchZone` instead. The subscriptions are members, and dropping them cuts a dispatcher off
 * from its layers.
 */
#include "app/event/AppEventDispatchers.h"

#include <cstdio>

#include "app/event/MapAppEvents.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "physics/chunk/IChunk.h"
#include "physics/pick/ICollisions.h"
#include "physics/pick/IPicker.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/layer/event/ZoneLayerEvent.h"
#include "scene/terrain/ITerrain.h"
#include "view/IRenderView.h"

namespace orvex::app::event {

namespace {

using base::event::Event;
using physics::ICollisions;
using physics::pick::Collision;
using scene::layer::event::ZoneLayerEvent;
using scene::layer::event::ZoneLayerEventType;

/// The ground plane is hit without a chunk; it has only the id that the hit itself carries.
const std::string& chunkIdOf(const Collision& hit) {
    return hit.chunk ? hit.chunk->getId() : hit.id;
}

// Returned by value, unlike the id, since a hit without a chunk has no stored name to refer to.
std::string chunkNameOf(const Collision& hit) {
    return hit.chunk ? hit.chunk->getName() : std::string();
}

template <class Record>
void dispatchSurfaceHits(AppEventDispatcher& dispatcher, const ICollisions& hits,
                         std::int32_t gesture) {
    Record record(&dispatcher, MapPickEventType::Clicked, gesture);
    record.setLayerName(hits.getLayer());
    record.setScreenPoint(hits.getScreenPoint());
    // Each hit adds one entry to every list, even an empty name, so that an index means the same
    // hit in all of them: if the second of three hits has no chunk, name 1 is empty and name 2
    // still belongs to the third.
    for (std::uint32_t i = 0; i < hits.getCollisionCount(); ++i) {
        const Collision& hit = *hits.getCollision(i);
        record.addId(chunkIdOf(hit));
        record.addName(chunkNameOf(hit));
        record.addImpactPosition(hit.point);
    }
    dispatcher.dispatch(record);
}

void dispatchZone(AppEventDispatcher& dispatcher, const Event& event, MapZoneEventType type,
                  const char* trace) {
    // An event of another type ends here, before the trace is printed.
    const auto* zone = dynamic_cast<const ZoneLayerEvent*>(&event);
    if (!zone) {
        return;
    }
    MapZoneAppEvent record(&dispatcher, type);
    record.layerId = zone->layerId;
    record.zoneId = zone->zoneId;
    record.detailId = zone->detailId;
    record.detailIds = zone->detailIds;
    std::puts(trace);
    dispatcher.dispatch(record);
}

}  // namespace

void PickEventDispatcher::clear() {
    _picked.reset();
    AppEventDispatcher::clear();
}

void PickEventDispatcher::onPick(const Event& pick,
                                 const std::shared_ptr<base::object::IObject>& result) {
    // The cast gives null for a null `result` too, so the one check below covers both.
    const auto* hits = dynamic_cast<const ICollisions*>(result.get());
    if (hits && hits->getCollisionCount() > 0) {
        _dispatchHits(*hits, pick.detail);
    }
}

void PickEventDispatcher::_listenTo(const std::shared_ptr<scene::ILayer>& layer) {
    if (layer) {
        _picked = layer->subscribe(physics::pick::PickEventType::Pick, this,
                                   &PickEventDispatcher::onPick);
    }
}

MapLabelEventDispatcher::MapLabelEventDispatcher(const view::IRenderView& view) {
    // The label manager's id is also the id under which the scene finds its layer.
    const auto& labels = view.getGeometryManager()->getLabelManager();
    _listenTo(view.getSceneManager()->getLayer(labels->getId()));
}

void MapLabelEventDispatcher::_dispatchHits(const ICollisions& hits, std::int32_t gesture) {
    MapLabelAppEvent record(this, MapPickEventType::Clicked, gesture);
    record.setScreenPoint(hits.getScreenPoint());
    for (std::uint32_t i = 0; i < hits.getCollisionCount(); ++i) {
        const Collision& hit = *hits.getCollision(i);
        record.addType(hit.policyName);
        record.addPixelOffset(hit.screenPoint);
        record.addName(chunkNameOf(hit));
        // Labels carry the hit's own id, not the chunk's as surfaces do, and the hit's name serves
        // as the group id.
        record.addId(hit.id);
        record.addGroupId(hit.name);
        record.addPosition(hit.point);
    }
    dispatch(record);
}

MapTerrainEventDispatcher::MapTerrainEventDispatcher(const view::IRenderView& view) {
    // Looked up once, so a terrain that comes later needs a new dispatcher. Without a terrain this
    // one subscribes to nothing.
    if (const auto& terrain = view.getSceneManager()->getTerrain()) {
        _listenTo(terrain->getTerrainLayer());
    }
}

void MapTerrainEventDispatcher::_dispatchHits(const ICollisions& hits, std::int32_t gesture) {
    dispatchSurfaceHits<MapTerrainAppEvent>(*this, hits, gesture);
}

void MapObjectEventDispatcher::_dispatchHits(const ICollisions& hits, std::int32_t gesture) {
    dispatchSurfaceHits<MapObjectAppEvent>(*this, hits, gesture);
}

void MapZoneEventDispatcher::setZoneLayerSet(const std::set<std::string>& layerIds) {
    // Dropped first, so that a layer in both sets is not heard twice: going from {a, b} to {b, c},
    // all present, drops four subscriptions and makes four.
    _zoneEvents.clear();
    for (const std::string& id : layerIds) {
        if (const auto& layer = _view.getSceneManager()->getLayer(id)) {
            _zoneEvents.push_back(layer->subscribe(ZoneLayerEventType::Changed, this,
                                                   &MapZoneEventDispatcher::onCreatingZone));
            _zoneEvents.push_back(layer->subscribe(ZoneLayerEventType::Removed, this,
                                                   &MapZoneEventDispatcher::onRemovingZone));
        }
    }
}

// A layer's `Changed` is passed on as `Created`.
void MapZoneEventDispatcher::onCreatingZone(const Event& event) {
    dispatchZone(*this, event, MapZoneEventType::Created, "MapZoneEventDispatcher::onCreatingZone");
}

void MapZoneEventDispatcher::onRemovingZone(const Event& event) {
    dispatchZone(*this, event, MapZoneEventType::Removed, "MapZoneEventDispatcher::onRemovingZone");
}

}  // namespace orvex::app::event
