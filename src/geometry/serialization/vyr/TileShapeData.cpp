/*
 * Turns the records of a built tile into a scene shape and accounts for the memory that its
 * meshes, pictures and labels take. Reservation comes first: it drops mesh records that find no
 * room, or clears the labels. Meshes may then be made ahead for the records that stay, and
 * `toShape` gives them their buffers, adds the labels and tells the shape what was held, lacked
 * and kept. The base class drives these steps, while the derived kinds walk their own tables.
 * Those walks must visit the records in one order, since meshes made ahead are matched by position
 * and not by name.
 */
#include "geometry/serialization/vyr/TileShapeData.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "common/Log.h"
#include "geometry/label/ILabelsContainer.h"
#include "geometry/primitive/PrimitiveData.h"
#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/TileLabels.h"
#include "geometry/serialization/vyr/TileMeshes.h"
#include "graphics/buffer/MeshMemory.h"
#include "graphics/buffer/VertexComponent.h"
#include "image/LabelMemory.h"
#include "math/Scalar.h"
#include "scene/ISceneManager.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/LabelContainerMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileSystem.h"

namespace orvex::geometry::serialization::vyr {
namespace {

using graphics::PrimitiveType;

constexpr const char* kOutlineSuffix = "_outline";

/// Beyond any vertex, and yet finite when a shape's scale multiplies it.
constexpr double kUnlimitedExtent = std::numeric_limits<float>::max();

/// Moves the buffer sets that `part` names out of each record of `table`.
template <class Table, class Part>
std::vector<BufferSet> takeFrom(Table& table, std::initializer_list<Part> parts) {
    // Each record stays in its table with moved-from members, so the number of records does not
    // change. All parts of one record come before the next: two solids give fill, edges, fill,
    // edges.
    std::vector<BufferSet> taken;
    for (auto& [name, records] : table) {
        for (auto& record : records) {
            for (const Part part : parts) {
                taken.push_back(std::move(record.*part));
            }
        }
    }
    return taken;
}

/// What a mesh of `buffers` takes: their bytes here, and as much again in buffers of a device,
/// which have room for the next power of two.
std::uint64_t bytesOf(const BufferSet& buffers) {
    // A set that lacks its component, vertices or indices counts as nothing, which also keeps the
    // lines below from following a null pointer.
    if (!buffers.vertexComponent || !buffers.vertices || !buffers.indices) {
        return 0;
    }
    // With 1000 vertices of 12 bytes and 1500 indices, the copy here takes 12000 + 3000 bytes. The
    // device's room is 1024 vertices and 2048 indices, 12288 + 4096 bytes, unless the two maxima
    // cap it lower, so the sum is 31384.
    const std::uint64_t vertexSize = buffers.vertexComponent->getVertexSize();
    const std::uint64_t vertexRoom =
        std::min(math::getPowerNumber(buffers.vertexCount), VertexMaxSize);
    const std::uint64_t indexRoom =
        std::min(math::getPowerNumber(buffers.indexCount), IndexMaxSize);
    return buffers.vertices->getLength() + buffers.indices->getLength() + vertexRoom * vertexSize +
           indexRoom * sizeof(std::uint16_t);
}

/// The colour and three links of a node of a tree map, ahead of its pair.
constexpr std::uint64_t kTreeNodeLinks = 4 * sizeof(void*);

/// What one copy of a pickable part's indices and tags takes. The part has one, and the chunk
/// that its mesh picks it by makes another.
std::uint64_t indicesAndTagsOf(const EntityData& entity) {
    // Capacity is counted and not size, since the spare room of a vector is allocated too.
    std::uint64_t bytes = blockOf(entity.indices.capacity() * sizeof(std::uint16_t));
    for (const auto& [key, text] : entity.tags) {
        bytes += blockOf(kTreeNodeLinks + sizeof(std::pair<const std::string, std::string>)) +
                 heapOf(key) + heapOf(text);
    }
    return bytes;
}

/// What the points of a pickable part take, with the block that shares them.
std::uint64_t bytesOf(const std::vector<math::Vector4f>& points) {
    // `sizeof(points)` is the size of the vector object, whatever it contains; its elements are a
    // block of their own, which the second term counts.
    return blockOf(sizeof(points) + 2 * sizeof(void*)) +
           blockOf(points.capacity() * sizeof(math::Vector4f));
}

/// Holds the points of a mesh's pickable parts, and the room of what its chunks keep for picking,
/// until the last part or chunk that shares them goes.
struct PickingRoom {
    base::concurrency::MemoryBudget::Share room;
    std::vector<std::shared_ptr<std::vector<math::Vector4f>>> points;
};

/// What the pickable parts of `buffers` take: `own`, their records here, which go with the
/// buffers, and `kept`, the points that they share with their mesh's chunks and the chunks' own
/// indices and tags, which stay for as long as the mesh does. Parts that share their points count
/// them once.
struct PickingBytes {
    std::uint64_t own = 0;
    std::uint64_t kept = 0;
};

PickingBytes pickingBytesOf(const BufferSet& buffers) {
    PickingBytes bytes;
    // Without pickable parts not even a `PickingRoom` is counted, so `reserveMeshes` sees 0 in
    // `kept` and makes none.
    if (buffers.entities.empty()) {
        return bytes;
    }
    bytes.own = blockOf(buffers.entities.capacity() * sizeof(EntityData));
    std::vector<const std::vector<math::Vector4f>*> points;
    points.reserve(buffers.entities.size());
    for (const EntityData& entity : buffers.entities) {
        const std::uint64_t copy = indicesAndTagsOf(entity);
        bytes.own += copy;
        bytes.kept += copy;
        if (entity.points) {
            points.push_back(entity.points.get());
        }
    }
    // Equal addresses must lie side by side for `unique` to find the repeats. Where two parts
    // share one list and a third has its own, three pointers become two and the shared list is
    // counted once.
    std::ranges::sort(points);
    const auto [end, last] = std::ranges::unique(points);
    points.erase(end, last);
    for (const auto* each : points) {
        bytes.kept += bytesOf(*each);
    }
    // Matches what `holdWithPoints` allocates: one shared `PickingRoom`, and a list of pointers
    // reserved for every part, those without points included.
    bytes.kept += blockOf(sizeof(PickingRoom) + 2 * sizeof(void*)) +
                  blockOf(sizeof(std::shared_ptr<void>) * buffers.entities.size());
    return bytes;
}

/// Makes the pickable parts of `buffers`, and the chunks that their mesh makes of them, share
/// their points through one `PickingRoom` that holds `room`.
void holdWithPoints(BufferSet& buffers, base::concurrency::MemoryBudget::Share room) {
    auto held = std::make_shared<PickingRoom>();
    held->room = std::move(room);
    held->points.reserve(buffers.entities.size());
    for (EntityData& entity : buffers.entities) {
        if (!entity.points) {
            continue;
        }
        // The first owner must be stored before the part's pointer is replaced. In the other order
        // `held` would keep a pointer that owns `held` itself, and neither the points nor the room
        // would ever be freed.
        held->points.push_back(entity.points);
        // The aliasing constructor keeps the address of the points but counts references on
        // `held`. Whoever copies this pointer therefore keeps the room and all the lists in it
        // alive, not just one list.
        entity.points = std::shared_ptr<std::vector<math::Vector4f>>(held, entity.points.get());
    }
}

}  // namespace

// Hands a lambda to `_reserveMeshes` of the derived kind, which removes each record that the
// lambda refuses. The room for picking comes back from `reserve` and moves into the points, so
// that it lasts as long as they do.
void TileShapeData::reserveMeshes() {
    graphics::buffer::MeshReservation meshes(_meshShares);
    _keptIndices = 0;
    _wholeIndices = 0;
    _meshHeld = 0;
    // A mesh and its pickable parts find room together or are left out together.
    _reserveMeshes([&](BufferSet& buffers, BufferSet* more) {
        const PickingBytes picking = pickingBytesOf(buffers);
        const PickingBytes morePicking = more ? pickingBytesOf(*more) : PickingBytes{};
        auto kept = meshes.reserve(
            bytesOf(buffers) + picking.own + (more ? bytesOf(*more) + morePicking.own : 0),
            picking.kept + morePicking.kept);
        // Added before the answer is looked at, so that meshes left out count too. Of two meshes
        // with 300 and 600 indices where the second finds no room, 300 are kept out of 900.
        _wholeIndices += buffers.indexCount + (more ? more->indexCount : 0);
        if (!kept) {
            return false;
        }
        // The edges' room is split off first, because the next step gives the remainder away. With
        // 500 bytes for the fill and 200 for the edges, a share of 700 becomes 200 and 500, and
        // each goes with its own points.
        if (more && morePicking.kept > 0) {
            holdWithPoints(*more, kept->split(morePicking.kept));
        }
        if (picking.kept > 0) {
            holdWithPoints(buffers, std::move(*kept));
        }
        _keptIndices += buffers.indexCount + (more ? more->indexCount : 0);
        _meshHeld += picking.kept + morePicking.kept;
        return true;
    });
    // Read only once the walk is over, as both figures must cover all the records.
    _meshShortfall = meshes.shortfall();
    _meshBytes = meshes.allBytes();
    if (meshes.leftOut() > 0) {
        common::log2Error(common::kCoreTag,
                          "%llu meshes of tile %d/%d/%d, of %llu bytes, are left out: the meshes "
                          "of the process hold %llu of the %llu bytes that they may take; the "
                          "tile is asked for again once there is room",
                          static_cast<unsigned long long>(meshes.leftOut()), tile.level, tile.row,
                          tile.column, static_cast<unsigned long long>(meshes.leftOutBytes()),
                          static_cast<unsigned long long>(meshes.memory().held()),
                          static_cast<unsigned long long>(meshes.memory().budget()));
    }
}

void TileShapeData::leaveOutLabels(std::uint64_t count, std::uint64_t bytes) {
    logLabelsLeftOut(count, tile, bytes, image::LabelMemory::process());
    labels.clear();
    _labelShortfall = bytes;
    // Makes a later `reserveLabels` return at once, so that the shortfall set here stands.
    _labelsLeftOut = true;
}

void TileShapeData::reserveLabels() {
    if (_labelsLeftOut) {
        return;
    }
    auto& memory = image::LabelMemory::process();
    std::uint64_t bytes = 0;
    std::uint64_t count = 0;
    bool fits = true;
    // The walk goes on after a set that does not fit, since the shortfall must cover all the sets;
    // only the reserving stops. With sets of 40, 80 and 10 bytes and room for 100, the first is
    // reserved, the second fails, the third is not tried, and the shortfall is 130.
    for (const auto& [name, labelSet] : labels) {
        bytes += labelSet->bytes;
        count += labelSet->labels.size();
        if (fits && labelSet->bytes > 0) {
            if (auto share = memory.reserve(labelSet->bytes)) {
                labelSet->room = std::move(*share);
            } else {
                fits = false;
            }
        }
    }
    if (fits) {
        return;
    }
    // What the sets that did fit reserved goes back with them.
    logLabelsLeftOut(count, tile, bytes, memory);
    labels.clear();
    _labelShortfall = bytes;
}

std::shared_ptr<scene::IShape> TileShapeData::toShape(scene::ISceneManager* sceneManager,
                                                      graphics::device::IGraphicsDevice*,
                                                      IGeometryManager*) const {
    auto shape = scene::factory::ShapeFactory::CreateShape();
    // Must run before the labels are added, to keep the geometry first. For lines, polygons and
    // solids it also uses up the meshes made ahead, which a const method can do because
    // `_prepared` is mutable.
    const std::uint64_t buffersHeld = _addMeshes(*sceneManager->getRenderView(), *shape);
    for (const auto& [name, labelSet] : labels) {
        const auto mesh = std::make_shared<scene::mesh::LabelContainerMesh>(labelSet);
        mesh->setName(name);
        shape->addMesh(mesh);
    }
    _placement.applyTo(*shape);
    // A 0 here means that this kind of memory lacked nothing.
    const scene::node::shape::RoomShortfall lacked{.meshBytes = _meshShortfall,
                                                   .pictureBytes = _getPictureShortfall(),
                                                   .labelBytes = _labelShortfall};
    shape->setShortfall(lacked.toReadWhole(
        {.meshBytes = _meshBytes, .pictureBytes = _getPictureBytes(), .labelBytes = _labelsAsked}));
    std::uint64_t labelsHeld = 0;
    for (const auto& [name, labelSet] : labels) {
        labelsHeld += labelSet->room.bytes();
    }
    // The mesh figure joins the picking room, which lives with the points, and what the upload
    // reports for the buffers. The shares in `_meshShares` are not in it, as they are let go with
    // the copies here.
    shape->setHeld({.meshBytes = _meshHeld + buffersHeld,
                    .pictureBytes = _getPictureHeld(),
                    .labelBytes = labelsHeld});
    // `indices` falls below `wholeIndices` when meshes with indices were left out. Both are 0
    // where `reserveMeshes` has not run.
    shape->setCover({.times = cover,
                     .lines = lineCover,
                     .indices = _keptIndices,
                     .wholeIndices = _wholeIndices});
    return shape;
}

// If `reserveMeshes` dropped records after this, the number of meshes made ahead would no longer
// fit and `VectorMeshes` would discard them all. Textured tiles make none, so `_prepared` stays
// empty for them.
void TileShapeData::prepareMeshes(double tileSize) {
    _prepared = _makeMeshParts(_getHalfExtent(tileSize));
}

double TileShapeData::_getHalfExtent(const view::IRenderView& view) const {
    // Tested before the tile system is asked, so that data without a tile never looks up a level
    // there.
    if (getScale().x == 0) {
        return kUnlimitedExtent;
    }
    return _getHalfExtent(getTileSystem(view).getTileInfoPerLevel(tile.level)->tileSize);
}

double TileShapeData::_getHalfExtent(double tileSize) const {
    // Dividing by the scale gives payload units: a side of 1000 at a scale of 0.25 gives 500 /
    // 0.25 = 2000.
    return getScale().x == 0 ? kUnlimitedExtent : tileSize / 2 / getScale().x;
}

// The exchange empties the data's own list, so a second `toShape` finds nothing there and cannot
// hand out the same meshes again.
TileShapeData::VectorMeshes::VectorMeshes(const TileShapeData& data, const view::IRenderView& view,
                                          std::size_t count)
    : _data(data), _view(view), _prepared(std::exchange(data._prepared, {})) {
    // Made for other records, they would not fit these.
    if (_prepared.size() != count) {
        _prepared.clear();
    }
}

std::shared_ptr<scene::IMesh> TileShapeData::VectorMeshes::next(const BufferSet& buffers,
                                                                const std::string& name,
                                                                PrimitiveType type) {
    // Meshes made ahead are taken by position, and `name` and `type` matter only for a new one, so
    // callers must ask in the order of `_makeMeshParts`. The upload comes before the move, which
    // leaves the slot null.
    if (_next < _prepared.size()) {
        auto& mesh = _prepared[_next++];
        _givenBack += UploadVectorMesh(_view, *mesh, buffers);
        return std::move(mesh);
    }
    // Worked out at the first new mesh and kept for the others, so a shape whose meshes were all
    // made ahead never needs it.
    if (!_halfExtent) {
        _halfExtent = _data._getHalfExtent(_view);
    }
    auto mesh = MakeVectorMeshParts(buffers, name, type, *_halfExtent);
    _givenBack += UploadVectorMesh(_view, *mesh, buffers);
    return mesh;
}

std::uint64_t VectorShapeData::_addMeshes(const view::IRenderView& view,
                                          scene::IShape& shape) const {
    // The total is needed before the first mesh is handed out, as it decides whether those made
    // ahead are used.
    std::size_t count = 0;
    for (const auto& [name, batches] : meshes) {
        count += batches.size();
    }
    VectorMeshes made(*this, view, count);
    for (const auto& [name, batches] : meshes) {
        for (const VectorData& batch : batches) {
            shape.addMesh(made.next(batch.buffers, name, PrimitiveType::Triangles));
        }
    }
    return made.givenBack();
}

// Must mirror the loops of `_addMeshes`. The check in `VectorMeshes` compares only the count, so a
// different order would pass it and give a mesh the buffers of another batch.
TileShapeData::Meshes VectorShapeData::_makeMeshParts(double halfExtent) const {
    Meshes parts;
    for (const auto& [name, batches] : meshes) {
        for (const VectorData& batch : batches) {
            parts.push_back(
                MakeVectorMeshParts(batch.buffers, name, PrimitiveType::Triangles, halfExtent));
        }
    }
    return parts;
}

std::vector<BufferSet> VectorShapeData::takeBuffers() {
    return takeFrom(meshes, {&VectorData::buffers});
}

std::vector<BufferSet> VectorMeshShapeData::takeBuffers() {
    return takeFrom(meshes, {&VectorMeshData::buffers, &VectorMeshData::edgeBuffers});
}

std::vector<BufferSet> RasterMeshShapeData::takeBuffers() {
    return takeFrom(meshes, {&RasterMeshData::buffers});
}

std::uint64_t VectorMeshShapeData::_addMeshes(const view::IRenderView& view,
                                              scene::IShape& shape) const {
    std::size_t count = 0;
    for (const auto& [name, batches] : meshes) {
        // Each batch gives a fill and an outline: lists of 3 and 2 batches give 10 meshes.
        // Counting 5 would make `VectorMeshes` discard the 10 made ahead.
        count += 2 * batches.size();
    }
    VectorMeshes made(*this, view, count);
    for (const auto& [name, batches] : meshes) {
        for (const VectorMeshData& batch : batches) {
            shape.addMesh(made.next(batch.buffers, name, PrimitiveType::Triangles));
            shape.addMesh(
                made.next(batch.edgeBuffers, name + kOutlineSuffix, PrimitiveType::Lines));
        }
    }
    return made.givenBack();
}

TileShapeData::Meshes VectorMeshShapeData::_makeMeshParts(double halfExtent) const {
    Meshes parts;
    for (const auto& [name, batches] : meshes) {
        for (const VectorMeshData& batch : batches) {
            parts.push_back(
                MakeVectorMeshParts(batch.buffers, name, PrimitiveType::Triangles, halfExtent));
            parts.push_back(MakeVectorMeshParts(batch.edgeBuffers, name + kOutlineSuffix,
                                                PrimitiveType::Lines, halfExtent));
        }
    }
    return parts;
}

std::uint64_t RasterMeshShapeData::_addMeshes(const view::IRenderView& view,
                                              scene::IShape& shape) const {
    // Made once for the whole tile and ahead of the loop, since each mesh is built against this
    // same table.
    const GraphicsTextureTable uploaded = MakeTexture(view, textures);
    std::uint64_t givenBack = 0;
    for (const auto& [name, list] : meshes) {
        for (const RasterMeshData& data : list) {
            const auto mesh = MakeRasterMesh(view, data, uploaded, name);
            givenBack += bytesOfOwnBuffers(*mesh);
            shape.addMesh(mesh);
        }
    }
    return givenBack;
}

}  // namespace orvex::geometry::serialization::vyr

