#pragma once

#include <memory>

#include "math/Fwd.h"
#include "scene/SceneFwd.h"

namespace orvex::scene::factory {

/// Makes the ground of a map view, covering the box from `min` to `max`. The caller gives it its
/// option, initializes it and hands it to the scene manager.
struct MapTerrainFactory {
    static std::shared_ptr<ITerrain> CreateFlatTerrain(view::IRenderView& view,
                                                       const math::Vector3d& min,
                                                       const math::Vector3d& max);
    static std::shared_ptr<ITerrain> CreateFlat3dTerrain(view::IRenderView& view,
                                                         const math::Vector3d& min,
                                                         const math::Vector3d& max);
};

}  // namespace orvex::scene::factory
