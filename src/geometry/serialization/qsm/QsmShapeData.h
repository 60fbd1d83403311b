#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/ShapeDataBase.h"

namespace orvex::geometry::serialization::qsm {

/// A part of a mesh, and what the payload says of it.
struct EntityData {
    std::uint32_t indexOffset = 0;
    std::uint32_t indexCount = 0;
    math::Vector3d min;
    math::Vector3d max;
    std::shared_ptr<ByteArray> data;  ///< Null when there is none.
};

enum class PrimitiveMode : std::uint16_t { Lines = 1, Triangles = 3 };

/// One draw range.
struct RenderableData {
    std::uint32_t indexOffset = 0;
    std::uint32_t indexCount = 0;
    std::uint32_t material = 0;  ///< Counted from 1; 0 is none.
    PrimitiveMode mode = PrimitiveMode::Triangles;
};

/// The vertices of one layout.
struct VertexData {
    Layout component;
    std::shared_ptr<ByteArray> bytes;
    std::uint32_t count = 0;
};

/// One mesh. Its indices name its vertices, and its ranges lie within its indices. Together the
/// ranges of a model draw its indices at most `kMaxDrawOverlap` times.
struct VectorData {
    std::vector<VertexData> components;
    std::shared_ptr<ByteArray> indices;  ///< Null until they are created.
    std::uint32_t indexCount = 0;
    std::vector<EntityData> entities;
    std::vector<RenderableData> renderables;
    /// The box of the vertices, by which a mesh without entities is culled.
    math::Vector3d min = math::Vector3d::Largest();
    math::Vector3d max = math::Vector3d::Smallest();
};

struct MaterialData {
    std::vector<std::int32_t> firstValues;     ///< One for each texture number; not drawn with.
    std::vector<std::int32_t> textureNumbers;  ///< Counted from 1.
};

struct TextureData {
    std::shared_ptr<image::ImageData> image;  ///< Null if it could not be decoded.
    std::shared_ptr<ByteArray> data;          ///< The image file, if the importer keeps it.
    std::int32_t id = 0;
};

/// One decoded 3D model.
class QsmShapeData final : public ShapeDataBase {
public:
    /// Throws `std::logic_error` for a range that is neither lines nor triangles.
    std::shared_ptr<scene::IShape> toShape(scene::ISceneManager* sceneManager,
                                           graphics::device::IGraphicsDevice* device,
                                           IGeometryManager* geometryManager) const override;

    /// Each appends an empty record, which stays where it is while more are added.
    VectorData& createGeometry() { return _geometries.emplace_back(); }
    MaterialData& createMaterial() { return _materials.emplace_back(); }
    TextureData& createTexture() { return _textures.emplace_back(); }

    /// Each appends an empty record to `mesh`, valid until the next of its kind.
    static EntityData& createEntity(VectorData& mesh) { return mesh.entities.emplace_back(); }
    static RenderableData& createRenderable(VectorData& mesh) {
        return mesh.renderables.emplace_back();
    }

    /// Each gives `mesh` a copy of `bytes`. A vertex begins with its position, as four i16.
    static void createVertices(VectorData& mesh, const Layout& layout, Bytes bytes);
    static void createIndices(VectorData& mesh, Bytes bytes);

    /// These count from 0.
    const VectorData& getGeometry(std::uint32_t index) const { return _geometries.at(index); }
    const MaterialData& getMaterial(std::uint32_t index) const { return _materials.at(index); }
    const TextureData& getTexture(std::uint32_t index) const { return _textures.at(index); }

    std::size_t getGeometryLength() const { return _geometries.size(); }
    std::size_t getMaterialLength() const { return _materials.size(); }
    std::size_t getTextureLength() const { return _textures.size(); }

    /// Drops every record, so that another model can be read into this one.
    void _doremoveReference();

private:
    std::deque<VectorData> _geometries;
    std::deque<MaterialData> _materials;
    std::deque<TextureData> _textures;
};

}  // namespace orvex::geometry::serialization::qsm
