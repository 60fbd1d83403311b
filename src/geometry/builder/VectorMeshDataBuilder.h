#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/buffer/VectorMeshBuffer.h"
#include "geometry/builder/VectorDataBuilder.h"

namespace orvex::geometry::builder {

/// A footprint with walls along its outlines and a flat roof. Heights are world units.
template <typename T>
struct ExtrudedPolygonDataT : PolygonDataT<T> {
    T baseHeight = 0;
    T height = 10;  ///< From the base to the roof.
};

/// A solid that comes with its triangles and its outline.
template <typename T>
struct PolygonMeshDataT {
    std::vector<math::algebra::Vector4T<T>> vertices;
    std::vector<std::array<std::int8_t, 3>> normals;  ///< One for each vertex.
    std::vector<std::uint16_t> indices;
    std::vector<math::algebra::Vector4T<T>> edgeVertices;
    std::vector<std::uint16_t> edgeIndices;  ///< Pairs.
    std::shared_ptr<style::IStyle> style;
};

/// All the solids of one tile.
template <typename T>
struct VectorMeshDataT {
    using Presets = graphics::buffer::VertexComponentPreset;

    /// By the name of their style collection in `stylesSet`.
    std::map<std::string, buffer::VectorMeshBufferListT<T>> buffers;
    serialization::LabelTable labels;
    std::shared_ptr<style::IStylesSet> stylesSet;
    serialization::Layout vertexComponent = Presets::GetVMVertex();
    serialization::Layout edgeVertexComponent = Presets::GetVMOVertex();
    scene::TileKey tile;
};

/// Turns solids into faces and outlines, and packs them into meshes. Any thread. Instantiated for
/// float.
template <typename T>
class VectorMeshDataBuilder {
public:
    using Buffers = buffer::VectorMeshBufferListT<T>;

    /// Appends the roof, the walls, and an outline round the roof and down the sharp corners. The
    /// normals of a counter-clockwise ring's walls point inwards. False, with nothing appended, for
    /// a solid that has no roof or no style, or is too large for a mesh. The roof's clipping is
    /// taken from `clipping`, a payload's, or from the polygon's own allowance when it is null. The
    /// roof's area is taken from `fills`, if any, and the vertices of its roof, walls and outline
    /// from `vertices`, if any; past what either has left the solid is left out.
    static bool FillExtrudedPolygon(Buffers* buffers, const ExtrudedPolygonDataT<T>& data,
                                    polygon::processing::ClippingAllowance* clipping = nullptr,
                                    serialization::FillBudget* fills = nullptr,
                                    serialization::VertexBudget* vertices = nullptr);

    /// False, with nothing appended, for a mesh that has no triangle or no style, or has an index
    /// that names no vertex, or whose triangles pass what `fills`, if any, has left.
    static bool FillPolygonMesh(Buffers* buffers, const PolygonMeshDataT<T>& data,
                                serialization::FillBudget* fills = nullptr);

    /// Merges each collection's solids into meshes of at most 48000 indices. The result is a
    /// `VectorMeshShapeData` that is not placed yet.
    static std::shared_ptr<serialization::IShapeData> BuildVectorMeshData(
        const VectorMeshDataT<T>& data);
};

extern template class VectorMeshDataBuilder<float>;

}  // namespace orvex::geometry::builder
