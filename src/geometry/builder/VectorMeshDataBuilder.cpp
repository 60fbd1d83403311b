/*
 * Turns footprints and ready-made solids into two lists, faces and edges, and merges these into
 * meshes. The lists are paired by position: both fill methods open an item in each, even for a
 * solid without an outline, and `pack` reads the same position from both. Budgets and limits are
 * checked before an item is built, except for the vertices of an extruded polygon, which are
 * counted once it stands and dropped again if refused. `BuildVectorMeshData` then has `Batcher`
 * group the items of each style collection and makes one mesh of each batch.
 */
#include "geometry/builder/VectorMeshDataBuilder.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <span>

#include "geometry/builder/Batching.h"
#include "geometry/builder/Triangulator.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/vyr/TileShapeData.h"
#include "geometry/style/IStyleManager.h"
#include "math/Truncate.h"

namespace orvex::geometry::builder {
namespace {

using buffer::kUnitNormal;
using buffer::VectorMeshBufferListT;
using serialization::vyr::BufferSet;
using serialization::vyr::VectorMeshData;

using Normal = std::array<std::int8_t, 4>;

constexpr std::size_t kIndicesPerLine = 2;
constexpr std::size_t kIndicesPerTriangle = 3;
constexpr std::size_t kIndicesPerWall = 6;

/// The cosine of about 41 degrees. A corner that turns more gets a vertical edge.
constexpr float kSharpCorner = 0.75f;

void appendIndices(std::vector<std::uint16_t>& target, std::initializer_list<std::size_t> indices) {
    for (const std::size_t index : indices) {
        target.push_back(static_cast<std::uint16_t>(index));
    }
}

/// Leaves out a last primitive that is incomplete: merged, it would shift all that follow.
void appendPrimitives(std::vector<std::uint16_t>& target, std::span<const std::uint16_t> indices,
                      std::size_t indicesPerPrimitive) {
    // With 8 indices and 3 to a triangle, 8 % 3 = 2 are left out and 6 are appended.
    const auto whole = indices.first(indices.size() - indices.size() % indicesPerPrimitive);
    target.insert(target.end(), whole.begin(), whole.end());
}

/// Appends one extruded polygon to a list, whose item it opens. Face vertex i and edge vertex i are
/// both the roof's corner above point i.
template <typename T>
class Extruder {
public:
    // Opens an item in both lists and notes how many vertices their pages hold already, since
    // indices count from the item's own first vertex. `data.style` is dereferenced here, so the
    // caller must have checked it. `_up` is made from `_top` and `_foot`, which must therefore
    // stay declared before it. A negative height turns `_up` downwards, and the wall normals round
    // with it.
    Extruder(VectorMeshBufferListT<T>& buffers, const ExtrudedPolygonDataT<T>& data)
        : _faces(buffers.faces.openItem()),
          _edges(buffers.edges.openItem()),
          _points(data.points),
          _firstFaceVertex(_faces.vertices.size()),
          _firstEdgeVertex(_edges.vertices.size()),
          _uv(getPaletteUv(*data.style)),
          _foot(data.baseHeight),
          _top(data.baseHeight + data.height),
          _up(Vector3(0, 0, _top - _foot).normalizedCopy()) {}

    // Has to run before the walls and corner edges: they use the number of a point as the index of
    // its edge vertex, which holds only while the roof's vertices are the first of the item.
    void addRoof(std::span<const std::uint16_t> triangles) {
        for (std::size_t i = 0; i < _points.size(); ++i) {
            _faces.vertices.push_back({_at(i, _top), _uv, {0, 0, kUnitNormal, 0}});
            _edges.vertices.push_back({_at(i, _top), _uv});
        }
        appendPrimitives(_faces.indices, triangles, kIndicesPerTriangle);
    }

    /// Each wall comes with the roof's edge above it.
    void addWalls(const PointRun& run) {
        // A run of n points gives n - 1 walls: first 4 and count 3 give the walls 4 to 5 and 5 to
        // 6. A count of 0 or 1 gives none.
        for (std::size_t i = run.first; i + 1 < std::size_t{run.first} + run.count; ++i) {
            // Every wall gets four vertices of its own, because neighbouring walls and the roof
            // meet at the same positions but have different normals.
            const std::size_t m = _faces.vertices.size() - _firstFaceVertex;
            const Normal normal = _wallNormal(i);
            for (const std::size_t end : {i, i + 1}) {
                _faces.vertices.push_back({_at(end, _foot), _uv, normal});
                _faces.vertices.push_back({_at(end, _top), _uv, normal});
            }
            // The vertices are m at the foot and m + 1 at the top of the wall's start, then m + 2
            // and m + 3 likewise at its end. Both triangles share the diagonal from m + 1 to m + 2
            // and wind the same way.
            appendIndices(_faces.indices, {m, m + 2, m + 1, m + 1, m + 2, m + 3});
            appendIndices(_edges.indices, {i, i + 1});
        }
    }

