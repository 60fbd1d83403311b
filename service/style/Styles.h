#pragma once

#include <json/value.h>

#include "service/data/Feature.h"
#include "service/style/Canvas.h"

/// How the map looks: the style document of each layer.
namespace orvex::service {

/// The names that tie a tile's chunks to the categories of its style.
namespace category {
inline constexpr const char* kLand = "land";
inline constexpr const char* kNature = "nature";
inline constexpr const char* kCasing = "road_casing";
inline constexpr const char* kRoad = "road";
inline constexpr const char* kMainRoad = "main_road";
inline constexpr const char* kRoadName = "road_name";
inline constexpr const char* kFootprint = "building_footprint";
inline constexpr const char* kBuilding = "building_body";
inline constexpr const char* kTransit = "transit_line";
inline constexpr const char* kPlace = "place";
inline constexpr const char* kPoi = "poi";
}  // namespace category

enum class Theme { Day, Night };

Colour colourOf(Kind kind, Theme theme);

/// Of a line without its casing. Sizes in a style are pixels of a screen of scale 2.
double widthOf(Kind kind, int level);

/// RRGGBBAA.
std::string toHex(Colour colour);

Json::Value makeBaseStyle(Theme theme);
Json::Value makeFootprintStyle(Theme theme);
Json::Value makeBuildingStyle(Theme theme);
Json::Value makeTransitStyle(Theme theme);
Json::Value makeRasterStyle(Theme theme);
Json::Value makeLabelStyle(Theme theme, double scale);

}  // namespace orvex::service
