/*
 * Builds the parts of a scene mesh: static vertex and index buffers from raw bytes, renderables,
 * box-bounded chunks and a triangle physics model. The upload functions size a buffer from an
 * element count, fill it and return it for the caller to place, whereas the add functions attach
 * what they are given or make to the mesh passed in. Index ranges of renderables and chunks refer
 * to that mesh's index buffer. The two terrain getters share one checked lookup, which throws if
 * the view has no terrain.
 */
#include "geometry/serialization/MeshParts.h"

#include <algorithm>
#include <stdexcept>

#include "base/container/ByteArray.h"
#include "geometry/primitive/PrimitiveData.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexSemantic.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "physics/IPhysicsModel.h"
#include "physics/chunk/IChunk.h"
#include "physics/factory/BoundFactory.h"
#include "physics/factory/PhysicsFactory.h"
#include "scene/ISceneManager.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/terrain/ITerrain.h"
#include "view/IRenderView.h"

namespace orvex::geometry::serialization {
namespace {

using graphics::device::IGraphicsDevice;
using graphics::renderable::IRenderable;
using physics::factory::PhysicsFactory;
using scene::factory::ShapeFactory;

constexpr auto kStatic = graphics::BufferUsageType::StaticDraw;
// Chunks, model and hierarchy all use this one bound type; change it here for all of them.
constexpr auto kBox = physics::bound::BoundType::AxisAlignedBox;

// Checks the tile system as well, so getTileSystem can dereference it; getTerrainOption therefore
// throws too when only the tile system is absent. The reference is borrowed from the view's scene.
const scene::ITerrain& getTerrain(const view::IRenderView& view) {
    const auto& scene = view.getSceneManager();
    if (!scene || !scene->getTerrain() || !scene->getTerrain()->getTileSystem()) {
        throw std::logic_error("the view has no terrain");
    }
    return *scene->getTerrain();
}

// The count is in elements, not bytes. Nothing is uploaded for zero, and no more than the buffer
// reports it can hold.
void fill(graphics::buffer::IBuffer& buffer, const ByteArray& bytes, std::uint32_t count) {
    if (count > 0) {
        buffer.uploadBytes(std::as_bytes(bytes.asBytes()), 0, std::min(count, buffer.getCount()));
    }
}

}  // namespace

const scene::ITileSystem& getTileSystem(const view::IRenderView& view) {
    return *getTerrain(view).getTileSystem();
}

const scene::TerrainOption& getTerrainOption(const view::IRenderView& view) {
    return getTerrain(view).getOption();
}

std::shared_ptr<graphics::buffer::IVertexBuffer> uploadVertices(IGraphicsDevice& device,
                                                                const Layout& layout,
                                                                const ByteArray& bytes,
                                                                std::uint32_t count) {
    // A count of 300 gets room for 512. From 32769 on the power of two is 65536, which is cut to
    // 65535.
    const std::uint32_t capacity = std::min(math::getPowerNumber(count), VertexMaxSize);
    auto buffer = device.createVertexBuffer(layout, kStatic, capacity);
    fill(*buffer, bytes, count);
    return buffer;
}

std::shared_ptr<graphics::buffer::IIndexBuffer> uploadIndices(IGraphicsDevice& device,
                                                              const ByteArray& bytes,
                                                              std::uint32_t count) {
    const std::uint32_t capacity = std::min(math::getPowerNumber(count), IndexMaxSize);
    // The bytes must already hold 16-bit indices, since they are uploaded as they are.
    auto buffer = device.createIndexBuffer(graphics::DataType::UInt16, kStatic, capacity);
    fill(*buffer, bytes, count);
    return buffer;
}

// A missing buffer counts as zero. Each length is widened to 64 bits before the addition, so the
// sum cannot wrap at 32 bits. Textures are not included.
std::uint64_t bytesOfOwnBuffers(const scene::IMesh& mesh) {
    const auto& vertices = mesh.getVertices(graphics::buffer::VertexSemantic::Position);
    const auto& indices = mesh.getIndices();
    return (vertices ? std::uint64_t{vertices->getByteLength()} : 0) +
           (indices ? std::uint64_t{indices->getByteLength()} : 0);
}

// The mesh owns the new renderable; the returned reference lets the caller add textures or change
// parameters while the mesh holds it.
IRenderable& addRenderable(scene::IMesh& mesh, graphics::PrimitiveType type,
                           std::uint32_t indexOffset, std::uint32_t indexCount) {
    const auto renderable = ShapeFactory::CreateRenderable();
    mesh.addRenderable(renderable);
    renderable->setPrimitiveType(type);
    renderable->setIndexOffset(indexOffset);
    renderable->setIndexLength(indexCount);
    renderable->getMaterial()->setParameter(graphics::material::MaterialType::DiffuseColor,
                                            math::Vector4f::UnitScale());
    return *renderable;
}

// The first texture offered for a layer stays: a later one, or a null one, is ignored. Callers
// should therefore offer them in order of preference.
void offerTexture(IRenderable& renderable,
                  const std::shared_ptr<graphics::texture::ITexture>& texture,
                  graphics::texture::TextureLayer layer) {
    graphics::material::IMaterial& material = *renderable.getMaterial();
    if (texture && !material.getTexture(layer)) {
        material.addTexture(layer, texture);
    }
}

std::shared_ptr<physics::IBoundingVolume> makeBox(const math::Vector3d& min,
                                                  const math::Vector3d& max) {
    auto box = physics::factory::BoundFactory::CreateBoundingVolume(kBox);
    box->fromExtremes(min, max);
    return box;
}

// Sets the index range only. The chunk's bound is up to the caller, as addBoxChunk shows.
void addChunk(scene::IMesh& mesh, const std::shared_ptr<physics::IChunk>& chunk,
              std::uint32_t indexOffset, std::uint32_t indexCount) {
    chunk->setIndexOffset(indexOffset);
    chunk->setIndexLength(indexCount);
    mesh.addChunk(chunk);
}

void addBoxChunk(scene::IMesh& mesh, std::uint32_t indexOffset, std::uint32_t indexCount,
                 const math::Vector3d& min, const math::Vector3d& max) {
    const auto chunk = ShapeFactory::CreateChunk(kBox);
    // The extremes are taken as given and not compared with the vertices, so they must enclose all
    // that the index range draws.
    chunk->getBound()->fromExtremes(min, max);
    addChunk(mesh, chunk, indexOffset, indexCount);
}

// Gives the mesh a model with a hierarchy made for the view. Neither this nor the overload below
// calls build on it.
void addPhysicsModel(const view::IRenderView& view, scene::IMesh& mesh) {
    const auto model =
        PhysicsFactory::CreatePhysicsModel(physics::PhysicsModelType::Triangles, kBox);
    model->setRoot(PhysicsFactory::CreateBVH(view, physics::bvh::BVHType::Default, kBox));
    mesh.setPhysicsModel(model);
}

// For use where there is no view, as the default hierarchy needs only the bound type.
void addPhysicsModel(scene::IMesh& mesh) {
    const auto model =
        PhysicsFactory::CreatePhysicsModel(physics::PhysicsModelType::Triangles, kBox);
    model->setRoot(PhysicsFactory::CreateDefaultBVH(kBox));
    mesh.setPhysicsModel(model);
}

}  // namespace orvex::geometry::serialization
