/*
 * Turns type values into physics models and hierarchies, and makes the label screen and the
 * picker. The two functions that take a type only choose; the named functions they call do the
 * making and can also be called directly. Bounds come from `BoundFactory`, so models and default
 * hierarchies made with the largest, sphere or smallest type share a bound object with others of
 * that type.
 */
#include "physics/factory/PhysicsFactory.h"

#include <stdexcept>

#include "physics/PhysicsModel.h"
#include "physics/bvh/DefaultBVHNode.h"
#include "physics/bvh/LabelBVHNode.h"
#include "physics/bvh/SpriteBVHNode.h"
#include "physics/factory/BoundFactory.h"
#include "physics/pick/Picker.h"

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
    // Reached when `type` holds a value that has no case above, such as an integer cast to the
    // enum.
    throw std::logic_error("Not implemented");
}

std::shared_ptr<IPhysicsModel> PhysicsFactory::CreateTrianglesModel(BoundType boundType) {
    return std::make_shared<TrianglesPhysicsModel>(BoundFactory::CreateBoundingVolume(boundType));
}

std::shared_ptr<IPhysicsModel> PhysicsFactory::CreatePixelModel(BoundType boundType) {
    return std::make_shared<PixelPhysicsModel>(BoundFactory::CreateBoundingVolume(boundType));
}

// Takes no bound type and has no case in `CreatePhysicsModel`, which therefore never returns a
// plane.
std::shared_ptr<IPhysicsModel> PhysicsFactory::CreateXYPlaneModel() {
    return std::make_shared<XYPlanePhysicsModel>();
}

// `boundType` matters only for the default type and `view` only for the other three; the argument
// that does not apply is ignored.
std::shared_ptr<IBoundingVolumeHierachy> PhysicsFactory::CreateBVH(const IPickView& view,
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
    const IPickView& view) {
    return std::make_shared<bvh::BilboardSpriteBVHNode>(view);
}

std::shared_ptr<IBoundingVolumeHierachy> PhysicsFactory::CreateSpriteBVH(const IPickView& view) {
    return std::make_shared<bvh::SpriteBVHNode>(view);
}

// Makes the plain sprite node, not the billboard one, so `BilboardPoi` and `Sprite` lead to the
// same class.
std::shared_ptr<IBoundingVolumeHierachy> PhysicsFactory::CreateBilboardPoiBVH(
    const IPickView& view) {
    return CreateSpriteBVH(view);
}

// The node also keeps a reference to `view`, so the view must outlive it just as the names must.
std::shared_ptr<ILabelBVHNode> PhysicsFactory::CreateLabelBVH(
    const IPickView& view, const std::vector<std::string>& policyNames) {
    return std::make_shared<bvh::LabelBVHNode>(view, policyNames);
}

std::shared_ptr<IPicker> PhysicsFactory::CreateNearestPicker(const IPickView& view) {
    return std::make_shared<pick::NearestPicker>(view);
}

}  // namespace orvex::physics::factory
