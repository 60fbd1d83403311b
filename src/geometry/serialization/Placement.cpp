/*
 * Reads a placement from a payload's cursor and copies it either into shape data or onto a scene
 * shape.
 */
#include "geometry/serialization/Placement.h"

#include "geometry/serialization/IShapeData.h"
#include "geometry/serialization/SearializationUtils.h"
#include "scene/node/shape/IShape.h"

namespace orvex::geometry::serialization {

void Placement::fromByteArray(ByteArray& bytes) {
    position = readRecord<math::Vector3d>(bytes);
    scale = readRecord<math::Vector3d>(bytes);
    // The payload stores four floats here; reading a Quaterniond directly would take twice the
    // bytes and misplace the cursor for whatever follows.
    orientation = math::Quaterniond(readRecord<math::Quaternionf>(bytes));
}

void Placement::applyTo(IShapeData& data) const {
    data.setPosition(position);
    data.setScale(scale);
    data.setOrientation(orientation);
}

void Placement::applyTo(scene::IShape& shape) const {
    shape.setPosition(position);
    shape.setScale(scale);
    shape.setOrientation(orientation);
    shape.updateTransform();
}

}  // namespace orvex::geometry::serialization
