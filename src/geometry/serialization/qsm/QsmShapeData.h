#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "base/concurrency/MemoryBudget.h"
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
    /// What its picture takes among the pictures of the process, and whether it found no room
    /// there; the ranges that it colours are then left out of the shape.
    PictureRoom room;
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

    using MeshShares = std::vector<base::concurrency::MemoryBudget::Share>;

    /// Reserves among the meshes of the process what each mesh takes, in its copy here and in the
    /// device's buffers. A mesh that does not fit is left out, with one line for the model, and
    /// the shape that `toShape` makes says how much room it lacked, so that its layer asks for it
    /// again; the rest of the model stays. On any thread, after the import and before `toShape`.
    void reserveMeshes();

    /// What `reserveMeshes` holds, to be let go once the buffers are uploaded.
    MeshShares takeMeshShares() { return std::move(_meshShares); }

private:
    /// Whether a texture of the material numbered `number` found no room among the pictures.
    bool _lacksRoom(std::uint32_t materialNumber) const;
    /// Where a texture lacked room, what all of the model's textures take; 0 if none did.
    std::uint64_t _getPictureShortfall() const;

    std::deque<VectorData> _geometries;
    std::deque<MaterialData> _materials;
    std::deque<TextureData> _textures;
    MeshShares _meshShares;
    std::uint64_t _meshShortfall = 0;
    /// What all its meshes take, kept and left out.
    std::uint64_t _meshBytes = 0;
};

}  // namespace orvex::geometry::serialization::qsm
