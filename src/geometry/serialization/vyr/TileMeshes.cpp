#include "geometry/serialization/vyr/TileMeshes.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "base/container/ByteArray.h"
#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/vyr/Tags.h"
#include "geometry/style/IStyles.h"
#include "graphics/buffer/ISharedMeshBuffers.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponent.h"
#include "graphics/buffer/VertexSemantic.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/TextureUpload.h"
#include "physics/chunk/IChunk.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "view/IRenderView.h"

namespace orvex::geometry::serialization::vyr {
namespace {

using graphics::PrimitiveType;
using graphics::renderable::IRenderable;
using scene::IMesh;
using scene::factory::ShapeFactory;
using view::IRenderView;

std::shared_ptr<IMesh> _MakeMeshWithVertexAndIndex(const IRenderView& view,
                                                   const BufferSet& buffers,
                                                   const std::string& name) {
    auto& device = *view.getGraphicsDevice();
    auto mesh = ShapeFactory::CreateMesh();
    mesh->setVertices(
        uploadVertices(device, buffers.vertexComponent, *buffers.vertices, buffers.vertexCount));
    mesh->setIndices(uploadIndices(device, *buffers.indices, buffers.indexCount));
    mesh->setName(name);
    return mesh;
}

/// Gives the mesh a share of the buffers that the meshes of its layout have in common, where the
/// device has them and the mesh fits them, so that draws of one layer one after another read the
/// same buffers. Answers where the mesh's indices begin, 0 for buffers of its own, and sets
/// `givenBack` to what its going gives back of the meshes of the process: its buffers of its own,
/// or the page of the shared buffers that it fills alone, which no other mesh can share; none of a
/// page that it shares, whose room comes back only once the page empties.
std::uint32_t _setSharedVertexAndIndex(const IRenderView& view, IMesh& mesh,
                                       const BufferSet& buffers, std::uint64_t& givenBack) {
    auto& device = *view.getGraphicsDevice();
    // A range past the mesh's own indices would draw another mesh's.
    const bool rangesInside = std::ranges::all_of(buffers.renderables, [&](const auto& range) {
        return std::uint64_t{range.indexOffset} + range.indexCount <= buffers.indexCount;
    });
    graphics::buffer::ISharedMeshBuffers* shared =
        rangesInside ? device.getSharedMeshBuffers() : nullptr;
    auto share =
        shared ? shared->place(buffers.vertexComponent, std::as_bytes(buffers.vertices->asBytes()),
                               buffers.vertexCount, std::as_bytes(buffers.indices->asBytes()),
                               buffers.indexCount)
               : nullptr;
    if (!share) {
        mesh.setVertices(uploadVertices(device, buffers.vertexComponent, *buffers.vertices,
                                        buffers.vertexCount));
        mesh.setIndices(uploadIndices(device, *buffers.indices, buffers.indexCount));
        givenBack = bytesOfOwnBuffers(mesh);
        return 0;
    }
    const std::uint32_t firstIndex = share->getFirstIndex();
    mesh.setVertices(share->getVertices());
    mesh.setIndices(share->getIndices());
    mesh.keepBufferShare(std::move(share));
    // A page whose every vertex is the mesh's takes no other.
    const std::uint64_t vertexBytes =
        std::uint64_t{buffers.vertexCount} * buffers.vertexComponent->getVertexSize();
    const auto& page = mesh.getVertices(graphics::buffer::VertexSemantic::Position);
    givenBack = page && page->getByteLength() == vertexBytes ? bytesOfOwnBuffers(mesh) : 0;
    return firstIndex;
}

IRenderable& addRange(IMesh& mesh, PrimitiveType type, const RenderableData& range,
                      std::uint32_t firstIndex = 0) {
    IRenderable& renderable =
        addRenderable(mesh, type, firstIndex + range.indexOffset, range.indexCount);
    for (const RenderableParameter& parameter : range.parameters) {
        renderable.setParameter(parameter.type, parameter.value);
    }
    renderable.setDrawParts(range.parts);
    renderable.setWidestLines(range.widestLines);
    return renderable;
}

/// Whether a vertex that the range draws is marked as dashed. A range without one draws nothing of
/// a dash, so a pass may draw it with a program that has no dashes. Layouts without the mark, and
/// ranges or indices past their buffers, count as dashed.
bool drawsDashedVertex(const BufferSet& buffers, const RenderableData& range) {
    using graphics::buffer::VertexSemantic;
    const auto& flag = buffers.vertexComponent->getVertexAttribute(VertexSemantic::Flag);
    if (!flag.isSet() || flag.dataType != graphics::DataType::Int8 || flag.count < 2 ||
        !buffers.vertices || !buffers.indices) {
        return true;
    }
    // The second component says whether the vertex is dashed.
    const std::span<const std::uint8_t> vertices = buffers.vertices->asBytes();
    const std::span<const std::uint8_t> indexBytes = buffers.indices->asBytes();
    const std::size_t end = std::size_t{range.indexOffset} + range.indexCount;
    if (end * sizeof(std::uint16_t) > indexBytes.size()) {
        return true;
    }
    const std::size_t stride = buffers.vertexComponent->getVertexSize();
    const std::size_t dashAt = flag.offset + 1;
    for (std::size_t at = range.indexOffset; at < end; ++at) {
        std::uint16_t index = 0;
        std::memcpy(&index, indexBytes.data() + at * sizeof index, sizeof index);
        const std::size_t byte = index * stride + dashAt;
        if (byte >= vertices.size() || vertices[byte] != 0) {
            return true;
        }
    }
    return false;
}

void addEntityChunk(IMesh& mesh, const EntityData& entity, std::uint32_t firstIndex) {
    // The chunk takes the list that it is given, and the entity must keep its own.
    physics::chunk::ChunkIndices indices = entity.indices;
    const auto chunk = ShapeFactory::CreateSharedVerticesChunk(
        entity.points, &indices, makeBox(math::ToVector3(entity.min), math::ToVector3(entity.max)));
    FillChunkTag(*chunk, entity.tags);
    addChunk(mesh, chunk, firstIndex + entity.indexOffset, entity.indexCount);
}

void makeBVH(const IRenderView& view, IMesh& mesh, const BufferSet& buffers,
             const math::Vector3d& min, const math::Vector3d& max, std::uint32_t firstIndex = 0) {
    for (const EntityData& entity : buffers.entities) {
        addEntityChunk(mesh, entity, firstIndex);
    }
    if (buffers.entities.empty()) {
        addBoxChunk(mesh, firstIndex, buffers.indexCount, min, max);
    }
    addPhysicsModel(view, mesh);
}

}  // namespace

std::shared_ptr<IMesh> MakeVectorMesh(const IRenderView& view, const BufferSet& buffers,
                                      const std::string& name, PrimitiveType primitiveType,
                                      double halfExtent) {
    auto mesh = MakeVectorMeshParts(buffers, name, primitiveType, halfExtent);
    (void)UploadVectorMesh(view, *mesh, buffers);
    return mesh;
}

std::shared_ptr<IMesh> MakeVectorMeshParts(const BufferSet& buffers, const std::string& name,
                                           PrimitiveType primitiveType, double halfExtent) {
    auto mesh = ShapeFactory::CreateMesh();
    mesh->setName(name);
    for (const RenderableData& range : buffers.renderables) {
        addRange(*mesh, primitiveType, range).setDashed(drawsDashedVertex(buffers, range));
    }
    for (const EntityData& entity : buffers.entities) {
        addEntityChunk(*mesh, entity, 0);
    }
    if (buffers.entities.empty()) {
        addBoxChunk(*mesh, 0, buffers.indexCount, {-halfExtent, -halfExtent, 0},
                    {halfExtent, halfExtent, 1});
    }
    addPhysicsModel(*mesh);
    return mesh;
}

std::uint64_t UploadVectorMesh(const IRenderView& view, IMesh& mesh, const BufferSet& buffers) {
    std::uint64_t givenBack = 0;
    const std::uint32_t firstIndex = _setSharedVertexAndIndex(view, mesh, buffers, givenBack);
    if (firstIndex != 0) {
        for (const auto& renderable : mesh.getRenderables()) {
            renderable->setIndexOffset(firstIndex + renderable->getIndexOffset());
        }
        for (const auto& chunk : mesh.getChunks()) {
            chunk->setIndexOffset(firstIndex + chunk->getIndexOffset());
        }
    }
    const auto& renderables = mesh.getRenderables();
    for (std::size_t at = 0; at < buffers.renderables.size() && at < renderables.size(); ++at) {
        const RenderableData& range = buffers.renderables[at];
        for (const TextureIndex& texture : range.textures) {
            if (texture.kind == TextureIndex::kPalette) {
                offerTexture(*renderables[at], range.styles->getTexture(view.getGraphicsDevice()));
            }
        }
    }
    return givenBack;
}

std::shared_ptr<IMesh> MakeRasterMesh(const IRenderView& view, const RasterMeshData& data,
                                      const GraphicsTextureTable& textures,
                                      const std::string& name) {
    auto mesh = _MakeMeshWithVertexAndIndex(view, data.buffers, name);
    for (const RenderableData& range : data.buffers.renderables) {
        IRenderable& renderable = addRange(*mesh, PrimitiveType::Triangles, range);
        for (const TextureIndex& texture : range.textures) {
            const auto found = textures.find(static_cast<std::uint16_t>(texture.textureId));
            if (found != textures.end()) {
                offerTexture(renderable, found->second.texture, found->second.layer);
            }
        }
    }
    MakeRasterMeshBVH(view, *mesh, data);
    return mesh;
}

void MakeVectorMeshBVH(const IRenderView& view, IMesh& mesh, const BufferSet& buffers,
                       double halfExtent) {
    makeBVH(view, mesh, buffers, {-halfExtent, -halfExtent, 0}, {halfExtent, halfExtent, 1});
}

void MakeRasterMeshBVH(const IRenderView& view, IMesh& mesh, const RasterMeshData& data) {
    makeBVH(view, mesh, data.buffers, math::ToVector3(data.min), math::ToVector3(data.max));
}

void FillChunkTag(physics::IChunk& chunk, const std::map<std::string, std::string>& tags) {
    using physics::chunk::ChunkTag;
    for (const auto& [key, text] : tags) {
        if (key == kIdProperty) {
            chunk.setId(text);
        } else if (key == kTypeProperty) {
            chunk.setTagInfo(ChunkTag::Type, text);
        } else if (key == kZoneInfoProperty) {
            chunk.setTagInfo(ChunkTag::ZoneInfo, text);
        }
    }
}

GraphicsTextureTable MakeTexture(const IRenderView& view, const TextureTable& textures) {
    GraphicsTextureTable uploaded;
    for (const auto& [id, data] : textures) {
        if (data.kind == TextureData::kImage && data.image) {
            uploaded[id].texture =
                graphics::texture::uploadTexture(*view.getGraphicsDevice(), data.image);
        }
    }
    return uploaded;
}

}  // namespace orvex::geometry::serialization::vyr
