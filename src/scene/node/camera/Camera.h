/*
 * Extends the common node with cached results that `updateTransform` derives from place,
 * orientation and lens, so that their getters cost only a read. The three ways of turning the
 * camera are overridden to mark a tilt check, while moving it leaves the tilt as it is and needs
 * no override. Between a setter and the next update, the cached matrices and the frustum still
 * describe the earlier state.
 */
#pragma once

#include "math/algebra/EulerAngle.h"
#include "math/algebra/Vector2.h"
#include "math/primitive/Frustum.h"
#include "scene/node/NodeBase.h"
#include "scene/node/camera/ICamera.h"

namespace orvex::scene::node::camera {

class Camera final : public NodeBase<ICamera> {
public:
    /// Starts at the origin, looking down through a perspective lens.
    Camera();

    void rotate(const math::Quaterniond& rotation) override;

    /// Points the z axis away from the target, since the camera looks along its negative.
    void lookAt(const math::Vector3d& eye, const math::Vector3d& target,
                const math::Vector3d& up) override;
    void setOrientation(const math::Quaterniond& orientation) override;
    void updateTransform() override;

    math::Vector3d project(const math::Vector3d& point) const override;
    math::Vector3d unproject(const math::Vector3d& point) const override;
    const math::Vector2d& getRight() const override { return _right; }
    const math::Vector2d& getTop() const override { return _top; }
    math::Vector3d getAxisX() const override { return _modelTransform.getAxisX(); }
    const math::Frustumd& getFrustum() const override { return _frustum; }
    const math::Matrix4d& getViewTransform() const override { return _viewTransform; }
    const math::Matrix4d& getViewProjectionTransform() const override {
        return _viewProjectionTransform;
    }
    const math::Matrix4d& getTransformXY() const override { return _transformXY; }
    const std::shared_ptr<ILense>& getLense() const override { return _lense; }
    // `project` and `unproject` use the new lens at once, while the cached matrices and the
    // frustum wait for the next `updateTransform`. The lens must not be null.
    void setLense(const std::shared_ptr<ILense>& lense) override { _lense = lense; }
    const math::Quaternionf& getRollQuaternion() const override { return _roll; }
    const math::EulerAngled& getEulerOrientation() const override { return _eulerOrientation; }
    bool isTilt() const override { return _isTilt; }
    double getTiltWeight() const override { return _tiltWeight; }

private:
    // Refreshes the angles, the weight and the roll on every call, but sends the event only when a
    // check is pending and `isTilt` flips.
    void _fireTiltChangedEvent();

    math::Matrix4d _viewTransform = math::Matrix4d::Identity();
    math::Matrix4d _viewProjectionTransform = math::Matrix4d::Identity();
    math::Matrix4d _transformXY = math::Matrix4d::Identity();
    math::Frustumd _frustum;
    std::shared_ptr<ILense> _lense;
    math::EulerAngled _eulerOrientation;
    math::Quaternionf _roll;
    double _tiltWeight = 0.0;
    // This and `_top` fit the identity orientation until the first update.
    math::Vector2d _right{1.0, 0.0};
    math::Vector2d _top{0.0, 1.0};
    bool _isTilt = false;
    // Set by `rotate`, `lookAt` and `setOrientation`, and cleared by the next update, so that one
    // after a mere move skips the comparison.
    bool _tiltCheckPending = false;
};

}  // namespace orvex::scene::node::camera
