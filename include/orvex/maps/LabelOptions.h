#pragma once

// What the application says of a label layer, or of a POI, before it exists. Values: where memory
// is too short, an `add…` or a copy throws `std::bad_alloc`, having changed nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <orvex/maps/LabelStyles.h>

namespace orvex::maps {

/// Whom a layer's labels compete with for room on the screen. A layer of a higher z-order places
/// its labels first.
enum class CompetitionType : std::int64_t {
    None = 0,   ///< They claim no room, and take no notice of other labels.
    All = 1,    ///< With every other label.
    Upper = 2,  ///< They give way to the layers placed before.
    UpperLower = 3,
    UpperSame = 4,
    Same = 5,  ///< Only with each other.
    SameLower = 6,
    Lower = 7,  ///< They push out the layers placed after.
};

enum class CompetitionUnit : std::int64_t {
    IconAndText = 0,  ///< A POI is shown whole, or not at all.
    IconFirst = 1,    ///< Icons are placed first, and may stay without their texts.
};

enum class OrderingType : std::int64_t {
    Rank = 0,                            ///< A higher rank is placed first.
    ShortestDistanceFromLeftBottom = 1,  ///< The nearer to the bottom left corner, the earlier.
};

struct LabelLayerOptions {
    std::string layerID;
    CompetitionType competitionType = CompetitionType::None;
    CompetitionUnit competitionUnit = CompetitionUnit::IconAndText;
    OrderingType orderType = OrderingType::Rank;
    std::int64_t zOrder = 0;
};

/// A layer of levels of detail: of many POIs, each level shows in each tile only the best ranked
/// that stand more than `radius` times the square root of 2 apart, measured on the screen at that
/// level in half-points (half a pixel on a screen of scale 1, one pixel on a screen of scale 2).
struct LodLabelLayerOptions {
    std::string layerID;
    CompetitionType competitionType = CompetitionType::None;
    CompetitionUnit competitionUnit = CompetitionUnit::IconAndText;
    OrderingType orderType = OrderingType::Rank;
    std::int64_t zOrder = 0;
    float radius = 20.0f;
};

/// How a POI turns with the map.
enum class PoiTransformType : std::int64_t {
    FollowCamera = 0,  ///< It turns and tilts with the map.
    Plain = 1,         ///< It stays upright on the screen.
    Upright = 2,       ///< It turns with the map, and flips rather than stand on its head.
    Decal = 3,         ///< It lies on the ground.
    UntransformedDecal = 4,
};

struct PoiOptions {
    std::string styleID;
    /// Its id in the layer; none has the layer make one.
    std::optional<std::string> itemID;
    std::int64_t rank = 0;  ///< A higher rank wins the competition for room.
    bool clickable = false;
    PoiTransformType transformType = PoiTransformType::FollowCamera;
    std::vector<PoiText> texts;  ///< Line `i` is drawn as the POI's line `i`.

    void addText(PoiText text) { texts.push_back(std::move(text)); }
};

/// What a text along a line is to be: its text, its line and the registered style that it takes.
struct WaveTextOptions {
    std::string styleID;
    /// Its id in the layer; none has the layer make one.
    std::optional<std::string> itemID;
    std::uint64_t rank = 0;  ///< A higher rank wins the competition for room.
    std::string text;
    /// In order; none, or fewer than two, draw nothing.
    std::optional<std::vector<MapPoint>> points;
};

}  // namespace orvex::maps
