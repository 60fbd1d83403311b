#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "graphics/GraphicsFwd.h"

namespace orvex::graphics::buffer {

/// A mesh's share of a vertex and an index buffer that other meshes of its layout use too. Its
/// indices begin at `getFirstIndex` and already count the vertices that lie before its own. The
/// space goes back to the buffers when the share is destroyed.
class SharedMeshRange {
public:
    virtual ~SharedMeshRange() = default;

    virtual const std::shared_ptr<IVertexBuffer>& getVertices() const = 0;
    virtual const std::shared_ptr<IIndexBuffer>& getIndices() const = 0;
    virtual std::uint32_t getFirstIndex() const = 0;
};

/// Lays the meshes of one vertex layout side by side in a few pairs of buffers, so that draws one
/// after another read the same buffers and the driver need not switch its vertex arrays. Frame
/// thread only.
class ISharedMeshBuffers {
public:
    /// Copies a mesh's vertices, `vertexCount` of the layout, and its `indexCount` 16-bit indices
    /// from the front of the bytes given into the buffers. Null, with nothing copied, for a mesh
    /// too large for them, bytes too few, or an index that names no vertex of the mesh.
    virtual std::shared_ptr<SharedMeshRange> place(const std::shared_ptr<VertexComponent>& layout,
                                                   std::span<const std::byte> vertices,
                                                   std::uint32_t vertexCount,
                                                   std::span<const std::byte> indices,
                                                   std::uint32_t indexCount) = 0;

    /// Writes up to `bytes` of the room that no mesh has used yet, where the next meshes will go,
    /// so that placing them later costs the driver a copy only.
    virtual void prepareRoom(std::uint32_t bytes) = 0;

protected:
    ~ISharedMeshBuffers() = default;
};

}  // namespace orvex::graphics::buffer
