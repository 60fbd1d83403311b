#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/object/IObject.h"
#include "math/algebra/Vector4.h"
#include "physics/PhysicsFwd.h"
#include "scene/SceneFwd.h"

namespace orvex::physics::chunk {

/// Positions for hit tests. The fourth component is a height, which the tests add to z.
using ChunkVertices = std::vector<math::Vector4f>;
using ChunkIndices = std::vector<std::uint16_t>;

inline math::Vector3d toPosition(const math::Vector4f& vertex) {
    return {vertex.x, vertex.y, static_cast<double>(vertex.z) + vertex.w};
}

/// The keys under which tile features keep their properties in a chunk.
struct ChunkTag {
    static constexpr std::uint32_t Type = 0;
    static constexpr std::uint32_t ZoneInfo = 1;
};

/// The piece of a mesh that a pick reports: one feature, one GUI component, one part of a label.
class IChunk : public base::object::IObject {
public:
    virtual void reset() = 0;

    virtual const ChunkVertices& getVertices() const = 0;
    virtual void setVertices(const ChunkVertices& vertices) = 0;
    virtual void clearVertices() = 0;

    /// Triangles over `getVertices`. They may come from a tile's bytes: check them before use.
    virtual const ChunkIndices& getIndices() const = 0;
    virtual void setIndices(const ChunkIndices& indices) = 0;
    virtual void clearIndices() = 0;

    virtual const scene::IMesh* getMesh() const = 0;
    virtual void setMesh(const scene::IMesh* mesh) = 0;

    /// The chunk's slice of its mesh's index buffer.
    virtual std::uint32_t getIndexOffset() const = 0;
    virtual void setIndexOffset(std::uint32_t offset) = 0;
    virtual std::uint32_t getIndexLength() const = 0;
    virtual void setIndexLength(std::uint32_t length) = 0;

    /// The text under `key`, or an empty one.
    virtual const std::string& getTagInfo(std::uint32_t key) const = 0;
    virtual void setTagInfo(std::uint32_t key, const std::string& text) = 0;

    /// In the coordinates of the vertices.
    virtual const std::shared_ptr<IBoundingVolume>& getBound() const = 0;

    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() const = 0;
    virtual void setId(const std::string& id) = 0;
    virtual const std::string& getId() const = 0;
};

}  // namespace orvex::physics::chunk
