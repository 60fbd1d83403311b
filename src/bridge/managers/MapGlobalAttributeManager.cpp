/*
 * Sets and reads the height scale of a view's buildings through the engine's attribute manager,
 * limiting what is set to between 0.01 and 1.
 */
#include "bridge/managers/MapGlobalAttributeManager.h"

#include <algorithm>

#include "app/api/map/MapGlobalAttributeManager.h"

namespace orvex::bridge {

namespace {

using Attributes = app::api::MapGlobalAttributeManager;

constexpr float kLowestBuildingScale = 0.01f;
constexpr float kFullBuildingScale = 1.0f;

}  // namespace

void MapGlobalAttributeManager::setBuildingScale(float scale, const std::string& viewName) {
    // Written so that NaN gives the lowest.
    const float limited =
        scale > kLowestBuildingScale ? std::min(scale, kFullBuildingScale) : kLowestBuildingScale;
    // Thus 0.5 passes unchanged, 3 becomes 1, and 0 or -2 becomes 0.01.
    _post<Attributes>(viewName, &Attributes::setMapHeightScale, limited);
}

float MapGlobalAttributeManager::getBuildingScale(const std::string& viewName) {
    return _query<Attributes>(viewName, &Attributes::getMapHeightScale);
}

}  // namespace orvex::bridge
