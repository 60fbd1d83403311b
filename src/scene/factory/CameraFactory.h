#pragma once

#include <memory>

#include "scene/SceneFwd.h"

namespace orvex::scene::factory {

struct CameraFactory {
    static std::shared_ptr<ICamera> CreateCamera();
    static std::shared_ptr<ILense> CreatePerspectiveLense();

    /// The lens follows the height of `camera`, which must outlive it.
    static std::shared_ptr<ILense> CreateOrthogonalLense(const ICamera& camera);
};

}  // namespace orvex::scene::factory
