#pragma once

#include <cstdint>
#include <memory>

#include "geometry/serialization/SerializationFwd.h"
#include "graphics/GraphicsTypes.h"
#include "math/Fwd.h"
#include "physics/PhysicsFwd.h"

// The steps that tiles and models share on their way into the scene. Frame thread only.

namespace orvex::geometry::serialization {

/// The view's tile system. Throws `std::logic_error` while the view has no terrain.
const scene::ITileSystem& getTileSystem(const view::IRenderView& view);
const scene::TerrainOption& getTerrainOption(const view::IRenderView& view);

/// Static buffers that begin with the first `count` elements of `bytes`. They have room for the
/// next power of two, and for 65535 elements at most.
std::shared_ptr<graphics::buffer::IVertexBuffer> uploadVertices(
    graphics::device::IGraphicsDevice& device, const Layout& layout, const ByteArray& bytes,
    std::uint32_t count);
std::shared_ptr<graphics::buffer::IIndexBuffer> uploadIndices(
    graphics::device::IGraphicsDevice& device, const ByteArray& bytes, std::uint32_t count);

/// What `mesh`'s buffers of its own, its vertices' and its indices', take of the meshes of the
/// process, which comes back once it goes; 0 for a mesh without buffers.
std::uint64_t bytesOfOwnBuffers(const scene::IMesh& mesh);

/// Gives `mesh` a renderable with a white, untextured material.
graphics::renderable::IRenderable& addRenderable(scene::IMesh& mesh, graphics::PrimitiveType type,
                                                 std::uint32_t indexOffset,
                                                 std::uint32_t indexCount);

/// Does nothing if `texture` is null or the layer has a texture already: the first one stays.
void offerTexture(graphics::renderable::IRenderable& renderable,
                  const std::shared_ptr<graphics::texture::ITexture>& texture,
                  graphics::texture::TextureLayer layer = graphics::texture::TextureLayer::Diffuse);

std::shared_ptr<physics::IBoundingVolume> makeBox(const math::Vector3d& min,
                                                  const math::Vector3d& max);

void addChunk(scene::IMesh& mesh, const std::shared_ptr<physics::IChunk>& chunk,
              std::uint32_t indexOffset, std::uint32_t indexCount);

/// Gives `mesh` a chunk without triangles, which bounds it but is never picked.
void addBoxChunk(scene::IMesh& mesh, std::uint32_t indexOffset, std::uint32_t indexCount,
                 const math::Vector3d& min, const math::Vector3d& max);

/// Gives `mesh` a physics model over the chunks that it has by now.
void addPhysicsModel(const view::IRenderView& view, scene::IMesh& mesh);
/// The same on any thread: the default hierarchy needs no view.
void addPhysicsModel(scene::IMesh& mesh);

}  // namespace orvex::geometry::serialization
