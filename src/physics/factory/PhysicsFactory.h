#pragma once

#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/bvh/IBoundingVolumeHierachy.h"

namespace orvex::physics::factory {

/// Makes physics models and their hierarchies. Any thread. An unknown type is a `std::logic_error`.
struct PhysicsFactory {
    static std::shared_ptr<IPhysicsModel> CreatePhysicsModel(PhysicsModelType type,
                                                             bound::BoundType boundType);
    static std::shared_ptr<IPhysicsModel> CreateTrianglesModel(bound::BoundType boundType);
    static std::shared_ptr<IPhysicsModel> CreatePixelModel(bound::BoundType boundType);

    static std::shared_ptr<IBoundingVolumeHierachy> CreateBVH(const view::IRenderView& view,
                                                              bvh::BVHType type,
                                                              bound::BoundType boundType);
    static std::shared_ptr<IBoundingVolumeHierachy> CreateDefaultBVH(bound::BoundType boundType);
    static std::shared_ptr<IBoundingVolumeHierachy> CreateBilboardSpriteBVH(
        const view::IRenderView& view);
    static std::shared_ptr<IBoundingVolumeHierachy> CreateSpriteBVH(const view::IRenderView& view);
    static std::shared_ptr<IBoundingVolumeHierachy> CreateBilboardPoiBVH(
        const view::IRenderView& view);
};

}  // namespace orvex::physics::factory
