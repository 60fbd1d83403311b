/*
 * Keeps the height grids that the terrain layer's tiles bring, and answers height and ray
 * questions over them. Added-content events put a tile's shape into a table under its key, and
 * removed-content events take it out. A height question climbs the tile tree to a key that the
 * table holds, then tests the two triangles of the one cell under the point. Ray questions do not
 * use the table: they go to the picker first, then to the plane.
 */
#include "scene/terrain/FlatTerrain3d.h"

#include <algorithm>
#include <cmath>

#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "physics/chunk/ChunkTriangle.h"
#include "physics/factory/PhysicsFactory.h"
#include "physics/pick/Collision.h"
#include "physics/pick/ICollisions.h"
#include "physics/pick/IPicker.h"
#include "scene/layer/IVyrLayer.h"
#include "scene/layer/LayerEvent.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::scene::terrain {

namespace {

/// A mesh with fewer vertices is a flat quad or the like, not a height grid.
constexpr std::size_t kMinGridVertexCount = 512;
constexpr std::size_t kIndicesPerCell = 6;

/// Keeps a point on the north or east edge of a tile inside its last cell.
constexpr double kLastFraction = 0.99999;

/// Above every vertex, in the grid's own units.
constexpr double kProbeHeight = 100000.0;

// Looks at the first chunk of the first mesh only. The pointer is borrowed, so it must not outlive
// the shape's hold on that chunk.
const physics::IChunk* gridOf(const IShape& shape) {
    if (shape.getMeshes().empty() || shape.getMeshes().front()->getChunks().empty()) {
        return nullptr;
    }
    const physics::IChunk* chunk = shape.getMeshes().front()->getChunks().front().get();
    return chunk->getVertices().size() >= kMinGridVertexCount ? chunk : nullptr;
}

double gridHeight(const IShape& shape, double tileSize, double x, double y) {
    const physics::IChunk* grid = gridOf(shape);
    if (!grid) {
        return 0.0;
    }
    const math::Vector3d& position = shape.getAbsolutePosition();
    const math::Vector3d& scale = shape.getAbsoluteScale();
    const math::Vector2d local(x - position.x, y - position.y);
    // The fractions run from 0 at the west or south edge to 1 at the other. Without the cap, u = 1
    // on a grid 64 cells wide would give column 64, which is the first cell of the next row.
    const double u = std::min((tileSize * 0.5 + local.x) / tileSize, kLastFraction);
    const double v = std::min((tileSize * 0.5 + local.y) / tileSize, kLastFraction);
    // Written as a negation so that a NaN, which fails every comparison, also ends here and never
    // becomes an index.
    if (!(u >= 0.0 && v >= 0.0)) {
        return 0.0;
    }

    // The grid is taken as square, its cells stored row by row from the south-west. So 24576
    // indices make 4096 cells, 64 a side; u = 0.5 and v = 0.25 give cell 16 * 64 + 32 = 1056,
    // whose indices start at 6336.
    const double cellsPerSide =
        std::sqrt(static_cast<double>(grid->getIndexLength() / kIndicesPerCell));
    const double cell = std::floor(v * cellsPerSide) * cellsPerSide + std::floor(u * cellsPerSide);
    const auto first = static_cast<std::size_t>(cell * kIndicesPerCell);

    // The probe is in the grid's own units, hence the division by the scale. A hit at t = 99950
    // with scale.z = 2 and position.z = 10 gives 50 * 2 + 10 = 110.
    const math::Rayd probe({local.x / scale.x, local.y / scale.y, kProbeHeight},
                           math::Vector3d::NegativeUnitZ());
    for (const std::size_t triangle : {first, first + 3}) {
        if (const auto t = physics::chunk::intersectTriangle(probe, grid->getVertices(),
                                                             grid->getIndices(), triangle)) {
            return (kProbeHeight - *t) * scale.z + position.z;
        }
    }
    return 0.0;
}

/// A vector tile layer draws nothing itself: its meshes are found under a sub-layer's id.
const std::string& pickNameOf(const ILayer& layer) {
    // Until the sub-layer table has an entry, the layer's own id is used.
    const auto* vyrLayer = dynamic_cast<const layer::IVyrLayer*>(&layer);
    if (vyrLayer && !vyrLayer->getSubLayerTable().empty()) {
        return vyrLayer->getSubLayerTable().begin()->first;
    }
    return layer.getId();
}

}  // namespace

