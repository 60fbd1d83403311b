/*
 * Holds one placement that is written through the setters of the shape data interface and read
 * back through the getters here, so that a derived class need not store its own.
 */
#pragma once

#include "base/object/ObjectBase.h"
#include "geometry/serialization/IShapeData.h"
#include "geometry/serialization/Placement.h"

namespace orvex::geometry::serialization {

/// The placement that all shape data has.
class ShapeDataBase : public base::object::ObjectBase<IShapeData> {
public:
    void setPosition(const math::Vector3d& position) override { _placement.position = position; }
    void setScale(const math::Vector3d& scale) override { _placement.scale = scale; }
    void setOrientation(const math::Quaterniond& orientation) override {
        _placement.orientation = orientation;
    }

    // The getters return references into this object, so they show later sets and must not outlive
    // it.
    const math::Vector3d& getPosition() const { return _placement.position; }
    const math::Vector3d& getScale() const { return _placement.scale; }
    const math::Quaterniond& getOrientation() const { return _placement.orientation; }

protected:
    Placement _placement;
};

}  // namespace orvex::geometry::serialization
