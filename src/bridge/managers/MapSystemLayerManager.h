#pragma once

#include "bridge/APIManager.h"
#include "public_api/values/protocols/MapSystemLayerManagerProtocol.h"

namespace orvex::bridge {

/// Drives the engine's manager of the same name.
/// Its namesake in the engine is `app::api::MapSystemLayerManager`
/// (`app/api/map/MapSystemLayerManager.h`).
class MapSystemLayerManager final : public APIManager, public MapSystemLayerManagerProtocol {
public:
    using APIManager::APIManager;

    void showTileLabelLayers(const std::string& viewName) override;
    void hideTileLabelLayers(const std::string& viewName) override;
    void setLabelLayersClickable(bool clickable, const std::string& viewName) override;
    std::vector<std::string> getSupportedLanguages(const std::string& viewName) override;
    void setLabelLanguage(const std::string& language, const std::string& viewName) override;
    void setLabelScale(maps::PoiScaleType scale, const std::string& viewName) override;
};

}  // namespace orvex::bridge
