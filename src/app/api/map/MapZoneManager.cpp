/*
 * Finds a zone group by its id and forwards detail choices and scales to those of its layers that
 * exist.
 */
#include "app/api/map/MapZoneManager.h"

#include "app/IAppEngine.h"
#include "scene/layer/IZoneLayer.h"

namespace orvex::app::api {

void MapZoneManager::setDetailZone(const std::string& group, const std::string& zoneId,
                                   const std::string& detailId) {
    const auto found = _groups.find(group);
    if (found == _groups.end()) {
        return;
    }
    const auto& [zoneLayer, detailZoneLayer] = found->second;
    if (zoneLayer) {
        zoneLayer->setLastestDetailId(zoneId, detailId);
    }
    if (detailZoneLayer) {
        detailZoneLayer->setDetailZoneId(zoneId, detailId);
    }
    // A frame is requested for every known group, even one that holds neither layer.
    _engine->needDrawing();
}

void MapZoneManager::setZoneBoundScale(const std::string& group, int level,
                                       const math::Vector2d& scale) {
    // Without a zone layer the scale is dropped, not kept for a later configuration.
    if (const auto found = _groups.find(group); found != _groups.end() && found->second.zoneLayer) {
        found->second.zoneLayer->setZoneScale(level, scale);
    }
}

}  // namespace orvex::app::api
