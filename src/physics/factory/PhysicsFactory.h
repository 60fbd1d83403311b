#pragma once

#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/bvh/IBoundingVolumeHierachy.h"
#include "physics/bvh/ILabelBVHNode.h"

namespace orvex::physics::factory {

/// Makes physics models and their hierarchies. Any thread. An unknown type is a `std::logic_error`.
struct PhysicsFactory {
    static std::shared_ptr<IPhysicsModel> CreatePhysicsModel(PhysicsModelType type,
                                                             bound::BoundType boundType);
    static std::shared_ptr<IPhysicsModel> CreateTrianglesModel(bound::BoundType boundType);
    static std::shared_ptr<IPhysicsModel> CreatePixelModel(bound::BoundType boundType);
    /// Hits the ground plane z = 0, up to the ray's far distance, and reports it as "terrain".
    static std::shared_ptr<IPhysicsModel> CreateXYPlaneModel();

    static std::shared_ptr<IBoundingVolumeHierachy> CreateBVH(const IPickView& view,
                                                              bvh::BVHType type,
                                                              bound::BoundType boundType);
    static std::shared_ptr<IBoundingVolumeHierachy> CreateDefaultBVH(bound::BoundType boundType);
    static std::shared_ptr<IBoundingVolumeHierachy> CreateBilboardSpriteBVH(const IPickView& view);
    static std::shared_ptr<IBoundingVolumeHierachy> CreateSpriteBVH(const IPickView& view);
    static std::shared_ptr<IBoundingVolumeHierachy> CreateBilboardPoiBVH(const IPickView& view);

    /// The screen of a view's label placement. `policyNames` are read at each pick, and must
    /// outlive it.
    static std::shared_ptr<ILabelBVHNode> CreateLabelBVH(
        const IPickView& view, const std::vector<std::string>& policyNames);

    /// A picker that keeps only the nearest hit.
    static std::shared_ptr<IPicker> CreateNearestPicker(const IPickView& view);
};

}  // namespace orvex::physics::factory