    // Compares the directions before and after each inner point of the run. A right angle has a
    // dot product of 0, below `kSharpCorner`, and gets an edge; a turn of 30 degrees has about
    // 0.87 and gets none.
    void addCornerEdges(const PointRun& run) {
        const std::size_t last = LastPointOf(run);
        for (std::size_t i = run.first + 1; i < last; ++i) {
            if (_direction(i - 1).dot(_direction(i)) < kSharpCorner) {
                _addVerticalEdge(i);
            }
        }
        // The loop leaves out the ends of a run, as they have a wall on one side only. A run that
        // ends at the position of the polygon's first point gets its edge there whatever the
        // angle.
        if (_points[last] == _points[0]) {
            _addVerticalEdge(last);
        }
    }

    /// Even a run without a wall looks at the point after its first.
    static std::size_t LastPointOf(const PointRun& run) {
        // Counts 0 and 1 are taken as 2, so first 5 with count 1 gives 6. `addCornerEdges` reads
        // the point at this number without a check, which is why `FillExtrudedPolygon` first
        // removes the runs where it is past the points.
        return run.first + std::max<std::size_t>(run.count, 2) - 1;
    }

private:
    using Vector2 = math::algebra::Vector2T<T>;
    using Vector3 = math::algebra::Vector3T<T>;

    math::algebra::Vector4T<T> _at(std::size_t point, T z) const {
        return {_points[point].x, _points[point].y, z, 0};
    }

    /// From a point to the next.
    Vector2 _direction(std::size_t point) const {
        return (_points[point + 1] - _points[point]).normalizedCopy();
    }

    // Up crossed with the wall's direction points to the left of that direction: with `_up` at +z,
    // a wall along +x gets a normal along +y.
    Normal _wallNormal(std::size_t point) const {
        const Vector3 normal = _up.cross(Vector3(_direction(point), 0)) * kUnitNormal;
        return {math::truncateTo<std::int8_t>(normal.x), math::truncateTo<std::int8_t>(normal.y), 0,
                0};
    }

    void _addVerticalEdge(std::size_t point) {
        // The index is taken before the vertex is appended, so the current size is the number that
        // the new vertex will get. The other end is the roof's corner above the point.
        appendIndices(_edges.indices, {point, _edges.vertices.size() - _firstEdgeVertex});
        _edges.vertices.push_back({_at(point, _foot), _uv});
    }

