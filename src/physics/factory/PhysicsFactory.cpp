#include "physics/factory/PhysicsFactory.h"

#include <stdexcept>

#include "physics/PhysicsModel.h"
#include "physics/bvh/DefaultBVHNode.h"
#include "physics/bvh/SpriteBVHNode.h"
#include "physics/factory/BoundFactory.h"

namespace orvex::physics::factory {

using bound::BoundType;
using bvh::BVHType;

std::shared_ptr<IPhysicsModel> PhysicsFactory::CreatePhysicsModel(PhysicsModelType type,
                                                                  BoundType boundType) {
    switch (type) {
        case PhysicsModelType::Triangles:
            return CreateTrianglesModel(boundType);
        case PhysicsModelType::Pixel:
            return CreatePixelModel(boundType);
    }
    throw std::logic_error("Not implemented");
}

std::shared_ptr<IPhysicsModel> PhysicsFactory::CreateTrianglesModel(BoundType boundType) {
    return std::make_shared<TrianglesPhysicsModel>(BoundFactory::CreateBoundingVolume(boundType));
}

std::shared_ptr<IPhysicsModel> PhysicsFactory::CreatePixelModel(BoundType boundType) {
    return std::make_shared<PixelPhysicsModel>(BoundFactory::CreateBoundingVolume(boundType));
}

std::shared_ptr<IBoundingVolumeHierachy> PhysicsFactory::CreateBVH(const view::IRenderView& view,
                                                                   BVHType type,
                                                                   BoundType boundType) {
    switch (type) {
        case BVHType::Default:
            return CreateDefaultBVH(boundType);
        case BVHType::BilboardSprite:
            return CreateBilboardSpriteBVH(view);
        case BVHType::Sprite:
            return CreateSpriteBVH(view);
        case BVHType::BilboardPoi:
            return CreateBilboardPoiBVH(view);
    }
    throw std::logic_error("Not implemented ");
}

std::shared_ptr<IBoundingVolumeHierachy> PhysicsFactory::CreateDefaultBVH(BoundType boundType) {
    return std::make_shared<bvh::DefaultBVHNode>(BoundFactory::CreateBoundingVolume(boundType));
}

std::shared_ptr<IBoundingVolumeHierachy> PhysicsFactory::CreateBilboardSpriteBVH(
    const view::IRenderView& view) {
    return std::make_shared<bvh::BilboardSpriteBVHNode>(view);
}

std::shared_ptr<IBoundingVolumeHierachy> PhysicsFactory::CreateSpriteBVH(
    const view::IRenderView& view) {
    return std::make_shared<bvh::SpriteBVHNode>(view);
}

std::shared_ptr<IBoundingVolumeHierachy> PhysicsFactory::CreateBilboardPoiBVH(
    const view::IRenderView& view) {
    return CreateSpriteBVH(view);
}

}  // namespace orvex::physics::factory
