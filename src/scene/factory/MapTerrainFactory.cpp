/*
 * Builds two kinds of flat ground from a pair of opposite corners. Each call wraps the corners in
 * a new axis-aligned box and hands that box, with the view, to the terrain it constructs, so no
 * two terrains made here share a bound.
 */
#include "scene/factory/MapTerrainFactory.h"

#include "physics/factory/BoundFactory.h"
#include "scene/terrain/FlatTerrain3d.h"

namespace orvex::scene::factory {

namespace {

std::shared_ptr<physics::IBoundingVolume> makeArea(const math::Vector3d& min,
                                                   const math::Vector3d& max) {
    auto area = physics::factory::BoundFactory::CreateBoundingVolume(
        physics::bound::BoundType::AxisAlignedBox);
    // The bound factory is told only the kind of volume, so the corners must be set before the box
    // is passed on.
    area->fromExtremes(min, max);
    return area;
}

}  // namespace

std::shared_ptr<ITerrain> MapTerrainFactory::CreateFlatTerrain(view::IRenderView& view,
                                                               const math::Vector3d& min,
                                                               const math::Vector3d& max) {
    return std::make_shared<terrain::FlatTerrain>(makeArea(min, max), view);
}

std::shared_ptr<ITerrain> MapTerrainFactory::CreateFlat3dTerrain(view::IRenderView& view,
                                                                 const math::Vector3d& min,
                                                                 const math::Vector3d& max) {
    return std::make_shared<terrain::FlatTerrain3d>(makeArea(min, max), view);
}

}  // namespace orvex::scene::factory
