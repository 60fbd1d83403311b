/*
 * Turns the points and style of a polygon or line shape into vertex and index buffers, and those
 * into a scene shape. The constructor cuts long lines into pieces, _doInitialize fills the buffers
 * from points made relative to a reference, and _doEnable makes the scene shape from the result,
 * so the steps have to run in that order. A missing style or a failed build leaves getShape()
 * null, while a polygon that is too large is logged and left out on its own.
 */
#include "app/api/shape/ShapeComponents.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "app/api/shape/style/ShapeStyles.h"
#include "common/Log.h"
#include "geometry/builder/Batching.h"
#include "geometry/builder/VectorDataBuilder.h"
#include "geometry/serialization/IShapeData.h"
#include "geometry/style/IStyle.h"
#include "math/primitive/AxisAlignedBox2.h"
#include "scene/node/shape/IShape.h"

namespace orvex::app::api::shape {

namespace {

using geometry::builder::VectorDataBuilder;
using Builder = VectorDataBuilder<float>;
using Buffers = Builder::Buffers;
using math::Vector2f;

constexpr std::uint16_t kStartBit = static_cast<std::uint16_t>(CapEnds::Start);
constexpr std::uint16_t kEndBit = static_cast<std::uint16_t>(CapEnds::End);
/// The distance-field value of a shape's line; the line shader of the host's shapes ignores it.
constexpr float kLineValue = 0.5f;
/// The fewest points that enclose anything.
constexpr std::size_t kLeastRingPoints = 3;

template <class Data>
constexpr bool kIsMap =
    std::is_same_v<Data, MapPolygonData> || std::is_same_v<Data, MapPolylineData>;

template <class Data>
constexpr bool kIsPolygon =
    std::is_same_v<Data, PolygonData> || std::is_same_v<Data, MapPolygonData>;

auto& PointListsOf(PolylineData& data) {
    return data.polylines;
}
auto& PointListsOf(MapPolylineData& data) {
    return data.polylines;
}

/// The middle of the extent of the outer rings, or of the lines.
math::Vector2d ReferenceOf(const MapPolygonData& data) {
    // This is the middle of the extent, not the average: x values 0, 0 and 10 give 5. Holes are
    // not counted, and a shape without points gets zero.
    math::Box2d box;
    for (const auto& polygon : data.polygons) {
        for (const auto& point : polygon.exteriorRing) {
            box.expand(point);
        }
    }
    return box.isEmpty() ? math::Vector2d::Zero() : box.getCenter();
}

math::Vector2d ReferenceOf(const MapPolylineData& data) {
    math::Box2d box;
    for (const auto& polyline : data.polylines) {
        for (const auto& point : polyline.line) {
            box.expand(point);
        }
    }
    return box.isEmpty() ? math::Vector2d::Zero() : box.getCenter();
}

/// Narrows a map point to float only after it is made relative, where float is fine.
template <typename T>
void AppendRelative(std::vector<Vector2f>& out, const std::vector<math::algebra::Vector2T<T>>& in,
                    const math::Vector2d& reference) {
    if constexpr (std::is_same_v<T, float>) {
        out.insert(out.end(), in.begin(), in.end());
    } else {
        // The subtraction has to be done in double: around 10 000 000 m neighbouring floats lie 1
        // m apart, so narrowing first would round the outline to whole metres. With that
        // reference, 10 000 000.25 becomes 0.25.
        for (const auto& point : in) {
            out.emplace_back(static_cast<float>(point.x - reference.x),
                             static_cast<float>(point.y - reference.y));
        }
    }
}

/// Appends a ring and returns how many points it took. An outline follows the points as they
/// stand, while a fill goes round the whole ring, so a ring of at least three points that does not
/// end on its first point gets that point again, and its outline takes in its last edge too.
template <typename T>
std::size_t AppendClosedRing(std::vector<Vector2f>& out,
                             const std::vector<math::algebra::Vector2T<T>>& ring,
                             const math::Vector2d& reference) {
    const std::size_t start = out.size();
    AppendRelative(out, ring, reference);
    // A square given as 4 points comes back as 5, and one given closed with 5 stays at 5. The size
    // test comes first, so an empty ring never reaches out.back(). Ends that differ only below
    // float precision count as closed.
    if (ring.size() >= kLeastRingPoints && out.back() != out[start]) {
        out.push_back(out[start]);
    }
    return out.size() - start;
}

bool FitsMeshes(const Buffers& buffers) {
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        const geometry::builder::BufferCounts counts{buffers[i].vertices.size(),
                                                     buffers[i].indices.size()};
        if (!counts.fitsOneBatch()) {
            return false;
        }
    }
    return true;
}

template <typename T>
void FillPolygon(Buffers& entry, const BasicPolygonPointsData<T>& polygon,
                 const style::IPolygonStyle& style, const math::Vector2d& reference,
                 const std::string& id) {
    geometry::builder::PolygonDataT<float> record;
    // Sizes stay std::size_t until the limits are checked, because the record holds them in 16
    // bits: a ring of 65 537 points narrowed too early would read as 1. The outer ring's entry
    // gives std::ranges::max the element it needs.
    std::vector<std::size_t> ringSizes{
        AppendClosedRing(record.points, polygon.exteriorRing, reference)};
    for (const auto& hole : polygon.holes) {
        ringSizes.push_back(AppendClosedRing(record.points, hole, reference));
    }
    if (std::ranges::max(ringSizes) > UINT16_MAX ||
        record.points.size() > geometry::builder::kMaxBatchElements) {
        std::size_t given = polygon.exteriorRing.size();
        for (const auto& hole : polygon.holes) {
            given += hole.size();
        }
        common::log2Error(common::kCoreTag, "polygon of shape %s is left out: it has %zu points",
                          id.c_str(), given);
        return;
    }
    for (const std::size_t size : ringSizes) {
        record.ringSizes.push_back(static_cast<std::uint16_t>(size));
    }
    record.style = style.getStyle(polygon.styleIndex);
    if (!record.style) {
        return;
    }
    if (record.style->hasStroke()) {
        // Each outline is a range of the joined point list: rings of 5 and 4 points give {0, 5}
        // and {5, 4}.
        std::uint16_t start = 0;
        for (const std::uint16_t size : record.ringSizes) {
            record.outlines.push_back({start, size});
            start = static_cast<std::uint16_t>(start + size);
        }
    }

    // The polygon gets buffers of its own because entry already holds its neighbours. One that
    // fails or needs more than one mesh can then be dropped whole.
    Buffers own;
    if (!Builder::FillPolygon(&own, record)) {
        return;
    }
    if (!FitsMeshes(own)) {
        common::log2Error(common::kCoreTag,
                          "polygon of shape %s is left out: it needs more than one mesh",
                          id.c_str());
        return;
    }
    entry.append(std::move(own));
}

template <typename T>
void FillPolyline(Buffers& entry, Buffers& bodies, const BasicPolylinePointsData<T>& polyline,
                  const style::IPolylineStyle& style, const math::Vector2d& reference) {
    geometry::builder::PolylineDataT<float> record;
    record.points.reserve(polyline.line.size());
    AppendRelative(record.points, polyline.line, reference);
    record.style = style.getStyle(polyline.styleIndex);
    record.capEnds = static_cast<geometry::builder::CapEnds>(polyline.capEnds);
    const auto raw = static_cast<std::uint16_t>(polyline.capEnds);
    // A value above Both, such as 7, gets no caps at all, rather than the ones its low bits would
    // pick.
    if (raw > static_cast<std::uint16_t>(CapEnds::Both)) {
        record.capEnds = geometry::builder::CapEnds::None;
    }
    record.lineValue = kLineValue;
    record.scale = 1;
    record.startDistance = 0;
    Builder::FillPolyline(&entry, &bodies, record);
}

}  // namespace

