/*
 * Builds the mesh of a route in two passes over the same lines: the stroker appends an outline for
 * each line whose style has a stroke, then every line gets a body. makeVertices must run first,
 * since it fills the vectors that fillVertices copies out and the line ends that
 * getIndexCountWithin searches. One stroker parameter runs through both passes, and its base index
 * ties the 16-bit indices to the vertices. A body whose outline exists is copied from it instead
 * of being stroked again.
 */
#include "geometry/line/renderable/PolylineToSDF.h"

#include <algorithm>
#include <numbers>

#include "base/container/ByteArray.h"
#include "geometry/buffer/P3T2Vertex.h"
#include "geometry/line/processing/DfPolylineBuffering.h"
#include "geometry/style/IStyle.h"
#include "graphics/buffer/VertexComponentPreset.h"

namespace orvex::geometry::line::renderable {

namespace {

using Stroker = processing::DfPolylineBufferingT<float>;

}  // namespace

// An empty vertex vector stops both writes, so index bytes are never written alone.
template <class Vertex>
void FillVertices(const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices,
                  base::container::ByteArray* vertexBytes, base::container::ByteArray* indexBytes) {
    if (vertices.empty()) {
        return;
    }
    // Clearing the two lowest bits rounds down: 22 bytes would become 20. Indices are two bytes
    // each, so their mask leaves the size as it is.
    const auto vertexSize = static_cast<std::uint32_t>(vertices.size() * sizeof(Vertex)) & ~3u;
    const auto indexSize = static_cast<std::uint32_t>(indices.size() * sizeof(std::uint16_t)) & ~1u;
    vertexBytes->writeBuffer(vertices.data(), vertexSize);
    indexBytes->writeBuffer(indices.data(), indexSize);
}

// The template's body is only in this source file, so other files can link just against the vertex
// types instantiated here; a further type needs its own line.
template void FillVertices(const std::vector<buffer::DFVertexT<float>>&,
                           const std::vector<std::uint16_t>&, base::container::ByteArray*,
                           base::container::ByteArray*);
template void FillVertices(const std::vector<buffer::P3T2VertexT<float>>&,
                           const std::vector<std::uint16_t>&, base::container::ByteArray*,
                           base::container::ByteArray*);

PolylineToSDF::PolylineToSDF() : _layout(graphics::buffer::VertexComponentPreset::GetDFVertex()) {}

// A count of zero or less leaves everything empty. A count above the number of lines throws from
// `at`, after the old mesh has been cleared.
void PolylineToSDF::makeVertices(const std::vector<TesselatedLineT<float>>& lines,
                                 std::int32_t count) {
    _vertices.clear();
    _indices.clear();
    _lineEnds.clear();
    _outlines.clear();
    Stroker::Param param{.baseIndex = 0,
                         .bodyScale = 1.0f,
                         .capScale = std::numbers::sqrt2_v<float>,
                         .lineType = buffer::LineType::Stroke,
                         .dashType = buffer::DashType::Solid,
                         .paletteUv = {},
                         .vertices = &_vertices,
                         .indices = &_indices};
    const auto endLine = [this] {
        _lineEnds.emplace_back(static_cast<std::uint32_t>(_vertices.size()),
                               static_cast<std::uint32_t>(_indices.size()));
    };
    if (count >= 1) {
        for (std::int32_t i = 0; i < count; ++i) {
            const TesselatedLineT<float>& line = lines.at(static_cast<std::size_t>(i));
            if (line.style && line.style->hasStroke()) {
                const Stretch start = _stretchAt(param);
                Stroker::MakeVertices(&param, line);
                _outlines.push_back({start, _stretchAt(param)});
                endLine();
            } else {
                // Keeps _outlines in step with the lines, because the second pass looks outlines
                // up by line index.
                _outlines.emplace_back();
            }
        }
        param.lineType = buffer::LineType::Body;
        for (std::int32_t i = 0; i < count; ++i) {
            const TesselatedLineT<float>& line = lines.at(static_cast<std::size_t>(i));
            if (line.style && line.style->hasStroke()) {
                // The body of an outlined line is its outline's mesh again, in the other pass.
                const auto& [from, to] = _outlines[static_cast<std::size_t>(i)];
                _repeatAsBody(&param, from, to);
            } else {
                // A line without a style has no outline but still gets a body.
                Stroker::MakeVertices(&param, line);
            }
            endLine();
        }
    }
    _vertexCount = static_cast<std::uint32_t>(_vertices.size());
    _indexCount = static_cast<std::uint32_t>(_indices.size());
}

PolylineToSDF::Stretch PolylineToSDF::_stretchAt(const Stroker::Param& param) const {
    return {static_cast<std::uint32_t>(_vertices.size()),
            static_cast<std::uint32_t>(_indices.size()), param.baseIndex};
}

void PolylineToSDF::_repeatAsBody(Stroker::Param* param, const Stretch& from, const Stretch& to) {
    // A line's vertices differ between the passes only in their type, and its indices only by
    // where the line starts, which wraps as 16-bit indices do. With the room made first, the
    // copies come from where they stay.
    _vertices.reserve(_vertices.size() + (to.vertices - from.vertices));
    for (std::uint32_t i = from.vertices; i < to.vertices; ++i) {
        _vertices.push_back(_vertices[i]);
        _vertices.back().flag.lineType = buffer::LineType::Body;
    }
    _indices.reserve(_indices.size() + (to.indices - from.indices));
    // With an outline that started at base 0 and a body that starts at 20, index 3 becomes 23.
    // Near the top the sum wraps: 65530 plus 20 gives 14.
    const auto shift = static_cast<std::uint16_t>(param->baseIndex - from.baseIndex);
    for (std::uint32_t i = from.indices; i < to.indices; ++i) {
        _indices.push_back(static_cast<std::uint16_t>(_indices[i] + shift));
    }
    // Moves the base as far as stroking moved it for the outline, so that the next line's indices
    // start behind this copy.
    param->baseIndex += to.baseIndex - from.baseIndex;
}

std::uint32_t PolylineToSDF::getIndexCountWithin(std::uint32_t vertexLimit) const {
    // A line's indices refer only to its own vertices, which come after those of the lines
    // before. Of the line that passes the limit, the triangles before the first one that reaches
    // past it are kept; past 65535 its indices wrap, and come out below its first vertex.
    std::uint32_t firstVertex = 0;
    std::uint32_t count = 0;
    for (const auto& [vertices, indices] : _lineEnds) {
        // With line ends (8, 18) and (20, 48) and a limit of 12, the first line counts whole, 18
        // indices. In the second, triangle 8, 9, 10 raises the count to 21, and 10, 11, 12 ends
        // it.
        if (vertices > vertexLimit) {
            constexpr std::uint32_t kTriangle = 3;
            while (count + kTriangle <= indices) {
                const auto* triangle = &_indices[count];
                const bool inside = std::all_of(triangle, triangle + kTriangle, [&](auto index) {
                    return index >= firstVertex && index < vertexLimit;
                });
                if (!inside) {
                    break;
                }
                count += kTriangle;
            }
            break;
        }
        firstVertex = vertices;
        count = indices;
    }
    return count;
}

void PolylineToSDF::fillVertices(base::container::ByteArray* vertices,
                                 base::container::ByteArray* indices) const {
    FillVertices(_vertices, _indices, vertices, indices);
}

}  // namespace orvex::geometry::line::renderable
