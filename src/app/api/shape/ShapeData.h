#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api::shape {

namespace style {
class IPolygonStyle;
class IPolylineStyle;
}  // namespace style

/// Which ends of a line are its true ends, and get the cap of its style set.
enum class CapEnds : std::uint16_t { None = 0, Start = 1, End = 2, Both = 3 };

/// One polygon of a shape: offsets from the shape's base position (`float`), or Web Mercator
/// points (`double`). The rings are taken as they are.
template <typename T>
struct BasicPolygonPointsData {
    std::vector<math::algebra::Vector2T<T>> exteriorRing;
    std::vector<std::vector<math::algebra::Vector2T<T>>> holes;
    std::uint32_t styleIndex = 0;  ///< Within the shape's style set.
};

/// One line of a shape.
template <typename T>
struct BasicPolylinePointsData {
    std::vector<math::algebra::Vector2T<T>> line;
    std::uint32_t styleIndex = 0;
    CapEnds capEnds = CapEnds::Both;
};

using PolygonPointsData = BasicPolygonPointsData<float>;
using MapPolygonPointsData = BasicPolygonPointsData<double>;
using PolylinePointsData = BasicPolylinePointsData<float>;
using MapPolylinePointsData = BasicPolylinePointsData<double>;

/// The pass that draws a vector layer.
enum class VectorLayerPass : std::int32_t { Vector = 0, Overlay = 1, Route = 2 };

/// A vector layer. `id` also names its scene layer, unless the scene has that name already.
struct LayerData {
    std::string id;
    std::int32_t zOrder = 10000;  ///< Within its pass.
    VectorLayerPass passType = VectorLayerPass::Vector;
};

/// Polygons placed at `basePosition`, Web Mercator metres.
struct PolygonData {
    std::string id;
    std::int32_t zOrder = 0;
    std::vector<PolygonPointsData> polygons;
    std::shared_ptr<style::IPolygonStyle> style;
    math::Vector3d basePosition;
};

/// Polygons of Web Mercator points.
struct MapPolygonData {
    std::string id;
    std::int32_t zOrder = 0;
    std::vector<MapPolygonPointsData> polygons;
    std::shared_ptr<style::IPolygonStyle> style;
};

struct PolylineData {
    std::string id;
    std::int32_t zOrder = 0;
    std::shared_ptr<style::IPolylineStyle> style;
    std::vector<PolylinePointsData> polylines;
    math::Vector3d basePosition;
};

struct MapPolylineData {
    std::string id;
    std::int32_t zOrder = 0;
    std::vector<MapPolylinePointsData> polylines;
    std::shared_ptr<style::IPolylineStyle> style;
};

}  // namespace orvex::app::api::shape
