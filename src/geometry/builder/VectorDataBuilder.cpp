#include "geometry/builder/VectorDataBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <span>

#include "geometry/builder/Batching.h"
#include "geometry/builder/ClippingAllowance.h"
#include "geometry/builder/Triangulator.h"
#include "geometry/line/processing/DfPolylineBuffering.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/vyr/TileShapeData.h"
#include "geometry/style/IStyle.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/IStyles.h"
#include "image/ImageData.h"
#include "math/Truncate.h"
#include "math/primitive/AxisAlignedBox2.h"

namespace orvex::geometry::builder {
namespace {

using buffer::DFBufferListT;
using buffer::DFEntity;
using buffer::LineType;
using serialization::vyr::BufferSet;
using serialization::vyr::VectorData;

template <typename T>
using Stroker = line::processing::DfPolylineBufferingT<T>;

/// A polygon's outline is this share of its style's width.
constexpr float kOutlineScale = 0.5f;

/// One for each thread, so that line after line is measured in the same storage.
template <typename T>
line::TesselatedLineT<T>& scratchLine(const style::IStyle& style, CapEnds capEnds) {
    thread_local line::TesselatedLineT<T> line;
    line.style = &style;
    line.startCap = capEnds == CapEnds::Start || capEnds == CapEnds::Both;
    line.endCap = capEnds == CapEnds::End || capEnds == CapEnds::Both;
    return line;
}

/// Opens the next buffer of a list, and returns the stroker's parameters for it.
template <typename T>
typename Stroker<T>::Param strokeInto(DFBufferListT<T>& buffers, LineType lineType) {
    auto& page = buffers.pool.openItem();
    return {.lineType = lineType, .vertices = &page.vertices, .indices = &page.indices};
}

template <typename T>
void appendAsBody(DFBufferListT<T>& bodies, const buffer::DFBufferT<T>& casing) {
    auto& page = bodies.pool.openItem();
    for (const auto& vertex : casing.vertices) {
        page.vertices.emplace_back(vertex).flag.lineType = LineType::Body;
    }
    page.indices.insert(page.indices.end(), casing.indices.begin(), casing.indices.end());
    bodies.pool.closeItem();
}

/// Fills a polygon with its triangles. A polygon cut short by its clipping allowance may have
/// found triangles for only a few of its corners, however many it has, so it gets vertices for
/// those alone; every other polygon gets one vertex for each of its points, in their order.
template <typename T>
void appendFill(DFBufferListT<T>& buffers, const PolygonDataT<T>& data,
                std::span<const std::uint16_t> triangles, bool wasCutShort) {
    buffer::DFVertexT<T> vertex;
    vertex.uv = getPaletteUv(*data.style);
    vertex.line.value = 1;
    vertex.flag.lineType = LineType::Body;

    auto& page = buffers.pool.openItem();
    if (!wasCutShort) {
        for (const auto& point : data.points) {
            vertex.position = {point.x, point.y, 0, 0};
            page.vertices.push_back(vertex);
        }
        page.indices.insert(page.indices.end(), triangles.begin(), triangles.end());
        buffers.pool.closeItem();
        return;
    }
    constexpr std::uint16_t kNotUsed = std::numeric_limits<std::uint16_t>::max();
    thread_local std::vector<std::uint16_t> vertexOf;
    vertexOf.assign(data.points.size(), kNotUsed);
    for (const std::uint16_t corner : triangles) {
        std::uint16_t& used = vertexOf[corner];
        if (used == kNotUsed) {
            used = static_cast<std::uint16_t>(page.vertices.size());
            const auto& point = data.points[corner];
            vertex.position = {point.x, point.y, 0, 0};
            page.vertices.push_back(vertex);
        }
        page.indices.push_back(used);
    }
    buffers.pool.closeItem();
}

template <typename T>
void appendOutlines(DFBufferListT<T>& buffers, const PolygonDataT<T>& data) {
    auto param = strokeInto(buffers, LineType::Stroke);
    param.bodyScale *= kOutlineScale;
    param.capScale *= kOutlineScale;
    auto& line = scratchLine<T>(*data.style, CapEnds::Both);

    const std::size_t indicesBefore = param.indices->size();
    for (const auto [first, count] : data.outlines) {
        if (param.indices->size() - indicesBefore > kMaxBatchIndices) {
            break;  // It will be left out as it is, and runs that overlap could go on for long.
        }
        if (count >= 2 && std::size_t{first} + count <= data.points.size()) {
            line.MakeTesselatedLine(&line, 0, data.scale, 0,
                                    std::span(data.points).subspan(first, count));
            Stroker<T>::MakeVertices(&param, line);
        }
    }
    buffers.pool.closeItem();
}

template <typename T>
DFEntity makeEntity(const PolygonDataT<T>& data, const std::vector<std::uint16_t>& triangles) {
    DFEntity entity;
    entity.points = std::make_shared<std::vector<math::Vector4f>>();
    entity.points->reserve(data.points.size());
    math::Box2f box;
    for (const auto& point : data.points) {
        entity.points->emplace_back(point.x, point.y, 0, 0);
        box.expand(point);
    }
    entity.indices = triangles;
    entity.properties = data.properties;
    entity.min = {box.min, 0};
    entity.max = {box.max, 0};
    return entity;
}

/// Splits a range of lines and fills into parts of about 60 indices in drawing order, each with
/// the box of its vertices and how far the effect pushes them out of it, so that a device can
/// leave out the parts that lie outside the view. A part ends only between two triangles.
template <typename T>
class LinePartMaker {
public:
    void add(const buffer::DFBufferT<T>& item) {
        for (const std::uint16_t index : item.indices) {
            if (_parts.empty() || (_parts.back().indexCount >= kPartIndices &&
                                   _indexCount % kIndicesPerTriangle == 0)) {
                constexpr float kHighest = std::numeric_limits<float>::max();
                _parts.push_back({.indexOffset = _indexCount,
                                  .min = {kHighest, kHighest, kHighest},
                                  .max = {-kHighest, -kHighest, -kHighest}});
            }
            graphics::renderable::DrawPart& part = _parts.back();
            ++part.indexCount;
            ++_indexCount;
            if (index >= item.vertices.size()) {
                continue;  // Such an index draws nothing of this item, and it is not ours to mend.
            }
            const buffer::DFVertexT<T>& vertex = item.vertices[index];
            const auto& position = vertex.position;
            part.min = {std::min<float>(part.min.x, position[0]),
                        std::min<float>(part.min.y, position[1]),
                        std::min<float>(part.min.z, position[2])};
            part.max = {std::max<float>(part.max.x, position[0]),
                        std::max<float>(part.max.y, position[1]),
                        std::max<float>(part.max.z, position[2])};
            if (vertex.normal[0] != 0 || vertex.normal[1] != 0) {
                part.lineReach = std::max(part.lineReach, reachOf(vertex));
                _lineUvs.insert(vertex.uv);
            }
        }
    }

