#pragma once

#include "geometry/serialization/SerializationFwd.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector3.h"

namespace orvex::geometry::serialization {

/// What takes the units of a payload to the world.
struct Placement {
    math::Vector3d position;
    math::Vector3d scale;
    math::Quaterniond orientation;

    /// Reads the position and the scale as doubles, then the orientation as floats.
    void fromByteArray(ByteArray& bytes);

    void applyTo(IShapeData& data) const;

    /// Also updates the shape's transform, and so the bounds of the meshes that it has by now.
    void applyTo(scene::IShape& shape) const;
};

}  // namespace orvex::geometry::serialization
