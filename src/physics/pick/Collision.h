#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"
#include "physics/PhysicsFwd.h"

namespace orvex::physics::pick {

/// What a ray has hit. Each kind of test fills the fields that it knows and leaves the others.
struct Collision {
    /// Where the corners of the hit triangle stand in the chunk's index list.
    std::array<std::uint32_t, 3> indices{};

    /// From the ray's origin; for a GUI component, squared pixels from its centre.
    double distance = 0.0;
    math::Vector3d point;        ///< In world coordinates.
    math::Vector2f screenPoint;  ///< For a label, its pixel offset.
    std::shared_ptr<IChunk> chunk;
    std::string id;          ///< Of the chunk or label, or "terrain" for the ground plane.
    std::string name;        ///< For a label, the name of the layer or group that made it.
    std::string policyName;  ///< For a label, the name of its policy.
};

}  // namespace orvex::physics::pick
