#pragma once

#include <map>
#include <string>
#include <vector>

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

    /// Moves out the vertices, indices and pickable parts, which are only bytes and lists that any
    /// thread may free, once the shape is made and they are needed no more.
    virtual std::vector<BufferSet> takeBuffers() = 0;

protected:
    virtual void _addMeshes(const view::IRenderView& view, scene::IShape& shape) const = 0;

    /// Half the tile's side in payload units. Data without a scale belongs to no tile, and has no
    /// limit.
    double _getHalfExtent(const view::IRenderView& view) const;
};

/// Flat lines and polygons.
class VectorShapeData final : public TileShapeData {
public:
    std::map<std::string, std::vector<VectorData>> meshes;

    std::vector<BufferSet> takeBuffers() override;

private:
    void _addMeshes(const view::IRenderView& view, scene::IShape& shape) const override;
};

/// Solids. Each batch gives a mesh of its name, then one whose name ends in "_outline".
class VectorMeshShapeData final : public TileShapeData {
public:
    std::map<std::string, std::vector<VectorMeshData>> meshes;

    std::vector<BufferSet> takeBuffers() override;

private:
    void _addMeshes(const view::IRenderView& view, scene::IShape& shape) const override;
};

/// Textured meshes.
class RasterMeshShapeData final : public TileShapeData {
public:
    std::map<std::string, std::vector<RasterMeshData>> meshes;
    TextureTable textures;

    std::vector<BufferSet> takeBuffers() override;

private:
    void _addMeshes(const view::IRenderView& view, scene::IShape& shape) const override;
};

}  // namespace orvex::geometry::serialization::vyr
