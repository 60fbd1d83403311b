#pragma once

#include <orvex/maps/Types.h>

#include <string>
#include <vector>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::bridge {

/// The labels that come with a map's tiles.
class MapSystemLayerManagerProtocol : public ManagerProtocol {
public:
    static constexpr std::string_view kName = "MapSystemLayerManagerProtocol";

    virtual void showTileLabelLayers(const std::string& viewName) = 0;
    virtual void hideTileLabelLayers(const std::string& viewName) = 0;
    virtual void setLabelLayersClickable(bool clickable, const std::string& viewName) = 0;

    /// In ascending order.
    virtual std::vector<std::string> getSupportedLanguages(const std::string& viewName) = 0;

    /// A language that is not supported changes nothing.
    virtual void setLabelLanguage(const std::string& language, const std::string& viewName) = 0;
    virtual void setLabelScale(maps::PoiScaleType scale, const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
