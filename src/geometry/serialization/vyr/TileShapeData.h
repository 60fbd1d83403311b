#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/concurrency/MemoryBudget.h"
#include "geometry/serialization/ShapeDataBase.h"
#include "geometry/serialization/vyr/TileRecords.h"
#include "scene/TileKey.h"

namespace orvex::geometry::serialization::vyr {

/// What the three kinds of tile share. Their shapes have the geometry first, in the order of its
/// names, and then a mesh for each set of labels. A layer finds a mesh's sub-layer by its name.
class TileShapeData : public ShapeDataBase {
public:
    std::shared_ptr<scene::IShape> toShape(scene::ISceneManager* sceneManager,
                                           graphics::device::IGraphicsDevice* device,
                                           IGeometryManager* geometryManager) const final;

    scene::TileKey tile;
    LabelTable labels;
    /// How many times over the lines and fills that the build kept cover the tile together.
    double cover = 0;
    /// How many of those times its lines alone.
    double lineCover = 0;

    /// Makes the meshes ahead as far as they need no device, so that `toShape` only gives them
    /// their buffers and textures; on any thread, before it. `tileSize` is the side of a tile of
    /// the data's level. The next `toShape` takes them, and any after it makes its own.
    void prepareMeshes(double tileSize);

    /// Moves out the vertices, indices and pickable parts, which are only bytes and lists that any
    /// thread may free, once the shape is made and they are needed no more.
    virtual std::vector<BufferSet> takeBuffers() = 0;

    using MeshShares = std::vector<base::concurrency::MemoryBudget::Share>;

    /// Reserves among the meshes of the process what each mesh takes, in its copy here and in the
    /// device's buffers, together with the copies of its pickable parts, here and in its chunks.
    /// The room of those that its chunks keep stays with their points for as long as the mesh
    /// lives; the rest goes with `takeMeshShares`. A mesh that does not fit is left out, with one
    /// line for the tile, and the shape that `toShape` makes says how much room it lacked; the
    /// rest of the tile stays. On any thread, after the build and before `prepareMeshes`.
    void reserveMeshes();

    /// What `reserveMeshes` holds, to be let go with the buffers once they are uploaded.
    MeshShares takeMeshShares() { return std::move(_meshShares); }

    /// Where `reserveMeshes` left any mesh out, the room that the whole tile takes; 0 if none.
    std::uint64_t getMeshShortfall() const { return _meshShortfall; }

    /// Reserves among the labels of the process what the tile's labels take, all of them together.
    /// Where they do not fit they are all left out, with one line for the tile, and the shape that
    /// `toShape` makes says how much room they lacked; the rest of the tile stays. On any thread,
    /// after the build.
    void reserveLabels();

    /// Leaves the tile's labels out, as `reserveLabels` does, where the labels of the process had
    /// no room for them while they were read, so that the rest were not built: the tile says that
    /// it lacked `bytes`, all that its labels may take, and its line that `count` labels, built or
    /// not, are left out.
    void leaveOutLabels(std::uint64_t count, std::uint64_t bytes);

    /// Where `reserveLabels` left the labels out, the room that they take; 0 if it did not.
    std::uint64_t getLabelShortfall() const { return _labelShortfall; }

    /// Says that reading the tile's labels asked the labels of the process for `bytes` at most,
    /// as their images were laid out before they were kept compact: what reading them again takes.
    void setLabelsAsked(std::uint64_t bytes) { _labelsAsked = bytes; }

    /// The indices of the meshes that `reserveMeshes` kept.
    std::uint64_t getKeptIndices() const { return _keptIndices; }

protected:
    using Meshes = std::vector<std::shared_ptr<scene::IMesh>>;

    /// Hands out the meshes of `_addMeshes` one by one: those made ahead, given their buffers
    /// now, or else new ones.
    class VectorMeshes {
    public:
        /// Those made ahead count only where there are `count` of them.
        VectorMeshes(const TileShapeData& data, const view::IRenderView& view, std::size_t count);

        std::shared_ptr<scene::IMesh> next(const BufferSet& buffers, const std::string& name,
                                           graphics::PrimitiveType type);

