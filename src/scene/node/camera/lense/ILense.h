#pragma once

#include <cstdint>

#include "base/object/IObject.h"
#include "math/Fwd.h"

namespace orvex::scene::node::camera::lense {

enum class LenseType : std::uint32_t { Perspective = 0, Orthogonal = 1 };

/// A camera's projection. Setters take effect in the camera's next `updateTransform`.
class ILense : public base::object::IObject {
public:
    /// From camera space to normalised device coordinates.
    virtual math::Vector3d project(const math::Vector3d& point) const = 0;

    /// From normalised device coordinates to camera space.
    virtual math::Vector3d unproject(const math::Vector3d& point) const = 0;

    /// Brings the matrices and the weights up to date. Returns whether they were rebuilt.
    virtual bool buildTransform() = 0;

    /// The tangent of half the field of view.
    virtual double getTanWeight() const = 0;

    /// The cosine of the whole field of view.
    virtual double getCosWeight() const = 0;
    virtual LenseType getType() const = 0;

    virtual void setNear(double distance) = 0;
    virtual double getNear() const = 0;
    virtual void setFar(double distance) = 0;
    virtual double getFar() const = 0;

    /// In radians, along the axis that `setUseFovY` chooses.
    virtual void setFov(double fov) = 0;
    virtual double getFov() const = 0;

    /// The other side of the view over the side that the field of view spans. A render view lays
    /// the field of view along its longer side, so there this is never above 1.
    virtual void setAspectRatio(double ratio) = 0;
    virtual double getAspectRatio() const = 0;

    virtual const math::Matrix4d& getProjectionTransform() const = 0;
    virtual const math::Matrix4d& getUnprojectionTransform() const = 0;

    /// Whether the field of view is the vertical one, as it is at first, or the horizontal one.
    virtual void setUseFovY(bool useFovY) = 0;
    virtual bool getUseFovY() const = 0;
};

}  // namespace orvex::scene::node::camera::lense
