/*
 * Turns the ready-made meshes of a raster tile into shape data for drawing and picking. A first
 * pass over the tile picks out the meshes whose stride and indices hold up, and tells the draw
 * budget of their indices. A second pass builds each of them: it wraps the buffers, then adds the
 * pick entities and the draw ranges. The limit on entity copies starts afresh with each mesh,
 * while the draw budget and the tally of left-out entities run across the whole tile.
 */
#include "geometry/builder/RasterMeshDataBuilder.h"

#include <utility>

#include "common/Log.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/vyr/TileShapeData.h"
#include "graphics/buffer/VertexComponent.h"

namespace orvex::geometry::builder {
namespace {

namespace vyr = serialization::vyr;

using serialization::rangeFits;
using Indices = serialization::PackedArray<std::uint16_t>;

/// Every entity gets a copy of its indices, so a few bytes can ask for many. Together they may
/// cover their mesh this many times.
constexpr std::size_t kMaxEntityOverlap = 16;

/// The entities of a tile that passed `kMaxEntityOverlap`, for its one error line.
struct EntitiesLeftOut {
    std::uint64_t entities = 0;
    std::uint64_t indices = 0;

    void report() const {
        if (entities > 0) {
            common::log2Error(
                common::kCoreTag,
                "the entities of a raster-mesh tile copy the indices of their mesh at "
                "most %zu times: %llu entities of %llu indices are left out",
                kMaxEntityOverlap, static_cast<unsigned long long>(entities),
                static_cast<unsigned long long>(indices));
        }
    }
};

// The stride is compared first, so the division runs only with the layout's own vertex size. It
// rounds down: 100 bytes at a stride of 12 hold 8 vertices, so 7 is the highest index that fits.
bool isDrawable(const MeshVertexData& mesh, const serialization::Layout& layout) {
    return mesh.vertexStride == layout->getVertexSize() &&
           serialization::indicesFit(Indices(mesh.indices->asBytes()),
                                     mesh.vertices->getLength() / mesh.vertexStride);
}

std::shared_ptr<std::vector<math::Vector4f>> readPoints(const MeshVertexData& mesh,
                                                        std::uint32_t vertexCount) {
    auto points = std::make_shared<std::vector<math::Vector4f>>(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        (*points)[i] = serialization::positionOf(mesh.vertices->asBytes(), mesh.vertexStride, i);
    }
    return points;
}

void addEntities(vyr::BufferSet& buffers, const MeshVertexData& mesh, EntitiesLeftOut& leftOut) {
    if (mesh.entities.empty()) {
        return;
    }
    // One list of the mesh's positions serves all its entities through a shared pointer; only the
    // indices are copied for each.
    const auto points = readPoints(mesh, buffers.vertexCount);
    const Indices indices(mesh.indices->asBytes());
    // A mesh of 300 indices allows 4800 copied ones: sixteen entities that span it use them up,
    // and a seventeenth is left out.
    std::size_t indicesLeft = indices.size() * kMaxEntityOverlap;
    for (const EntityData& source : mesh.entities) {
        if (!rangeFits(source.indexOffset, source.indexCount, indices.size())) {
            continue;
        }
        // An entity that is too big does not end the loop, so a later, smaller one may still fit.
        // The test also keeps the subtraction below from wrapping past zero.
        if (source.indexCount > indicesLeft) {
            ++leftOut.entities;
            leftOut.indices += source.indexCount;
            continue;
        }
        indicesLeft -= source.indexCount;
        vyr::EntityData& entity = buffers.entities.emplace_back();
        entity.indexOffset = source.indexOffset;
        entity.indexCount = source.indexCount;
        entity.min = source.min;
        entity.max = source.max;
        entity.points = points;
        indices.slice(source.indexOffset, source.indexCount).copyTo(&entity.indices);
    }
}

/// Whether a texture of the range found no room among the pictures.
bool lacksRoom(const RenderableData& range, const vyr::TextureTable& textures) {
    // An id that the table does not have is no reason to drop the range, and neither is an empty
    // list of ids.
    return std::ranges::any_of(range.textureIds, [&](std::uint16_t id) {
        const auto found = textures.find(id);
        return found != textures.end() && found->second.room.lacked;
    });
}

void addRenderables(vyr::BufferSet& buffers, const MeshVertexData& mesh,
                    const vyr::TextureTable& textures, serialization::DrawBudget& draws) {
    for (const RenderableData& source : mesh.renderables) {
        // The budget is asked last, so a range already dropped for its bounds or its textures
        // takes nothing from it.
        if (!rangeFits(source.indexOffset, source.indexCount, buffers.indexCount) ||
            lacksRoom(source, textures) || !draws.take(source.indexCount)) {
            continue;
        }
        vyr::RenderableData& range = buffers.renderables.emplace_back();
        range.indexOffset = source.indexOffset;
        range.indexCount = source.indexCount;
        for (const std::uint16_t id : source.textureIds) {
            range.textures.push_back({.textureId = id});
        }
    }
}

vyr::RasterMeshData buildMesh(const MeshVertexData& mesh, const serialization::Layout& layout,
                              const vyr::TextureTable& textures, EntitiesLeftOut& entitiesLeftOut,
                              serialization::DrawBudget& draws) {
    // The buffer set has to come first: the entities read its vertex count, and the renderables
    // are checked against its index count.
    vyr::RasterMeshData built{vyr::BufferSet(layout, mesh.vertices, mesh.indices), mesh.min,
                              mesh.max};
    addEntities(built.buffers, mesh, entitiesLeftOut);
    addRenderables(built.buffers, mesh, textures, draws);
    return built;
}

}  // namespace

std::shared_ptr<serialization::IShapeData> RasterMeshDataBuilder::BuildRasterMeshData(
    const RasterMeshData& data) {
    auto shapeData = std::make_shared<vyr::RasterMeshShapeData>();
    shapeData->tile = data.tile;
    shapeData->textures = data.textures;
    shapeData->labels = data.labels;
    // What the renderables may draw follows from the indices of the whole tile.
    std::vector<std::pair<const std::string*, const MeshVertexData*>> drawable;
    serialization::DrawBudget draws{"renderables", "indices"};
    EntitiesLeftOut entitiesLeftOut;
    for (const auto& [name, meshes] : data.meshes) {
        for (const MeshVertexData& mesh : meshes) {
            if (isDrawable(mesh, data.vertexComponent)) {
                // These pointers lead into `data`, which has to stay unchanged until the second
                // pass is done.
                drawable.emplace_back(&name, &mesh);
                draws.hold(Indices(mesh.indices->asBytes()).size());
            }
        }
    }
    for (const auto& [name, mesh] : drawable) {
        // The name gets its entry only here, so one whose meshes all failed the check has none.
        shapeData->meshes[*name].push_back(
            buildMesh(*mesh, data.vertexComponent, data.textures, entitiesLeftOut, draws));
    }
    entitiesLeftOut.report();
    draws.report("raster-mesh tile");
    return shapeData;
}

}  // namespace orvex::geometry::builder
