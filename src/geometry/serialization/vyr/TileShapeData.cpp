#include "geometry/serialization/vyr/TileShapeData.h"

#include <limits>

#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/vyr/TileMeshes.h"
#include "scene/ISceneManager.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/LabelContainerMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileSystem.h"

namespace orvex::geometry::serialization::vyr {
namespace {

using graphics::PrimitiveType;

constexpr const char* kOutlineSuffix = "_outline";

/// Beyond any vertex, and yet finite when a shape's scale multiplies it.
constexpr double kUnlimitedExtent = std::numeric_limits<float>::max();

/// Moves the buffer sets that `part` names out of each record of `table`.
template <class Table, class Part>
std::vector<BufferSet> takeFrom(Table& table, std::initializer_list<Part> parts) {
    std::vector<BufferSet> taken;
    for (auto& [name, records] : table) {
        for (auto& record : records) {
            for (const Part part : parts) {
                taken.push_back(std::move(record.*part));
            }
        }
    }
    return taken;
}

}  // namespace

std::shared_ptr<scene::IShape> TileShapeData::toShape(scene::ISceneManager* sceneManager,
                                                      graphics::device::IGraphicsDevice*,
                                                      IGeometryManager*) const {
    auto shape = scene::factory::ShapeFactory::CreateShape();
    _addMeshes(*sceneManager->getRenderView(), *shape);
    for (const auto& [name, labelSet] : labels) {
        const auto mesh = std::make_shared<scene::mesh::LabelContainerMesh>(labelSet);
        mesh->setName(name);
        shape->addMesh(mesh);
    }
    _placement.applyTo(*shape);
    return shape;
}

double TileShapeData::_getHalfExtent(const view::IRenderView& view) const {
    if (getScale().x == 0) {
        return kUnlimitedExtent;
    }
    return getTileSystem(view).getTileInfoPerLevel(tile.level)->tileSize / 2 / getScale().x;
}

void VectorShapeData::_addMeshes(const view::IRenderView& view, scene::IShape& shape) const {
    const double halfExtent = _getHalfExtent(view);
    for (const auto& [name, batches] : meshes) {
        for (const VectorData& batch : batches) {
            shape.addMesh(
                MakeVectorMesh(view, batch.buffers, name, PrimitiveType::Triangles, halfExtent));
        }
    }
}

std::vector<BufferSet> VectorShapeData::takeBuffers() {
    return takeFrom(meshes, {&VectorData::buffers});
}

std::vector<BufferSet> VectorMeshShapeData::takeBuffers() {
    return takeFrom(meshes, {&VectorMeshData::buffers, &VectorMeshData::edgeBuffers});
}

std::vector<BufferSet> RasterMeshShapeData::takeBuffers() {
    return takeFrom(meshes, {&RasterMeshData::buffers});
}

void VectorMeshShapeData::_addMeshes(const view::IRenderView& view, scene::IShape& shape) const {
    const double halfExtent = _getHalfExtent(view);
    for (const auto& [name, batches] : meshes) {
        for (const VectorMeshData& batch : batches) {
            shape.addMesh(
                MakeVectorMesh(view, batch.buffers, name, PrimitiveType::Triangles, halfExtent));
            shape.addMesh(MakeVectorMesh(view, batch.edgeBuffers, name + kOutlineSuffix,
                                         PrimitiveType::Lines, halfExtent));
        }
    }
}

void RasterMeshShapeData::_addMeshes(const view::IRenderView& view, scene::IShape& shape) const {
    const GraphicsTextureTable uploaded = MakeTexture(view, textures);
    for (const auto& [name, list] : meshes) {
        for (const RasterMeshData& data : list) {
            shape.addMesh(MakeRasterMesh(view, data, uploaded, name));
        }
    }
}

}  // namespace orvex::geometry::serialization::vyr