namespace orvex::geometry::serialization::vyr {
namespace {

/// Keeps the records of each list that `mayStay` lets stay, in their order.
template <class Table, class MayStay>
void keepWhere(Table& table, const MayStay& mayStay) {
    for (auto& [name, records] : table) {
        // `erase_if` runs the test once for each record, which matters because reserving takes
        // room and adds to the counts. A list that loses all its records stays under its name and
        // gives no mesh.
        std::erase_if(records, [&](auto& record) { return !mayStay(record); });
    }
}

}  // namespace

void VectorShapeData::_reserveMeshes(const std::function<bool(BufferSet&, BufferSet*)>& reserve) {
    keepWhere(meshes, [&](VectorData& record) { return reserve(record.buffers, nullptr); });
}

void VectorMeshShapeData::_reserveMeshes(
    const std::function<bool(BufferSet&, BufferSet*)>& reserve) {
    // Fill and edges go into one call, so a solid never stays without its outline, nor the outline
    // alone.
    keepWhere(meshes,
              [&](VectorMeshData& record) { return reserve(record.buffers, &record.edgeBuffers); });
}

std::uint64_t RasterMeshShapeData::_getPictureShortfall() const {
    // Asked for again, the tile reserves all of its pictures anew while this shape still holds
    // the textures of those that it kept.
    const bool lacked =
        std::ranges::any_of(textures, [](const auto& entry) { return entry.second.room.lacked; });
    // With pictures of 4, 2 and 1 MB of which the second lacked room, this answers 7 MB and not 2,
    // while `_getPictureHeld` answers 5.
    return lacked ? _getPictureBytes() : 0;
}

std::uint64_t RasterMeshShapeData::_getPictureBytes() const {
    std::uint64_t all = 0;
    for (const auto& [id, texture] : textures) {
        all += texture.room.bytes;
    }
    return all;
}

std::uint64_t RasterMeshShapeData::_getPictureHeld() const {
    std::uint64_t held = 0;
    for (const auto& [id, texture] : textures) {
        // A picture that lacked room still carries its size, so it has to be skipped here, whereas
        // `_getPictureBytes` adds it.
        held += texture.room.lacked ? 0 : texture.room.bytes;
    }
    return held;
}

void RasterMeshShapeData::_reserveMeshes(
    const std::function<bool(BufferSet&, BufferSet*)>& reserve) {
    keepWhere(meshes, [&](RasterMeshData& record) { return reserve(record.buffers, nullptr); });
}

}  // namespace orvex::geometry::serialization::vyr
