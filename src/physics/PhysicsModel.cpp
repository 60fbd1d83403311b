/*
 * Connects a mesh, the shape that places it and a hierarchy of its chunks, so that the mesh can be
 * culled and hit by rays. `setMesh` hands the mesh to the hierarchy and builds it in local
 * coordinates, and `updateModelBound` then carries that extent into the world. The triangle model
 * rejects a ray by this world bound before the hierarchy sees it, so a bound left behind by a
 * moved shape loses hits.
 */
#include "physics/PhysicsModel.h"

#include "math/algebra/Quaternion.h"
#include "math/intersection/Intersection.h"
#include "physics/bound/BoundingVolumeBase.h"
#include "physics/bvh/IBoundingVolumeHierachy.h"
#include "physics/pick/Collision.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"

namespace orvex::physics {

using math::Intersectiond;
using math::Vector3d;

bool PhysicsModelBase::isInFrustum(const math::Frustumd& frustum) const {
    return _bound->isInFrustum(frustum);
}

void PhysicsModelBase::updateModelBound() {
    const scene::IShape* shape = _getShape();
    if (!_root || !shape) {
        return;
    }
    const IBoundingVolume& local = *_root->getBound();
    const Vector3d& scale = shape->getAbsoluteScale();
    const Vector3d& position = shape->getAbsolutePosition();
    // Scales and then shifts each corner: a local x from -1 to 1 with scale 2 and position 10
    // becomes 8 to 12. The largest volume, which the ground plane model holds, ignores the call.
    _bound->fromExtremes(local.getMin() * scale + position, local.getMax() * scale + position);
}

void PhysicsModelBase::setMesh(const scene::IMesh* mesh) {
    _mesh = mesh;
    if (!_root) {
        return;
    }
    // Passed on even when null, so that the hierarchy does not keep a pointer to the former mesh.
    _root->setMesh(mesh);
    if (mesh) {
        _root->build();
    }
}

const scene::IShape* PhysicsModelBase::_getShape() const {
    return _mesh ? _mesh->getShape() : nullptr;
}

bool TrianglesPhysicsModel::intersectRay(Collision* collision, const math::Rayd& ray) {
    const scene::IShape* shape = _getShape();
    if (!_root || !shape || !_bound->intersectsRay(nullptr, ray, 0.0, Intersectiond::ClippingFar)) {
        return false;
    }

    const Vector3d& position = shape->getAbsolutePosition();
    const Vector3d& scale = shape->getAbsoluteScale();
    const math::Quaterniond& orientation = shape->getAbsoluteOrientation();
    const math::Quaterniond inverse = orientation.inverseCopy();

    // Not `normalize`, which leaves short vectors alone: a tile's scale can make this one tiny.
    const Vector3d direction = (inverse * ray.direction) / scale;
    // Origin and direction undergo the inverse of the shape's placement, in reverse order: shift,
    // rotation, scale.
    math::Rayd localRay((inverse * (ray.origin - position)) / scale,
                        direction / direction.length());
    localRay.screenPoint = ray.screenPoint;

    // The hierarchy accepts only hits nearer than this value, so whatever the caller left here
    // must not limit the search.
    collision->distance = Intersectiond::ClippingFar;
    if (!_root->intersectRay(collision, localRay)) {
        return false;
    }
    collision->point = orientation * (collision->point * scale) + position;
    // The local distance does not hold in the world: under a uniform scale of 2, a local 5 is 10
    // here.
    collision->distance = ray.origin.distance(collision->point);
    return true;
}

XYPlanePhysicsModel::XYPlanePhysicsModel()
    : PhysicsModelBase(bound::LargestBounds::GetLargestBound()) {}

bool XYPlanePhysicsModel::intersectRay(Collision* collision, const math::Rayd& ray) {
    double t = 0.0;
    if (!_mesh || !Intersectiond::Intersect(&t, ray, math::Planed::ZUpPlane()) ||
        t > ray.farDistance) {
        return false;
    }
    collision->chunk = _mesh->getChunks().at(0);
    collision->indices = {};
    collision->id = "terrain";
    collision->point = ray.origin + ray.direction * t;
    collision->distance = t;
    return true;
}

bool PixelPhysicsModel::intersectRay(Collision* collision, const math::Rayd& ray) {
    // The world bound is not asked, since these hits are decided in pixels.
    return _root && _root->intersectRay(collision, ray);
}

}  // namespace orvex::physics
