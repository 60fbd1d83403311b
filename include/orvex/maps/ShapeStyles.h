#pragma once

// How the host's polygons and polylines look, level by level. Plain values: a style set is
// registered once, through `ShapeManager` or `DimScreen`, and shapes name it by its id. Where
// memory is too short, an `addStyle` or a copy throws `std::bad_alloc`, having changed nothing.
//
// Widths are in half-points: half a pixel on a screen of scale 1, one pixel on a screen of scale 2,
// so a `bodyWidth` of 12 is 6 pixels wide on a screen of scale 1 and 12 on a screen of scale 2.

#include <orvex/maps/Types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvex::maps {

/// The look of a polygon from `level` up to the next entry's level.
struct PerLevelPolygonStyle {
    Color color;
    /// The outline's width, in half-points. It is centred on the polygon's edges, a hole's among
    /// them, so half of it lies over the fill.
    std::uint64_t strokeWidth = 0;
    Color strokeColor = Color::Clear();
    std::int64_t level = 0;
};

/// Entries in increasing `level` order. Below the first entry's level the polygon is not seen.
struct PolygonStyle {
    std::vector<PerLevelPolygonStyle> styles;
};

/// A polygon with `styleIndex` i is drawn with `styles[i]`.
struct PolygonStyleSet {
    std::string styleSetID;
    std::vector<PolygonStyle> styles;

    void addStyle(PolygonStyle style) { styles.push_back(std::move(style)); }
};

/// The ends of every line of a set.
enum class PolylineCapType : std::int64_t {
    Round = 0,
    Square = 1,
    None = 2,
    Arrow = 3,       ///< A pointed head at the line's end.
    RoundArrow = 4,  ///< A head with rounded corners at the line's end.
};

/// The look of a polyline from `level` up to the next entry's level, its widths in half-points.
/// The outline is `strokeWidth` wide on each side of the body.
struct PerLevelPolylineStyle {
    Color bodyColor;
    std::uint64_t bodyWidth = 1;
    Color strokeColor = Color::Clear();
    std::uint64_t strokeWidth = 0;
    std::int64_t level = 0;
};

/// Entries in increasing `level` order. Below the first entry's level the line is not seen.
struct PolylineStyle {
    std::vector<PerLevelPolylineStyle> styles;
};

/// A polyline with `styleIndex` i is drawn with `styles[i]`.
struct PolylineStyleSet {
    std::string styleSetID;
    std::vector<PolylineStyle> styles;
    PolylineCapType capType = PolylineCapType::Square;

    void addStyle(PolylineStyle style) { styles.push_back(std::move(style)); }
};

}  // namespace orvex::maps