    /// A range of a single part is drawn whole anyway.
    std::vector<graphics::renderable::DrawPart> takeParts() {
        if (_parts.size() < 2) {
            _parts.clear();
        }
        return std::move(_parts);
    }

    /// At each level from 0, the widest of the range's lines at that level or the next, read from
    /// the texels of `palette` that the effect reads. It ends at the first level where the effect
    /// would read past the palette's edge.
    std::vector<float> widestLines(const style::IStyles& styles) const {
        std::vector<float> widths;
        const auto& image = styles.getImage();
        if (_lineUvs.empty() || _parts.size() < 2 || !image ||
            image->getPixelFormat() != image::PixelFormat::RGBA) {
            return widths;
        }
        const math::Vector2f& texel = styles.getPixelUv();
        const auto width = static_cast<float>(image->getWidth());
        const auto height = static_cast<float>(image->getHeight());
        // As the shader finds its texels: nearest to uv / 16384, plus a texel for each level
        // across and two down for the widths.
        const auto red = [&](float u, float v) -> std::optional<float> {
            const float x = std::floor(u * width);
            const float y = std::floor(v * height);
            if (!(x >= 0 && x < width && y >= 0 && y < height)) {
                return std::nullopt;
            }
            return image->getPixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y))[0];
        };
        for (std::size_t level = 0; level < kMostLevels; ++level) {
            float widest = 0;
            for (const auto& [u16, v16] : _lineUvs) {
                const float u = static_cast<float>(u16) / buffer::kDFFixedPointScale +
                                static_cast<float>(level) * texel.x;
                const float v = static_cast<float>(v16) / buffer::kDFFixedPointScale + 2 * texel.y;
                const auto here = red(u, v);
                const auto next = red(u + texel.x, v);
                if (!here || !next) {
                    return widths;
                }
                widest = std::max({widest, *here, *next});
            }
            widths.push_back(widest);
        }
        return widths;
    }

private:
    /// Twenty triangles: a line's parts follow it, so they must be short to leave out much of what
    /// a tile at the edge of the view has outside it; testing a box still costs far less.
    static constexpr std::uint32_t kPartIndices = 60;
    static constexpr std::uint32_t kIndicesPerTriangle = 3;
    /// More levels than any map has.
    static constexpr std::size_t kMostLevels = 32;

