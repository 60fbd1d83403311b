#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/serialization/vyr/TileRecords.h"
#include "scene/TileKey.h"

namespace orvex::geometry::builder {

/// One pickable part of a raster mesh.
struct EntityData {
    std::uint16_t indexOffset = 0;
    std::uint16_t indexCount = 0;
    math::Vector3f min;
    math::Vector3f max;
};

/// One draw range of a raster mesh. Drawing uses neither its flag nor its parameters.
struct RenderableData {
    std::uint16_t indexOffset = 0;
    std::uint16_t indexCount = 0;
    std::uint8_t flag = 0;
    std::vector<std::uint16_t> textureIds;
    std::map<std::uint8_t, math::Vector4f> parameters;
};

/// One raster mesh as the payload has it, unchecked. Copies share the bytes.
struct MeshVertexData {
    std::uint16_t vertexStride = 0;
    math::Vector3f min = math::Vector3f::Largest();
    math::Vector3f max = math::Vector3f::Smallest();
    std::shared_ptr<serialization::ByteArray> vertices;
    std::shared_ptr<serialization::ByteArray> indices;
    std::vector<EntityData> entities;
    std::vector<RenderableData> renderables;
};

/// All the textured meshes of one tile.
struct RasterMeshData {
    std::map<std::string, std::vector<MeshVertexData>> meshes;  ///< By the name of their chunk.
    serialization::vyr::TextureTable textures;
    serialization::LabelTable labels;
    serialization::Layout vertexComponent;
    scene::TileKey tile;
};

/// Checks ready-made meshes, and adds what picking needs. Their bytes are not copied. Any thread.
class RasterMeshDataBuilder {
public:
    /// The result is a `RasterMeshShapeData` that is not placed yet. It lacks any mesh whose stride
    /// is not the layout's or whose index names no vertex, and any range that passes the indices.
    /// With one error line for each, it also lacks any entity that would have the entities of its
    /// mesh copy more than 16 times the mesh's indices for picking, and any renderable that would
    /// have the tile draw more than `kMaxDrawOverlap` times the indices of all its meshes.
    static std::shared_ptr<serialization::IShapeData> BuildRasterMeshData(
        const RasterMeshData& data);
};

}  // namespace orvex::geometry::builder
