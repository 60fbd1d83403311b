/*
 * Binds PoiBase to the LOD label layer type and keeps it silent about repeated or unknown badge
 * ids.
 */
#include <orvex/maps/LodPoi.h>

#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::maps {

LodPoi::LodPoi(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view)
    : PoiBase(std::move(layerID), std::move(itemID), view,
              bridge::MapLabelManagerProtocol::kLodLabelLayer, BadgeWarnings::Silent) {}

LodPoi::~LodPoi() = default;

}  // namespace orvex::maps
