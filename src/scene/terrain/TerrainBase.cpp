#include "scene/terrain/TerrainBase.h"

#include <algorithm>

#include "math/intersection/Intersection.h"
#include "physics/bound/BoundingVolumeBase.h"
#include "scene/factory/LayerFactory.h"
#include "scene/terrain/TileSystemBase.h"
#include "scene/traverser/TileTraverser.h"

namespace orvex::scene::terrain {

TerrainBase::TerrainBase()
    : _area(physics::bound::LargestBounds::GetLargestBound()),
      _terrainLayer(factory::LayerFactory::CreateDummyLayer("terrain")) {}

void TerrainBase::setOption(const TerrainOption& option) {
    _option = option;
    _option.max_level = std::clamp(option.max_level, 0, TerrainOption::kDeepestLevel);
    _option.min_level = std::clamp(option.min_level, 0, _option.max_level);

    // A document that omits a resolution gives 0, at which every tile would always be split.
    const TerrainOption defaults;
    for (const auto resolution :
         {&TerrainOption::visible_tile_resolution, &TerrainOption::unvisible_tile_resolution}) {
        if (!(_option.*resolution > 0.0)) {
            _option.*resolution = defaults.*resolution;
        }
    }
    _option.resolution_ratio = _option.visible_tile_resolution / _option.unvisible_tile_resolution;
}

double TerrainBase::getMaxHeight() const {
    return _traverser ? _traverser->getMaxHeight() : 0.0;
}

math::Vector3d TerrainBase::_IntersectGround(const math::Rayd& ray) {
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