template <typename T>
std::vector<BasicPolylinePointsData<T>> SplitLongLines(
    std::vector<BasicPolylinePointsData<T>> lines) {
    const bool anyLong = std::ranges::any_of(
        lines, [](const auto& line) { return line.line.size() > kMaxLinePiecePoints; });
    if (!anyLong) {
        return lines;
    }
    std::vector<BasicPolylinePointsData<T>> pieces;
    for (auto& line : lines) {
        const std::size_t count = line.line.size();
        if (count <= kMaxLinePiecePoints) {
            pieces.push_back(std::move(line));
            continue;
        }
        // Neighbouring pieces share a point, so the step is one less than the piece size: 6000
        // points give 0 to 2499, 2499 to 4998 and 4998 to 5999. The loop condition leaves the last
        // piece at least two points, so 2501 points give pieces of 2500 and 2.
        const auto ends = static_cast<std::uint16_t>(line.capEnds);
        // Each piece after the first starts at the last point of the one before.
        for (std::size_t first = 0; first + 1 < count; first += kMaxLinePiecePoints - 1) {
            const std::size_t last = std::min(first + kMaxLinePiecePoints, count);
            std::uint16_t pieceEnds = 0;
            if (first == 0) {
                pieceEnds |= ends & kStartBit;
            }
            if (last == count) {
                pieceEnds |= ends & kEndBit;
            }
            // Matches FillPolyline, which drops the caps of an unknown value. Without this, 7 &
            // kStartBit would give a cut line a cap that an uncut one lacks.
            if (ends > static_cast<std::uint16_t>(CapEnds::Both)) {
                pieceEnds = 0;
            }
            // The points are copied, not moved, because the next piece needs the last of them
            // again.
            pieces.push_back({.line = {line.line.begin() + static_cast<std::ptrdiff_t>(first),
                                       line.line.begin() + static_cast<std::ptrdiff_t>(last)},
                              .styleIndex = line.styleIndex,
                              .capEnds = static_cast<CapEnds>(pieceEnds)});
            if (last == count) {
                break;
            }
        }
    }
    return pieces;
}

