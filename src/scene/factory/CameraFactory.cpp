/*
 * Makes cameras and the two kinds of lens, and returns them as shared pointers to `ICamera` and
 * `ILense`, so that callers need not include the concrete classes.
 */
#include "scene/factory/CameraFactory.h"

#include "scene/node/camera/Camera.h"
#include "scene/node/camera/lense/Lense.h"

namespace orvex::scene::factory {

std::shared_ptr<ICamera> CameraFactory::CreateCamera() {
    return std::make_shared<node::camera::Camera>();
}

std::shared_ptr<ILense> CameraFactory::CreatePerspectiveLense() {
    return std::make_shared<node::camera::lense::PerspectiveLense>();
}

std::shared_ptr<ILense> CameraFactory::CreateOrthogonalLense(const ICamera& camera) {
    return std::make_shared<node::camera::lense::OrthogonalLense>(camera);
}

}  // namespace orvex::scene::factory
