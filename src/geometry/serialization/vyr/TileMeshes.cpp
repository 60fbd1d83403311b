#include "geometry/serialization/vyr/TileMeshes.h"

#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/vyr/Tags.h"
#include "geometry/style/IStyles.h"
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

IRenderable& addRange(IMesh& mesh, PrimitiveType type, const RenderableData& range) {
    IRenderable& renderable = addRenderable(mesh, type, range.indexOffset, range.indexCount);
    for (const RenderableParameter& parameter : range.parameters) {
        renderable.setParameter(parameter.type, parameter.value);
    }
    return renderable;
}

void addEntityChunk(IMesh& mesh, const EntityData& entity) {
    // The chunk takes the list that it is given, and the entity must keep its own.
    physics::chunk::ChunkIndices indices = entity.indices;
    const auto chunk = ShapeFactory::CreateSharedVerticesChunk(
        entity.points, &indices, makeBox(math::ToVector3(entity.min), math::ToVector3(entity.max)));
    FillChunkTag(*chunk, entity.tags);
    addChunk(mesh, chunk, entity.indexOffset, entity.indexCount);
}

void makeBVH(const IRenderView& view, IMesh& mesh, const BufferSet& buffers,
             const math::Vector3d& min, const math::Vector3d& max) {
    for (const EntityData& entity : buffers.entities) {
        addEntityChunk(mesh, entity);
    }
    if (buffers.entities.empty()) {
        addBoxChunk(mesh, 0, buffers.indexCount, min, max);
    }
    addPhysicsModel(view, mesh);
}

}  // namespace

std::shared_ptr<IMesh> MakeVectorMesh(const IRenderView& view, const BufferSet& buffers,
                                      const std::string& name, PrimitiveType primitiveType,
                                      double halfExtent) {
    auto mesh = _MakeMeshWithVertexAndIndex(view, buffers, name);
    for (const RenderableData& range : buffers.renderables) {
        IRenderable& renderable = addRange(*mesh, primitiveType, range);
        for (const TextureIndex& texture : range.textures) {
            if (texture.kind == TextureIndex::kPalette) {
                offerTexture(renderable, range.styles->getTexture(view.getGraphicsDevice()));
            }
        }
    }
    MakeVectorMeshBVH(view, *mesh, buffers, halfExtent);
    return mesh;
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
