/*
 * Turns parsed JSON into layer and configuration descriptions. View documents go through jsoncpp's
 * own conversions, which throw for a value that cannot be converted, while panorama layers go
 * through the three small helpers, which put an empty or zero value in place of a member of the
 * wrong type.
 */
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
    // A missing list iterates as empty, and of two styles with the same key the later wins.
    for (const Json::Value& style : layer["styles"]) {
        data.styles[style["key"].asString()] = uri::UpgradeToHttps(style["url"].asString());
    }
    // Taken before the type is rewritten below: a "zone" layer is drawn as "vector" but keeps the
    // content key "zone", by which MapConfigBase groups zone layers. A terrain layer of type
    // "raster" gets "terrain_raster".
    data.contentKey = data.terrain ? "terrain_" + data.type : data.type;
    if (data.type == kZoneKey || data.type == kDetailZoneKey) {
        data.type = "vector";
    }
    data.isLabel = data.type == "label";
    // Without this member the default colour of LayerData stays.
    if (const Json::Value& color = layer["emptyColor"]; !color.isNull()) {
        data.emptyColor = image::Color(common::StringUtils::ToHexaUInt(color.asString()));
    }
    return data;
}

namespace {

// A downloaded document may hold anything: a member of another type counts as absent.

std::string textOf(const Json::Value& object, const char* key) {
    const Json::Value& member = object[key];
    return member.isString() ? member.asString() : std::string();
}

int integerOf(const Json::Value& object, const char* key) {
    const Json::Value& member = object[key];
    // isInt() also accepts a whole real, so 5.0 gives 5, while 5.5, "5" or a number beyond the
    // range of int gives 0.
    return member.isInt() ? member.asInt() : 0;
}

bool flagOf(const Json::Value& object, const char* key) {
    const Json::Value& member = object[key];
    return member.isBool() && member.asBool();
}

}  // namespace

// Here "type" only tells labels apart; the passes come from "effect" and the content key from
// "layer". Styles, related layer and empty colour keep their defaults.
LayerData MakePanoramaLayerData(const Json::Value& layer) {
    return {.id = textOf(layer, "name"),
            .isLabel = textOf(layer, "type") == "label",
            .tile = uri::UriData::MakeUriData(textOf(layer, "tile")),
            .type = textOf(layer, "effect"),
            .contentKey = textOf(layer, "layer"),
            .minLevel = integerOf(layer, "min_level"),
            .maxLevel = integerOf(layer, "max_level"),
            .terrain = flagOf(layer, "terrain")};
}

ConfigData ConfigData::MakeConfigData(const Json::Value& config, std::size_t room,
                                      std::size_t* dropped) {
    ConfigData data{.name = config["name"].asString()};
    const Json::Value& layers = config["layers"];
    for (const Json::Value& layer : layers) {
        // Tested before the conversion, so a layer beyond the room is never converted and cannot
        // throw.
        if (data.layers.size() == room) {
            break;
        }
        data.layers.push_back(LayerData::MakeLayerData(layer));
    }
    // Added to, not assigned, so one counter can serve several configurations and must start at a
    // set value. With five layers and room for three, it grows by two.
    if (dropped) {
        // An array counts its elements, an object its members, and anything else none.
        *dropped += layers.size() - data.layers.size();
    }
    return data;
}

}  // namespace orvex::app::config
