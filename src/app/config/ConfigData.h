#pragma once

#include <json/forwards.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/config/uri/UriData.h"
#include "image/Color.h"

namespace orvex::app::config {

/// The content keys of the two halves of a zone group.
inline constexpr const char* kZoneKey = "zone";
inline constexpr const char* kDetailZoneKey = "detail-zone";

/// One layer, as a view document describes it.
struct LayerData {
    /// Throws `Json::LogicError` for a value of the wrong kind, as do the other two makers below.
    static LayerData MakeLayerData(const Json::Value& layer);

    std::string id;
    bool isLabel = false;
    uri::UriData tile;
    std::map<std::string, std::string> styles;  ///< The address of each style key's document.
    std::string type;                           ///< Names the passes that draw the layer.
    std::string contentKey;                     ///< Names the bundle's layer document.
    image::Color emptyColor{0xFFFFFF00u};       ///< Of tiles without content.
    std::int32_t minLevel = 0;
    std::int32_t maxLevel = 0;
    std::string relatedLayer;  ///< The zone layer that a detail layer follows.
    bool terrain = false;      ///< Whether the layer stands for the ground.
};

/// The same from a panorama's document, which has other keys.
LayerData MakePanoramaLayerData(const Json::Value& layer);

/// The base map, or one overlay.
struct ConfigData {
    /// Keeps the first `room` layers of the document's and drops the rest; `dropped`, if given,
    /// counts them.
    static ConfigData MakeConfigData(const Json::Value& config,
                                     std::size_t room = static_cast<std::size_t>(-1),
                                     std::size_t* dropped = nullptr);

    std::string name;
    std::vector<LayerData> layers;
};

}  // namespace orvex::app::config
