#include "scene/terrain/TerrainBase.h"

#include <algorithm>

#include "math/intersection/Intersection.h"
#include "physics/factory/BoundFactory.h"
#include "scene/factory/LayerFactory.h"
#include "scene/terrain/TileSystemBase.h"
#include "scene/traverser/TileTraverser.h"

namespace orvex::scene::terrain {

namespace {

/// The number of tiles grows with the inverse square of their size on screen, and a server names
/// that size: at a few pixels, one update would make millions of nodes and requests.
constexpr double kMinTileResolution = 32.0;

/// A document that omits a resolution gives 0.
double usableResolution(double given, double fallback) {
    return given > 0.0 ? std::max(given, kMinTileResolution) : fallback;
}

}  // namespace

TerrainBase::TerrainBase()
    : _area(
          physics::factory::BoundFactory::CreateBoundingVolume(physics::bound::BoundType::Largest)),
      _terrainLayer(factory::LayerFactory::CreateDummyLayer("terrain")) {}

void TerrainBase::setOption(const TerrainOption& option) {
    _option = option;
    _option.max_level = std::clamp(option.max_level, 0, TerrainOption::kDeepestLevel);
    _option.min_level = std::clamp(option.min_level, 0, _option.max_level);

    const TerrainOption defaults;
    _option.visible_tile_resolution =
        usableResolution(option.visible_tile_resolution, defaults.visible_tile_resolution);
    _option.unvisible_tile_resolution =
        usableResolution(option.unvisible_tile_resolution, defaults.unvisible_tile_resolution);
    _option.resolution_ratio = _option.visible_tile_resolution / _option.unvisible_tile_resolution;
}

double TerrainBase::getMaxHeight() const {
    return _traverser ? _traverser->getMaxHeight() : 0.0;
}

math::Vector3d TerrainBase::_intersectGround(const math::Rayd& ray) {
    double t = 0.0;
    math::Intersectiond::Intersect(&t, ray, math::Planed::ZUpPlane());
    return ray.origin + ray.direction * t;
}

void TerrainBase::_releaseTiles() {
    setTerrainLayer(nullptr);
    if (_traverser) {
        _traverser->reset();
        _traverser.reset();
    }
    if (_tileSystem) {
        _tileSystem->release();
    }
}

void DefaultTerrain::initialize() {
    _traverser = std::make_shared<traverser::TileTraverser>();
    _tileSystem = std::make_shared<DefaultTileSystem>(this);
    _tileSystem->initialize();
}

}  // namespace orvex::scene::terrain