    typename buffer::IndexedPool<buffer::VectorMeshVertexT<T>>::Page& _faces;
    typename buffer::IndexedPool<buffer::VectorMeshEdgeVertexT<T>>::Page& _edges;
    std::span<const Vector2> _points;
    std::size_t _firstFaceVertex;
    std::size_t _firstEdgeVertex;
    std::array<std::int16_t, 2> _uv;
    T _foot;
    T _top;
    Vector3 _up;
};

/// The length of the walls that stand along `runs`, in the units of the points.
template <class Points>
double lengthOf(const Points& points, std::span<const PointRun> runs) {
    // Walks the same pairs of points as `addWalls`, so a stretch that two runs share counts twice,
    // just as its walls are built twice.
    double length = 0;
    for (const PointRun& run : runs) {
        for (std::size_t i = run.first; i + 1 < std::size_t{run.first} + run.count; ++i) {
            const double dx = static_cast<double>(points[i + 1].x) - points[i].x;
            const double dy = static_cast<double>(points[i + 1].y) - points[i].y;
            length += std::hypot(dx, dy);
        }
    }
    return length;
}

std::size_t countWalls(std::span<const PointRun> runs) {
    std::size_t walls = 0;
    for (const PointRun& run : runs) {
        // A count of 0 is raised to 1 before the subtraction, which would otherwise wrap round.
        // Runs of 5, 1 and 0 points have 4 + 0 + 0 walls.
        walls += std::max<std::size_t>(run.count, 1) - 1;
    }
    return walls;
}

template <typename T>
BufferCounts countsOf(const buffer::VectorMeshBufferT<T>& item) {
    return {item.faces.vertices.size(), item.faces.indices.size(), item.edges.vertices.size(),
            item.edges.indices.size()};
}

/// Splits a range into parts of whole solids, each with its box, in drawing order, so that a
/// device can leave out the parts that lie outside the view.
class PartMaker {
public:
    // Takes the items in the order in which they are appended to the buffer, because the offsets
    // of the parts are running sums of their index counts.
    template <class Vertex>
    void add(const buffer::IndexedSpan<Vertex>& item) {
        if (item.indices.empty()) {
            return;
        }
        // A solid is never split, so a part may grow past `kPartIndices`. Of three items with 200
        // indices each, the second joins the first, as 200 is below 300, and the third opens a new
        // part at offset 400.
        if (_parts.empty() || _parts.back().indexCount >= kPartIndices) {
            // The box starts inside out, so that the first position sets both its corners.
            constexpr float kHighest = std::numeric_limits<float>::max();
            _parts.push_back({.indexOffset = _indexCount,
                              .min = {kHighest, kHighest, kHighest},
                              .max = {-kHighest, -kHighest, -kHighest}});
        }
        graphics::renderable::DrawPart& part = _parts.back();
        // Goes through the indices and not the vertices, so that a vertex no primitive uses can't
        // widen the box.
        for (const std::uint16_t index : item.indices) {
            const auto& position = item.vertices[index].position;
            part.min = {std::min<float>(part.min.x, position.x),
                        std::min<float>(part.min.y, position.y),
                        std::min<float>(part.min.z, position.z)};
            part.max = {std::max<float>(part.max.x, position.x),
                        std::max<float>(part.max.y, position.y),
                        std::max<float>(part.max.z, position.z)};
        }
        const auto count = static_cast<std::uint32_t>(item.indices.size());
        part.indexCount += count;
        _indexCount += count;
    }

    /// A range of a single part is drawn whole anyway.
    std::vector<graphics::renderable::DrawPart> take() {
        if (_parts.size() < 2) {
            _parts.clear();
        }
        return std::move(_parts);
    }

private:
    /// A hundred triangles or 150 lines: small enough to leave out most of what a tile at the
    /// edge of the view has outside it, large enough that testing the boxes costs little.
    static constexpr std::uint32_t kPartIndices = 300;