    /// The effect pushes a vertex by its normal times its scale, over the share of the width that
    /// its line has: half for the outline of a polygon, whose scales are below 0.85.
    static float reachOf(const buffer::DFVertexT<T>& vertex) {
        const float scale = vertex.line.scale;
        const float share = scale < 0.85f ? 0.5f : 1.0f;
        const float normal =
            std::hypot(static_cast<float>(vertex.normal[0]), static_cast<float>(vertex.normal[1])) /
            buffer::kDFFixedPointScale;
        return normal * std::abs(scale) / share;
    }

    std::vector<graphics::renderable::DrawPart> _parts;
    std::set<std::array<std::int16_t, 2>> _lineUvs;
    std::uint32_t _indexCount = 0;
};

template <typename T>
BufferSet pack(DFBufferListT<T>& buffers, const BufferInfo& batch,
               const serialization::Layout& layout, const style::IStyles& styles, bool inParts) {
    BufferSet packed(layout, batch.counts.vertexCount, batch.counts.indexCount);
    LinePartMaker<T> parts;
    std::uint32_t indexOffset = 0;
    for (const std::size_t position : batch.buffers) {
        const auto item = buffers[position];
        const auto indexCount = static_cast<std::uint32_t>(item.indices.size());
        packed.append(item);
        if (inParts) {
            parts.add(item);
        }
        if (const auto found = buffers.entities.find(position); found != buffers.entities.end()) {
            found->second.indexOffset = indexOffset;
            found->second.indexCount = indexCount;
            packed.entities.push_back(ToEntityData(found->second));
        }
        indexOffset += indexCount;
    }
    packed.addStyledRange(styles);
    packed.renderables.back().widestLines = parts.widestLines(styles);
    packed.renderables.back().parts = parts.takeParts();
    return packed;
}

/// Takes away what was appended to `buffers` after its first `size` items.
template <typename T>
void dropFrom(DFBufferListT<T>& buffers, std::size_t size) {
    while (buffers.size() > size) {
        buffers.entities.erase(buffers.size() - 1);
        buffers.pool.dropLast();
    }
}

}  // namespace

