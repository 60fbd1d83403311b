/*
 * Copies the host's shapes, styles and wave animations into the engine's records, and keeps
 * nothing between calls. Coordinates go through `OXCoordConverter`, colours through
 * `EngineInterface`, and wide integers are cut to 32 bits. One template each for polygons and
 * polylines serves both kinds of point: `float` for offsets around a base position, `double` for
 * places on the map, with the `ToMetres` overload picked by the point's type. Shape records leave
 * `style` null and carry a style index for each polygon or line; the styles themselves are
 * converted by separate methods.
 */
#include "bridge/ShapeDataConverter.h"

#include "bridge/EngineInterface.h"
#include "public_api/values/OXCoordConverter.h"

namespace orvex::bridge {

namespace {

namespace shape = app::api::shape;
namespace style = app::api::shape::style;

/// The low 32 bits, as the engine's fields hold them.
std::uint32_t Low32(std::uint64_t value) {
    // Wraps modulo 2^32: 4294967297 gives 1.
    return static_cast<std::uint32_t>(value);
}
// Values that fit, negative ones too, are unchanged; others wrap, so 2147483648 gives -2147483648.
std::int32_t Low32(std::int64_t value) {
    return static_cast<std::int32_t>(value);
}

// Places stay in `double`: these metres reach about 20 million from the origin, and beyond
// 16,777,216 a `float` can no longer hold every whole metre.
math::Vector2d ToMetres(const maps::MapPoint& place) {
    return OXCoordConverter::to3857(place);
}

// Narrowed to `float` only after the conversion is done in `double`. The large part of the
// position is carried apart, in the shape's base position, so it does not use up the digits of the
// offset.
math::Vector2f ToMetres(const maps::Point& offset) {
    const math::Vector2d metres = OXCoordConverter::to3857(offset.x, offset.y);
    return {static_cast<float>(metres.x), static_cast<float>(metres.y)};
}

// The caller names `Out`, while `In` follows from the argument. The call inside picks an overload
// for a single point and cannot come back to this template, because `Out` cannot be deduced. Order
// and number of points are kept.
template <class Out, class In>
std::vector<Out> ToMetres(const std::vector<In>& points) {
    std::vector<Out> result;
    result.reserve(points.size());
    for (const auto& point : points) {
        result.push_back(ToMetres(point));
    }
    return result;
}

// `T` is the number type of the engine's record and must be named by the caller; `PointType` is
// deduced. It has to suit what `ToMetres` returns for that point: `float` for offsets, `double`
// for map places.
template <typename T, class PointType>
std::vector<shape::BasicPolygonPointsData<T>> ConvertPolygons(
    const std::vector<maps::BasicPolygon<PointType>>& polygons) {
    using Point = math::algebra::Vector2T<T>;
    std::vector<shape::BasicPolygonPointsData<T>> result;
    result.reserve(polygons.size());
    for (const auto& polygon : polygons) {
        // Filled in place, which saves copying the rings. The reference is used only within this
        // turn, before another record is added.
        auto& record = result.emplace_back();
        record.exteriorRing = ToMetres<Point>(polygon.exteriorRing());
        // Holes may be absent altogether; the record then has an empty list, the same as for a
        // polygon whose list of holes is empty.
        if (polygon.holes()) {
            record.holes.reserve(polygon.holes()->size());
            for (const auto& hole : *polygon.holes()) {
                record.holes.push_back(ToMetres<Point>(hole));
            }
        }
        record.styleIndex = Low32(polygon.styleIndex());
    }
    return result;
}

template <typename T, class PointType>
std::vector<shape::BasicPolylinePointsData<T>> ConvertPolylines(
    const std::vector<maps::BasicPolyline<PointType>>& polylines) {
    using Point = math::algebra::Vector2T<T>;
    std::vector<shape::BasicPolylinePointsData<T>> result;
    result.reserve(polylines.size());
    for (const auto& polyline : polylines) {
        // Every line is capped at both ends. The form of the cap is not set here but comes with
        // the style set, from `capType`.
        result.push_back({.line = ToMetres<Point>(polyline.line()),
                          .styleIndex = Low32(polyline.styleIndex()),
                          .capEnds = shape::CapEnds::Both});
    }
    return result;
}

style::PolygonStyleData ToStyleData(const maps::PerLevelPolygonStyle& entry) {
    style::PolygonStyleData data;
    // The outer cast makes the level unsigned whichever `Low32` overload is chosen; a signed -1
    // would become 4294967295.
    data.level = static_cast<std::uint32_t>(Low32(entry.level));
    data.unitStyle.color = EngineInterface::uiColorToNative(entry.color);
    data.unitStyle.strokeWidth = static_cast<float>(entry.strokeWidth);
    data.unitStyle.strokeColor = EngineInterface::uiColorToNative(entry.strokeColor);
    return data;
}

style::PolylineStyleData ToStyleData(const maps::PerLevelPolylineStyle& entry) {
    style::PolylineStyleData data;
    data.level = static_cast<std::uint32_t>(Low32(entry.level));
    data.unitStyle.color = EngineInterface::uiColorToNative(entry.bodyColor);
    data.unitStyle.width = static_cast<float>(entry.bodyWidth);
    data.unitStyle.strokeColor = EngineInterface::uiColorToNative(entry.strokeColor);
    data.unitStyle.strokeWidth = static_cast<float>(entry.strokeWidth);
    // `getPolylineMultiStyleData` leaves `dashes` empty, so no index from 0 up would name an entry
    // there.
    data.unitStyle.dashIndex = -1;
    return data;
}

template <class Style>
auto ToStyleDatas(const Style& style) {
    // The element type follows from the `ToStyleData` overload that fits the entries, so polygons
    // and polylines share this template. `front()` stands inside `decltype` and is never run, so a
    // style without entries is allowed and gives an empty list.
    std::vector<decltype(ToStyleData(style.styles.front()))> entries;
    entries.reserve(style.styles.size());
    for (const auto& entry : style.styles) {
        entries.push_back(ToStyleData(entry));
    }
    return entries;
}

math::Vector3d BaseOf(const maps::MapPoint& basePosition) {
    const math::Vector2d metres = ToMetres(basePosition);
    // The place has only two coordinates; the third is fixed at 0.
    return {metres.x, metres.y, 0};
}

}  // namespace

style::PolygonStyleDatas ShapeDataConverter::getPolygonStyleDatas(const maps::PolygonStyle& style) {
    // One style gives a flat list of its levels, while the multi-style records hold one such list
    // for each style.
    return {.id = "", .styles = ToStyleDatas(style)};
}

style::PolygonMultiStyleDatas ShapeDataConverter::getPolygonMultiStyleData(
    const std::vector<maps::PolygonStyle>& styles, const std::string& styleSetID) {
    style::PolygonMultiStyleDatas datas{.id = styleSetID, .styles = {}};
    datas.styles.reserve(styles.size());
    // The order is kept, so a style has the same position in the record as in the host's list.
    for (const auto& style : styles) {
        datas.styles.push_back(ToStyleDatas(style));
    }
    return datas;
}

style::PolylineMultiStyleDatas ShapeDataConverter::getPolylineMultiStyleData(
    const std::vector<maps::PolylineStyle>& styles, const std::string& styleSetID,
    std::int64_t capType) {
    // `capType` is passed on by its number, so the host's values must agree with those of
    // `LineCap`.
    style::PolylineMultiStyleDatas datas{.id = styleSetID,
                                         .styles = {},
                                         .dashes = {},
                                         .cap = static_cast<style::LineCap>(Low32(capType))};
    datas.styles.reserve(styles.size());
    for (const auto& style : styles) {
        datas.styles.push_back(ToStyleDatas(style));
    }
    return datas;
}

std::vector<shape::PolygonPointsData> ShapeDataConverter::getPolygonPointsData(
    const std::vector<maps::Polygon>& polygons) {
    return ConvertPolygons<float>(polygons);
}

std::vector<shape::MapPolygonPointsData> ShapeDataConverter::getMapPolygonPointsData(
    const std::vector<maps::MapPolygon>& polygons) {
    return ConvertPolygons<double>(polygons);
}

std::vector<shape::PolylinePointsData> ShapeDataConverter::getPolylinePointsData(
    const std::vector<maps::Polyline>& polylines) {
    return ConvertPolylines<float>(polylines);
}

std::vector<shape::MapPolylinePointsData> ShapeDataConverter::getMapPolylinePointsData(
    const std::vector<maps::MapPolyline>& polylines) {
    return ConvertPolylines<double>(polylines);
}

shape::PolygonData ShapeDataConverter::getPolygonData(const maps::PolygonShapeOptions& options,
                                                      const std::string& shapeID,
                                                      const std::shared_ptr<MapAppModule>&,
                                                      const std::string&) {
    // The polygons are offsets, so they need `basePosition` to have a place on the map.
    return {.id = shapeID,
            .zOrder = Low32(options.zOrder),
            .polygons = getPolygonPointsData(options.polygons),
            .style = nullptr,
            .basePosition = BaseOf(options.basePosition)};
}

shape::MapPolygonData ShapeDataConverter::getMapPolygonData(
    const maps::MapPolygonShapeOptions& options, const std::string& shapeID,
    const std::shared_ptr<MapAppModule>&, const std::string&) {
    // There is no base position, since each point is already a place on the map.
    return {.id = shapeID,
            .zOrder = Low32(options.zOrder),
            .polygons = getMapPolygonPointsData(options.polygons),
            .style = nullptr};
}

shape::PolylineData ShapeDataConverter::getPolylineData(const maps::PolylineShapeOptions& options,
                                                        const std::string& shapeID,
                                                        const std::shared_ptr<MapAppModule>&,
                                                        const std::string&) {
    return {.id = shapeID,
            .zOrder = Low32(options.zOrder),
            .style = nullptr,
            .polylines = getPolylinePointsData(options.polylines),
            .basePosition = BaseOf(options.basePosition)};
}

shape::MapPolylineData ShapeDataConverter::getMapPolylineData(
    const maps::MapPolylineShapeOptions& options, const std::string& shapeID,
    const std::shared_ptr<MapAppModule>&, const std::string&) {
    // C++20 wants designated initialisers in the order in which the fields are declared, so
    // `polylines` stands before `style` here but after it in `getPolylineData`.
    return {.id = shapeID,
            .zOrder = Low32(options.zOrder),
            .polylines = getMapPolylinePointsData(options.polylines),
            .style = nullptr};
}

app::api::shape::animation::PerLevelCircleWaveDatas ShapeDataConverter::getCircleWaveDatas(
    const std::string& animatorID, const maps::AnimationInterpolation& interpolation,
    std::uint64_t playCount, const std::vector<maps::WaveAnimationData>& datas, bool hideAtStop) {
    app::api::shape::animation::PerLevelCircleWaveDatas record;
    record.id = animatorID;
    // A `playCount` of 3 stays 3, while 4294967295 becomes -1. The method is widened to
    // `std::int64_t` first, so that the call matches one `Low32` overload exactly; it passes by
    // number, so both enumerations must agree.
    record.interpolation = {
        .duration = interpolation.duration,
        // The engine counts 0, and what wraps below it, as one play.
        .repeatCount = static_cast<std::int32_t>(Low32(playCount)),
        .method = static_cast<math::interpolation::InterpolationMethod>(
            Low32(static_cast<std::int64_t>(interpolation.method))),
    };
    record.hideAtStop = hideAtStop;
    record.datas.reserve(datas.size());
    for (const auto& wave : datas) {
        // Only the level is cut to 32 bits; alphas and radii are passed on without any change of
        // unit.
        record.datas.push_back({.level = Low32(wave.level()),
                                .startAlpha = wave.startAlpha(),
                                .endAlpha = wave.endAlpha(),
                                .startRadius = wave.startRadius(),
                                .endRadius = wave.endRadius()});
    }
    return record;
}

}  // namespace orvex::bridge
