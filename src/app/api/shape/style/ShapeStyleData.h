#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/style/StyleData.h"
#include "image/Color.h"

namespace orvex::app::api::shape::style {

/// The look of a polygon at one level.
struct PolygonUnitStyleData {
    image::Color color{0xFFFFFFFFu};
    float strokeWidth = 0;  ///< 0 draws no outline.
    image::Color strokeColor{geometry::style::kClearColor};

    geometry::style::StyleData toGeometryData() const;
};

/// Applies from `level` up to the next record's level.
struct PolygonStyleData {
    std::uint32_t level = 0;
    PolygonUnitStyleData unitStyle;

    geometry::style::PerLevelStyleData toGeometryData() const;
};

/// A set of one style.
struct PolygonStyleDatas {
    std::string id;
    std::vector<PolygonStyleData> styles;
};

/// A set of styles, by style index.
struct PolygonMultiStyleDatas {
    std::string id;
    std::vector<std::vector<PolygonStyleData>> styles;

    /// One list for each style, in order.
    std::vector<geometry::style::PerLevelStyleDatas> toGeometryData() const;
};

/// The ends of a set's lines; the numbers of `geometry::style::LineCap`.
enum class LineCap : std::int32_t { Round = 0, Square = 1, None = 2, Arrow = 3, RoundArrow = 4 };

/// The look of a polyline at one level. Widths are the engine's line widths.
struct PolylineUnitStyleData {
    float width = 1;  ///< Of the body.
    image::Color color{0xFFFFFFFFu};
    float strokeWidth = 0;  ///< On each side of the body.
    image::Color strokeColor{geometry::style::kClearColor};
    std::int32_t dashIndex = -1;  ///< Into the set's dashes; -1 is solid.

    geometry::style::StyleData toGeometryData(LineCap cap) const;
};

struct PolylineStyleData {
    std::uint32_t level = 0;
    PolylineUnitStyleData unitStyle;

    geometry::style::PerLevelStyleData toGeometryData(LineCap cap) const;
};

/// A dash pattern, handed to the palette as it is.
struct DashStyleData {
    std::vector<std::uint8_t> dashArray;

    geometry::style::DashStyleData toGeometryData() const;
};

struct PolylineStyleDatas {
    std::string id;
    std::vector<PolylineStyleData> styles;
    std::vector<DashStyleData> dashes;
    LineCap cap = LineCap::Round;
};

struct PolylineMultiStyleDatas {
    std::string id;
    std::vector<std::vector<PolylineStyleData>> styles;
    std::vector<DashStyleData> dashes;
    LineCap cap = LineCap::Round;

    std::vector<geometry::style::PerLevelStyleDatas> toGeometryData() const;
};

}  // namespace orvex::app::api::shape::style