template <typename T>
bool VectorDataBuilder<T>::FillPolyline(Buffers* strokeBuffers, Buffers* bodyBuffers,
                                        const PolylineDataT<T>& data,
                                        serialization::VertexBudget* vertices) {
    if (data.points.size() < 2 || !data.style) {
        return false;
    }
    const std::size_t strokesBefore = strokeBuffers->size();
    const std::size_t bodiesBefore = bodyBuffers->size();
    auto& line = scratchLine<T>(*data.style, data.capEnds);
    line.MakeTesselatedLine(&line, data.startDistance, data.scale, data.lineValue, data.points);

    const bool hasStroke = data.style->hasStroke();
    Buffers& buffers = hasStroke ? *strokeBuffers : *bodyBuffers;
    auto param = strokeInto(buffers, hasStroke ? LineType::Stroke : LineType::Body);
    Stroker<T>::MakeVertices(&param, line);
    buffers.pool.closeItem();
    if (hasStroke) {
        appendAsBody(*bodyBuffers, buffers[buffers.size() - 1]);
    }
    if (vertices && !vertices->take(strokeBuffers->pool.vertexCountFrom(strokesBefore) +
                                    bodyBuffers->pool.vertexCountFrom(bodiesBefore))) {
        dropFrom(*strokeBuffers, strokesBefore);
        dropFrom(*bodyBuffers, bodiesBefore);
        return false;
    }
    return true;
}

template <typename T>
bool VectorDataBuilder<T>::FillPolygon(Buffers* buffers, const PolygonDataT<T>& data,
                                       polygon::processing::ClippingAllowance* clipping,
                                       serialization::FillBudget* fills,
                                       serialization::VertexBudget* vertices) {
    thread_local std::vector<std::uint16_t> triangles;
    const std::uint64_t cutShortBefore = clipping ? clipping->polygonsCutShort() : 0;
    polygon::processing::TriangulatorT<T>::ClipEars(&triangles, data.points, data.ringSizes,
                                                    clipping);
    const bool wasCutShort = clipping && clipping->polygonsCutShort() > cutShortBefore;
    if (triangles.empty() || !data.style ||
        (fills && !fills->take(serialization::areaOf(data.points, triangles)))) {
        return false;
    }
    const std::size_t before = buffers->size();
    if (!data.properties.empty()) {
        buffers->entities.emplace(buffers->size(), makeEntity(data, triangles));
    }
    appendFill(*buffers, data, triangles, wasCutShort);
    if (!data.outlines.empty()) {
        appendOutlines(*buffers, data);
    }
    if (vertices && !vertices->take(buffers->pool.vertexCountFrom(before))) {
        dropFrom(*buffers, before);
        return false;
    }
    return true;
}

template <typename T>
std::shared_ptr<serialization::IShapeData> VectorDataBuilder<T>::BuildVectorData(
    VectorDataT<T>* data) {
    auto shapeData = std::make_shared<serialization::vyr::VectorShapeData>();
    shapeData->tile = data->tile;
    shapeData->labels = data->labels;

    for (auto& [name, buffers] : data->buffers) {
        const auto styles = data->stylesSet->getStyles(name);
        if (!styles) {
            continue;
        }
        Batcher batcher;
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            batcher.add({buffers[i].vertices.size(), buffers[i].indices.size()});
        }
        std::vector<VectorData>& meshes = shapeData->meshes[name];
        for (const BufferInfo& batch : batcher.getBatches()) {
            meshes.push_back(
                {styles, pack(buffers, batch, data->vertexComponent, *styles, data->inParts)});
        }
    }
    return shapeData;
}

template class VectorDataBuilder<float>;

serialization::vyr::EntityData ToEntityData(const DFEntity& entity) {
    return {.indexOffset = static_cast<std::uint16_t>(entity.indexOffset),
            .indexCount = static_cast<std::uint16_t>(entity.indexCount),
            .min = entity.min,
            .max = entity.max,
            .points = entity.points,
            .indices = entity.indices,
            .tags = entity.properties};
}

std::array<std::int16_t, 2> getPaletteUv(const style::IStyle& style) {
    const math::Vector2f uv = style.getLeftTopUv() * buffer::kDFFixedPointScale;
    return {math::truncateTo<std::int16_t>(uv.x), math::truncateTo<std::int16_t>(uv.y)};
}

}  // namespace orvex::geometry::builder
