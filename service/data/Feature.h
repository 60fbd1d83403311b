#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/data/Geometry.h"

namespace orvex::service {

/// In drawing order. The value is also the feature's style id.
enum class Kind : std::uint16_t {
    Ground = 1,
    Land,
    Park,
    Water,
    Building,
    River,
    Trail,
    Rail,
    ServiceRoad,
    Street,
    MajorRoad,
    Highway,
    Poi,
    Place,
};

constexpr bool isArea(Kind kind) {
    return kind <= Kind::Building;
}

constexpr bool isPoint(Kind kind) {
    return kind >= Kind::Poi;
}

constexpr bool isLine(Kind kind) {
    return !isArea(kind) && !isPoint(kind);
}

/// The shallowest level at which the map shows such a feature.
constexpr int firstLevel(Kind kind) {
    switch (kind) {
        case Kind::Building:
        case Kind::Trail:
        case Kind::ServiceRoad:
            return 15;
        case Kind::Poi:
            return 14;
        case Kind::Street:
            return 13;
        case Kind::Rail:
            return 11;
        case Kind::MajorRoad:
        case Kind::River:
            return 9;
        default:
            return 0;
    }
}

/// What a POI is, which decides its icon. Any other "class" counts as the first.
inline constexpr std::array<std::string_view, 8> kPoiClasses{
    "other", "station", "hospital", "school", "museum", "park", "cafe", "shop"};

/// One polygon, line or point, in world coordinates.
struct Feature {
    Kind kind = Kind::Ground;
    /// Of an area: closed rings, the outer one first and counter-clockwise, the holes clockwise.
    /// Otherwise one path.
    std::vector<Path> paths;
    std::string name;
    std::string englishName;   ///< Empty where the name serves.
    double height = 0;         ///< Of a building, in metres.
    std::size_t poiClass = 0;  ///< An index into `kPoiClasses`.
};

}  // namespace orvex::service