template std::vector<PolylinePointsData> SplitLongLines(std::vector<PolylinePointsData>);
template std::vector<MapPolylinePointsData> SplitLongLines(std::vector<MapPolylinePointsData>);

template <class I, class Data>
ShapeComponentsBase<I, Data>::ShapeComponentsBase(IAppEngine* engine, view::IRenderView* renderView,
                                                  Data data)
    : ApiObjectBase<I>(engine, renderView, data.id), _data(std::move(data)) {
    // The split is done once, here, so the build meets only pieces of bounded size. Reading
    // data.id above is in time, as the base class is initialized before _data takes the data over.
    if constexpr (!kIsPolygon<Data>) {
        PointListsOf(_data) = SplitLongLines(std::move(PointListsOf(_data)));
    }
}

template <class I, class Data>
void ShapeComponentsBase<I, Data>::_doInitialize() {
    // Without a style no shape data is made, and getShape() stays null.
    if (!_data.style) {
        return;
    }
    const auto& style = *_data.style;
    geometry::builder::VectorDataT<float> vectorData;
    vectorData.stylesSet = style.getStylesSet();
    Buffers& entry = vectorData.buffers[style.getStylesName()];

    math::Vector2d reference = math::Vector2d::Zero();
    if constexpr (kIsMap<Data>) {
        reference = ReferenceOf(_data);
    }
    if constexpr (kIsPolygon<Data>) {
        for (const auto& polygon : _data.polygons) {
            FillPolygon(entry, polygon, style, reference, _data.id);
        }
    } else {
        // Every casing of the shape goes below every body.
        Buffers bodies;
        for (const auto& polyline : _data.polylines) {
            FillPolyline(entry, bodies, polyline, style, reference);
        }
        // The bodies are added only after the last line, so where two lines cross, the casing of
        // the second does not cover the body of the first.
        entry.append(std::move(bodies));
    }
    _shapeData = Builder::BuildVectorData(&vectorData);
    // What was subtracted from the points comes back as the position, which ShapeBase adds to its
    // own. Without it a map shape would lie around the map's origin.
    if constexpr (kIsMap<Data>) {
        _position = {reference.x, reference.y, 0};
    }
}

template <class I, class Data>
void ShapeComponentsBase<I, Data>::_doEnable() {
    // The data serves one enable. A later one finds it gone and keeps the scene shape already
    // made, so nothing is built twice.
    if (_shapeData) {
        _shape = geometry::serialization::toShape(*_shapeData, *this->_renderView);
        _shapeData.reset();
    }
}

template <class I, class Data>
void ShapeComponentsBase<I, Data>::_doRelease() {
    // The shape data is still held here if the components were initialized but never enabled.
    _shape.reset();
    _shapeData.reset();
}

template class ShapeComponentsBase<IPolygonComponents, PolygonData>;
template class ShapeComponentsBase<IPolygonComponents, MapPolygonData>;
template class ShapeComponentsBase<IPolylineComponents, PolylineData>;
template class ShapeComponentsBase<IPolylineComponents, MapPolylineData>;

}  // namespace orvex::app::api::shape
