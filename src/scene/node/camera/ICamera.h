#pragma once

#include <memory>
#include <numbers>

#include "scene/SceneFwd.h"
#include "scene/node/INode.h"

namespace orvex::scene::node::camera {

enum class CameraEventType : std::uint32_t {
    TransformUpdated = static_cast<std::uint32_t>(NodeEventType::TransformUpdated),
    TiltChanged = 1,  ///< `isTilt` has flipped.
    /// The field of view has changed. The camera does not send this; whoever changes it may.
    FovChanged = 2,
};

/// The steepest that a map's camera tilts from looking straight down, 54 degrees, in radians: the
/// map's global attributes keep every camera within it, and what a tile's walls hide is judged at
/// it.
inline constexpr double kSteepestMapTilt = std::numbers::pi / 2 * 0.6;

/// The node through which a view looks at the scene, along its own negative z axis. With the
/// identity orientation it looks straight down, north up. Frame thread only.
class ICamera : public INode {
public:
    /// From world to normalised device coordinates.
    virtual math::Vector3d project(const math::Vector3d& point) const = 0;

    /// From normalised device coordinates to an offset from the camera, along the world's axes.
    virtual math::Vector3d unproject(const math::Vector3d& point) const = 0;

    /// The directions on the ground in which the screen's right and top lie.
    virtual const math::Vector2d& getRight() const = 0;
    virtual const math::Vector2d& getTop() const = 0;
    virtual math::Vector3d getAxisX() const = 0;

    virtual const math::Frustumd& getFrustum() const = 0;
    virtual const math::Matrix4d& getViewTransform() const = 0;
    virtual const math::Matrix4d& getViewProjectionTransform() const = 0;

    /// The translation to the point on the ground below the camera.
    virtual const math::Matrix4d& getTransformXY() const = 0;

    virtual const std::shared_ptr<ILense>& getLense() const = 0;
    virtual void setLense(const std::shared_ptr<ILense>& lense) = 0;

    /// The camera's turn about the world's z axis, without its tilt.
    virtual const math::Quaternionf& getRollQuaternion() const = 0;

    /// (0, tilt, turn about z), in radians.
    virtual const math::EulerAngled& getEulerOrientation() const = 0;

    /// Whether the camera is a degree or more from looking straight down.
    virtual bool isTilt() const = 0;

    /// 1 - cos(tilt): 0 looking down, 1 looking at the horizon.
    virtual double getTiltWeight() const = 0;
};

}  // namespace orvex::scene::node::camera
