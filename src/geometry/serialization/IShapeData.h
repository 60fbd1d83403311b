#pragma once

#include <memory>

#include "base/object/IObject.h"
#include "geometry/serialization/SerializationFwd.h"
#include "math/Fwd.h"

namespace orvex::geometry::serialization {

/// A shape in all but its GPU resources. A worker makes and fills it; once it is handed to the
/// frame thread it is only read.
class IShapeData : public base::object::IObject {
public:
    /// A new shape with buffers and textures of its own; only the labels are shared between calls.
    /// Frame thread only.
    virtual std::shared_ptr<scene::IShape> toShape(scene::ISceneManager* sceneManager,
                                                   graphics::device::IGraphicsDevice* device,
                                                   IGeometryManager* geometryManager) const = 0;

    virtual void setPosition(const math::Vector3d& position) = 0;
    /// Zero until it is set.
    virtual void setScale(const math::Vector3d& scale) = 0;
    virtual void setOrientation(const math::Quaterniond& orientation) = 0;
};

/// `toShape` with the managers and the device of `view`.
std::shared_ptr<scene::IShape> toShape(const IShapeData& data, const view::IRenderView& view);

}  // namespace orvex::geometry::serialization