        /// What the buffers of the meshes handed out hold that their going gives back.
        std::uint64_t givenBack() const { return _givenBack; }

    private:
        const TileShapeData& _data;
        const view::IRenderView& _view;
        Meshes _prepared;
        std::size_t _next = 0;
        std::optional<double> _halfExtent;
        std::uint64_t _givenBack = 0;
    };

    /// Gives `shape` the tile's meshes, with their buffers, and answers what those buffers hold of
    /// the meshes of the process that the shape's going gives back (`UploadVectorMesh`).
    virtual std::uint64_t _addMeshes(const view::IRenderView& view, scene::IShape& shape) const = 0;
    /// Reserves each mesh with `reserve`, which answers whether it may stay, and leaves out those
    /// that may not.
    virtual void _reserveMeshes(const std::function<bool(BufferSet&, BufferSet*)>& reserve) = 0;
    /// Where a picture of the tile lacked room, what all of its pictures take; 0 if none did.
    virtual std::uint64_t _getPictureShortfall() const { return 0; }
    /// What the pictures of the tile that found room hold of it.
    virtual std::uint64_t _getPictureHeld() const { return 0; }
    /// What all the pictures of the tile take, those that lacked room too.
    virtual std::uint64_t _getPictureBytes() const { return 0; }
    /// The meshes that can be made ahead, in the order of `_addMeshes`; none for a kind that
    /// makes none ahead.
    virtual Meshes _makeMeshParts(double) const { return {}; }

    /// Half the tile's side in payload units. Data without a scale belongs to no tile, and has no
    /// limit.
    double _getHalfExtent(const view::IRenderView& view) const;
    double _getHalfExtent(double tileSize) const;

private:
    /// Made ahead and not yet taken by `toShape`.
    mutable Meshes _prepared;
    MeshShares _meshShares;
    std::uint64_t _meshShortfall = 0;
    /// What all its meshes take, kept and left out.
    std::uint64_t _meshBytes = 0;
    /// What the pickable parts of the meshes kept hold among the meshes for the mesh's life.
    std::uint64_t _meshHeld = 0;
    std::uint64_t _labelShortfall = 0;
    std::uint64_t _labelsAsked = 0;
    bool _labelsLeftOut = false;
    std::uint64_t _keptIndices = 0;
    /// The indices of all the meshes, those left out too.
    std::uint64_t _wholeIndices = 0;
};

/// Flat lines and polygons.
class VectorShapeData final : public TileShapeData {
public:
    std::map<std::string, std::vector<VectorData>> meshes;

    std::vector<BufferSet> takeBuffers() override;

private:
    std::uint64_t _addMeshes(const view::IRenderView& view, scene::IShape& shape) const override;
    Meshes _makeMeshParts(double halfExtent) const override;
    void _reserveMeshes(const std::function<bool(BufferSet&, BufferSet*)>& reserve) override;
};

/// Solids. Each batch gives a mesh of its name, then one whose name ends in "_outline".
class VectorMeshShapeData final : public TileShapeData {
public:
    std::map<std::string, std::vector<VectorMeshData>> meshes;

    std::vector<BufferSet> takeBuffers() override;

private:
    std::uint64_t _addMeshes(const view::IRenderView& view, scene::IShape& shape) const override;
    Meshes _makeMeshParts(double halfExtent) const override;
    void _reserveMeshes(const std::function<bool(BufferSet&, BufferSet*)>& reserve) override;
};

/// Textured meshes.
class RasterMeshShapeData final : public TileShapeData {
public:
    std::map<std::string, std::vector<RasterMeshData>> meshes;
    TextureTable textures;

    std::vector<BufferSet> takeBuffers() override;

private:
    std::uint64_t _addMeshes(const view::IRenderView& view, scene::IShape& shape) const override;
    void _reserveMeshes(const std::function<bool(BufferSet&, BufferSet*)>& reserve) override;
    std::uint64_t _getPictureShortfall() const override;
    std::uint64_t _getPictureHeld() const override;
    std::uint64_t _getPictureBytes() const override;
};

}  // namespace orvex::geometry::serialization::vyr
