#pragma once

#include <orvex/maps/Animation.h>
#include <orvex/maps/ShapeGeometry.h>
#include <orvex/maps/ShapeOptions.h>
#include <orvex/maps/ShapeStyles.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/api/shape/ShapeData.h"
#include "app/api/shape/animation/ShapeAnimationData.h"
#include "app/api/shape/style/ShapeStyleData.h"

namespace orvex::bridge {

class MapAppModule;

/// Turns the host's shape options, outlines and style sets into the engine's records. Places
/// become Web Mercator metres; offsets, given as degrees near (0, 0), become metres around the
/// origin, in float. The style of a shape record is left empty: the caller finds it by the
/// options' style id. Any thread.
class ShapeDataConverter {
public:
    ShapeDataConverter() = delete;

    using PolygonStyleDatas = app::api::shape::style::PolygonStyleDatas;
    using PolygonMultiStyleDatas = app::api::shape::style::PolygonMultiStyleDatas;
    using PolylineMultiStyleDatas = app::api::shape::style::PolylineMultiStyleDatas;

    /// With an empty id.
    static PolygonStyleDatas getPolygonStyleDatas(const maps::PolygonStyle& style);
    static PolygonMultiStyleDatas getPolygonMultiStyleData(
        const std::vector<maps::PolygonStyle>& styles, const std::string& styleSetID);
    /// Solid lines, with the set's cap.
    static PolylineMultiStyleDatas getPolylineMultiStyleData(
        const std::vector<maps::PolylineStyle>& styles, const std::string& styleSetID,
        std::int64_t capType);

    static std::vector<app::api::shape::PolygonPointsData> getPolygonPointsData(
        const std::vector<maps::Polygon>& polygons);
    static std::vector<app::api::shape::MapPolygonPointsData> getMapPolygonPointsData(
        const std::vector<maps::MapPolygon>& polygons);
    /// Every line is capped at both ends.
    static std::vector<app::api::shape::PolylinePointsData> getPolylinePointsData(
        const std::vector<maps::Polyline>& polylines);
    static std::vector<app::api::shape::MapPolylinePointsData> getMapPolylinePointsData(
        const std::vector<maps::MapPolyline>& polylines);

    /// The id is `shapeID`, not that of the options. The module and the view name are not used.
    static app::api::shape::PolygonData getPolygonData(
        const maps::PolygonShapeOptions& options, const std::string& shapeID,
        const std::shared_ptr<MapAppModule>& appModule, const std::string& viewName);
    static app::api::shape::MapPolygonData getMapPolygonData(
        const maps::MapPolygonShapeOptions& options, const std::string& shapeID,
        const std::shared_ptr<MapAppModule>& appModule, const std::string& viewName);
    static app::api::shape::PolylineData getPolylineData(
        const maps::PolylineShapeOptions& options, const std::string& shapeID,
        const std::shared_ptr<MapAppModule>& appModule, const std::string& viewName);
    static app::api::shape::MapPolylineData getMapPolylineData(
        const maps::MapPolylineShapeOptions& options, const std::string& shapeID,
        const std::shared_ptr<MapAppModule>& appModule, const std::string& viewName);

    /// The waves one for one, in the order given, whatever their levels.
    static app::api::shape::animation::PerLevelCircleWaveDatas getCircleWaveDatas(
        const std::string& animatorID, const maps::AnimationInterpolation& interpolation,
        std::uint64_t playCount, const std::vector<maps::WaveAnimationData>& datas,
        bool hideAtStop);
};

}  // namespace orvex::bridge
