#include "app/config/ConfigData.h"

#include <json/value.h>

#include "common/StringUtils.h"

namespace orvex::app::config {

LayerData LayerData::MakeLayerData(const Json::Value& layer) {
    LayerData data{.id = layer["id"].asString(),
                   .tile = uri::UriData::MakeUriData(layer["tile"].asString()),
                   .type = layer["type"].asString(),
                   .minLevel = layer["minLevel"].asInt(),
                   .maxLevel = layer["maxLevel"].asInt(),
                   .relatedLayer = layer["relatedLayer"].asString(),
                   .terrain = layer["terrain"].asBool()};
    for (const Json::Value& style : layer["styles"]) {
        data.styles[style["key"].asString()] = uri::UpgradeToHttps(style["url"].asString());
    }
    data.contentKey = data.terrain ? "terrain_" + data.type : data.type;
    if (data.type == kZoneKey || data.type == kDetailZoneKey) {
        data.type = "vector";
    }
    data.isLabel = data.type == "label";
    if (const Json::Value& color = layer["emptyColor"]; !color.isNull()) {
        data.emptyColor = image::Color(common::StringUtils::ToHexaUInt(color.asString()));
    }
    return data;
}

LayerData MakePanoramaLayerData(const Json::Value& layer) {
    return {.id = layer["name"].asString(),
            .isLabel = layer["type"].asString() == "label",
            .tile = uri::UriData::MakeUriData(layer["tile"].asString()),
            .type = layer["effect"].asString(),
            .contentKey = layer["layer"].asString(),
            .minLevel = layer["min_level"].asInt(),
            .maxLevel = layer["max_level"].asInt(),
            .terrain = layer["terrain"].asBool()};
}

ConfigData ConfigData::MakeConfigData(const Json::Value& config) {
    ConfigData data{.name = config["name"].asString()};
    for (const Json::Value& layer : config["layers"]) {
        data.layers.push_back(LayerData::MakeLayerData(layer));
    }
    return data;
}

}  // namespace orvex::app::config
