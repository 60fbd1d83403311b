/*
 * Empties the per-hit lists and the zone fields of map events; each override also calls its base,
 * so that the parallel lists stay equally long.
 */
#include "app/event/MapAppEvents.h"

namespace orvex::app::event {

void MapPickAppEvent::clear() {
    _ids.clear();
    _names.clear();
}

void MapLabelAppEvent::clear() {
    MapPickAppEvent::clear();
    _groupIds.clear();
    _positions.clear();
    _pixelOffsets.clear();
    _types.clear();
}

void MapSurfaceAppEvent::clear() {
    MapPickAppEvent::clear();
    _impactPositions.clear();
}

void MapZoneAppEvent::clear() {
    layerId.clear();
    zoneId.clear();
    detailId.clear();
    detailIds.clear();
}

}  // namespace orvex::app::event