FlatTerrain3d::FlatTerrain3d(std::shared_ptr<physics::IBoundingVolume> area,
                             view::IRenderView& view)
    : FlatTerrain(std::move(area), view),
      _picker(physics::factory::PhysicsFactory::CreateNearestPicker(view)) {
    _picker->setFireEvent(false);
}

double FlatTerrain3d::getHeightAt(double x, double y) const {
    if (_heightTiles.empty()) {
        return 0.0;
    }
    const std::int32_t level = _tileSystem->getCurrentLevel();
    const TileKey key{level, _tileSystem->getRow(level, y), _tileSystem->getColumn(level, x)};
    // The tile at the camera's level may have no heights yet, so coarser ancestors are tried until
    // one does.
    for (auto node = _tileSystem->findNodeOrParent(key); node; node = node->getParent()) {
        if (_heightTiles.contains(node->getKey())) {
            return getHeightAt(node->getKey(), x, y);
        }
    }
    return 0.0;
}

double FlatTerrain3d::getHeightAt(const TileKey& key, double x, double y) const {
    const auto tile = _heightTiles.find(key);
    if (tile == _heightTiles.end()) {
        return 0.0;
    }
    return gridHeight(*tile->second, _tileSystem->getTileInfoPerLevel(key.level)->tileSize, x, y);
}

math::Vector3d FlatTerrain3d::getTerrainCoordinate(const math::Rayd& ray) const {
    if (const auto& layer = getTerrainLayer()) {
        // Asked each time, since sub-layers only appear once the layer's style has loaded.
        const auto& hits = _picker->pickRay(ray, pickNameOf(*layer), 0);
        // No hit, as when nothing of the layer lies under the ray, leaves the answer to the plane.
        if (hits->getCollisionCount() > 0) {
            return hits->getCollision(0)->point;
        }
    }
    return FlatTerrain::getTerrainCoordinate(ray);
}

void FlatTerrain3d::setTerrainLayer(const std::shared_ptr<ILayer>& layer) {
    // The table is filled by events alone, so clearing it for the same layer would lose heights
    // already gathered.
    if (layer == getTerrainLayer()) {
        return;
    }
    // The old subscriptions go first, because onAddContent looks its key up in the current terrain
    // layer. For the same reason the base takes the new layer before anything subscribes to it.
    _contentAdded.reset();
    _contentRemoved.reset();
    _heightTiles.clear();
    FlatTerrain::setTerrainLayer(layer);
    if (layer) {
        _contentAdded = layer->subscribe(layer::LayerEventType::ContentAdded, this,
                                         &FlatTerrain3d::onAddContent);
        _contentRemoved = layer->subscribe(layer::LayerEventType::ContentRemoved, this,
                                           &FlatTerrain3d::onRemoveContent);
    }
}

void FlatTerrain3d::onAddContent(const layer::LayerEvent& event) {
    const layer::ContentTiles& tiles = getTerrainLayer()->getContentTiles();
    const auto tile = tiles.find(event.getKey());
    if (tile == tiles.end() || !tile->second) {
        return;
    }
    // Stored before the labels are told, so that a height asked for during that call can already
    // come from this tile.
    _heightTiles.insert(*tile);
    const auto& geometry = _view.getGeometryManager();
    if (geometry && geometry->getLabelManager()) {
        geometry->getLabelManager()->updateTerrainHeight(event.getKey());
    }
}

void FlatTerrain3d::onRemoveContent(const layer::LayerEvent& event) {
    // A key that was never stored is no error here. Later height questions fall back on an
    // ancestor's grid, or on 0.
    _heightTiles.erase(event.getKey());
}

}  // namespace orvex::scene::terrain