    std::vector<graphics::renderable::DrawPart> _parts;
    std::uint32_t _indexCount = 0;
};

// Sizes both buffer sets by the batch's counts, then appends its items. The part makers see the
// items in the same order as the buffers do; otherwise the boxes would belong to other indices.
template <typename T>
VectorMeshData pack(const VectorMeshBufferListT<T>& buffers, const BufferInfo& batch,
                    const VectorMeshDataT<T>& data, const std::shared_ptr<style::IStyles>& styles) {
    const BufferCounts& counts = batch.counts;
    VectorMeshData packed{
        styles, BufferSet(data.vertexComponent, counts.vertexCount, counts.indexCount),
        BufferSet(data.edgeVertexComponent, counts.edgeVertexCount, counts.edgeIndexCount)};
    PartMaker faceParts;
    PartMaker edgeParts;
    for (const std::size_t position : batch.buffers) {
        packed.buffers.append(buffers.faces[position]);
        packed.edgeBuffers.append(buffers.edges[position]);
        faceParts.add(buffers.faces[position]);
        edgeParts.add(buffers.edges[position]);
    }
    packed.buffers.addStyledRange(*styles);
    // The parts go to the last renderable, so they are set right after the range is added.
    packed.buffers.renderables.back().parts = faceParts.take();
    // A batch without any outline gets no edge range, and so nothing to draw there.
    if (counts.edgeIndexCount > 0) {
        packed.edgeBuffers.addStyledRange(*styles);
        packed.edgeBuffers.renderables.back().parts = edgeParts.take();
    }
    return packed;
}

}  // namespace

template <typename T>
bool VectorMeshDataBuilder<T>::FillExtrudedPolygon(Buffers* buffers,
                                                   const ExtrudedPolygonDataT<T>& data,
                                                   polygon::processing::ClippingAllowance* clipping,
                                                   serialization::FillBudget* fills,
                                                   serialization::VertexBudget* vertices) {
    thread_local std::vector<std::uint16_t> roof;
    polygon::processing::TriangulatorT<T>::ClipEars(&roof, data.points, data.ringSizes, clipping);
    // Checking the sum is enough: it is not finite if either height is infinite or NaN, or if
    // adding them overflows.
    if (roof.empty() || !data.style || !std::isfinite(data.baseHeight + data.height)) {
        return false;
    }

    thread_local std::vector<PointRun> runs;
    // Copied because `data` is const and the runs that pass the points have to go. With 4 points,
    // a run of first 2 and count 3 ends at point 4 and is removed.
    runs = data.outlines;
    std::erase_if(runs, [&](const PointRun& run) {
        return Extruder<T>::LastPointOf(run) >= data.points.size();
    });
    // Checked before building, since runs that overlap can ask for millions of walls.
    if (roof.size() + countWalls(runs) * kIndicesPerWall > kMaxBatchIndices) {
        logOversizedItem();
        return false;
    }
    // Comes after the checks above, so a solid that they leave out takes nothing from `fills`.
    if (fills && !fills->take(serialization::areaOf(data.points, roof) +
                              fills->wallsCover(lengthOf(data.points, runs), data.height))) {
        return false;
    }

    Extruder<T> extruder(*buffers, data);
    extruder.addRoof(roof);
    for (const PointRun& run : runs) {
        extruder.addWalls(run);
    }
    for (const PointRun& run : runs) {
        extruder.addCornerEdges(run);
    }
    buffers->closeItem();
    const std::size_t last = buffers->size() - 1;
    // The number of vertices is known only now, since it depends on how many corners were sharp. A
    // refused solid is dropped from both lists, which keeps their positions paired.
    if (vertices && !vertices->take(buffers->faces.vertexCountFrom(last) +
                                    buffers->edges.vertexCountFrom(last))) {
        buffers->faces.dropLast();
        buffers->edges.dropLast();
        return false;
    }
    return true;
}

template <typename T>
bool VectorMeshDataBuilder<T>::FillPolygonMesh(Buffers* buffers, const PolygonMeshDataT<T>& data,
                                               serialization::FillBudget* fills) {
    using serialization::indicesFit;
    const bool hasEdges = !data.edgeVertices.empty() && data.edgeIndices.size() >= kIndicesPerLine;
    // The order matters: `fills` is asked last, so a mesh refused for another reason takes nothing
    // from it, and `solidCover` gets only indices that name a vertex. Normals beyond the number of
    // vertices are ignored.
    if (data.indices.size() < kIndicesPerTriangle || !data.style ||
        data.normals.size() < data.vertices.size() ||
        !indicesFit(data.indices, data.vertices.size()) ||
        (hasEdges && !indicesFit(data.edgeIndices, data.edgeVertices.size())) ||
        (fills && !fills->take(fills->solidCover(data.vertices, data.indices)))) {
        return false;
    }

    auto& faces = buffers->faces.openItem();
    // Opened even if `hasEdges` is false; the empty item keeps the edges in step with the faces.
    auto& edges = buffers->edges.openItem();
    const auto uv = getPaletteUv(*data.style);
    for (std::size_t i = 0; i < data.vertices.size(); ++i) {
        const auto [x, y, z] = data.normals[i];
        faces.vertices.push_back({data.vertices[i], uv, {x, y, z, 0}});
    }
    appendPrimitives(faces.indices, data.indices, kIndicesPerTriangle);
    if (hasEdges) {
        for (const auto& position : data.edgeVertices) {
            edges.vertices.push_back({position, uv});
        }
        appendPrimitives(edges.indices, data.edgeIndices, kIndicesPerLine);
    }
    buffers->closeItem();
    return true;
}

template <typename T>
std::shared_ptr<serialization::IShapeData> VectorMeshDataBuilder<T>::BuildVectorMeshData(
    const VectorMeshDataT<T>& data) {
    auto shapeData = std::make_shared<serialization::vyr::VectorMeshShapeData>();
    shapeData->tile = data.tile;
    shapeData->labels = data.labels;

    for (const auto& [name, buffers] : data.buffers) {
        // Needs `stylesSet` to be set. A collection whose styles it does not have is left out,
        // without an entry in `meshes`.
        const auto styles = data.stylesSet->getStyles(name);
        if (!styles) {
            continue;
        }
        Batcher batcher;
        // Each item is added, empty or not, so that the numbers in a batch are positions in
        // `buffers`, as `pack` takes them.
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            batcher.add(countsOf(buffers[i]));
        }
        std::vector<VectorMeshData>& meshes = shapeData->meshes[name];
        for (const BufferInfo& batch : batcher.getBatches()) {
            meshes.push_back(pack(buffers, batch, data, styles));
        }
    }
    return shapeData;
}

template class VectorMeshDataBuilder<float>;

}  // namespace orvex::geometry::builder
