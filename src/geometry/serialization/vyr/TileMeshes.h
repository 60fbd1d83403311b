#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "geometry/serialization/vyr/TileRecords.h"
#include "physics/PhysicsFwd.h"

// Turns the records of a decoded tile into meshes and textures. Frame thread only, but for
// `MakeVectorMeshParts`.

namespace orvex::geometry::serialization::vyr {

/// A mesh that is coloured from a palette. `halfExtent` is half the tile's side in payload units.
std::shared_ptr<scene::IMesh> MakeVectorMesh(const view::IRenderView& view,
                                             const BufferSet& buffers, const std::string& name,
                                             graphics::PrimitiveType primitiveType,
                                             double halfExtent);

/// `MakeVectorMesh` in two steps. The first makes what needs no device, on any thread: the mesh
/// with its draw ranges and pickable parts, their indices counted from the mesh's first one. The
/// second, on the frame thread, gives it its buffers and palette textures, and moves the ranges
/// to where its indices went in the buffers, and answers what its buffers hold of the meshes of
/// the process that its going gives back: its buffers of its own, or a page of the shared buffers
/// that it fills alone; none of a page that it shares with other meshes.
std::shared_ptr<scene::IMesh> MakeVectorMeshParts(const BufferSet& buffers, const std::string& name,
                                                  graphics::PrimitiveType primitiveType,
                                                  double halfExtent);
std::uint64_t UploadVectorMesh(const view::IRenderView& view, scene::IMesh& mesh,
                               const BufferSet& buffers);

std::shared_ptr<scene::IMesh> MakeRasterMesh(const view::IRenderView& view,
                                             const RasterMeshData& data,
                                             const GraphicsTextureTable& textures,
                                             const std::string& name);

/// Each gives the mesh a chunk for every entity, or else one that only bounds it, and then its
/// physics model.
void MakeVectorMeshBVH(const view::IRenderView& view, scene::IMesh& mesh, const BufferSet& buffers,
                       double halfExtent);
void MakeRasterMeshBVH(const view::IRenderView& view, scene::IMesh& mesh,
                       const RasterMeshData& data);

/// Copies "id", "type" and "zone_info" to where a pick looks for them.
void FillChunkTag(physics::IChunk& chunk, const std::map<std::string, std::string>& tags);

/// Uploads the entries that are images.
GraphicsTextureTable MakeTexture(const view::IRenderView& view, const TextureTable& textures);

}  // namespace orvex::geometry::serialization::vyr
