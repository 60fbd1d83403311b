#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/serialization/qsm/QsmShapeData.h"

/// 3D models. A payload is little-endian: a `FileHeader`, then chunks up to its end. A chunk is an
/// i16 `ChunkId` and a body that has no length. Chunks refer to earlier meshes, materials and
/// textures by their number, counted from 1.
///
/// The `Bytes` in these records point into the payload.
namespace orvex::geometry::serialization::qsm {

enum class ChunkId : std::int16_t {
    Mesh = 1,
    Entities = 2,
    Material = 3,
    Texture = 4,
    Renderable = 5,
};

///     "qsmx", 3 u32 unused
struct FileHeader {
    std::array<char, 4> magic{};

    void fromByteArray(ByteArray& bytes);
    bool isModel() const;
};

///     u16 unused, u16 layout, u16 stride, u32 vertex length, u32 index length, 6 f64 unused,
///     placement, vertices, u16 indices
struct MeshChunk {
    std::uint16_t layoutCode = 0;
    std::uint16_t stride = 0;
    Placement placement;  ///< Of the whole model; the last mesh's counts.
    Bytes vertices;
    Bytes indices;

    void fromByteArray(ByteArray& bytes);
};

///     u16 mesh, u16 unused, u16 count
///     for each: u16 index offset, u16 index count, 6 f32 box, u16 length, data
struct EntityChunk {
    std::uint16_t meshNumber = 0;
    std::vector<EntityData> entities;

    void fromByteArray(ByteArray& bytes);
};

///     u16 unused, u16 count, (u32, f32) unused parameters, u16 count, (i16, i16 texture) pairs
struct MaterialChunk {
    MaterialData material;

    void fromByteArray(ByteArray& bytes);
};

///     10 bytes unused, i16 id, u32 length, image file
struct TextureChunk {
    std::int16_t id = 0;
    Bytes file;

    void fromByteArray(ByteArray& bytes);
};

///     u16 mesh, u16 material, u16 `PrimitiveMode`, u16 index offset, u16 index count
struct RenderableChunk {
    std::uint16_t meshNumber = 0;
    RenderableData renderable;

    void fromByteArray(ByteArray& bytes);
};

}  // namespace orvex::geometry::serialization::qsm
