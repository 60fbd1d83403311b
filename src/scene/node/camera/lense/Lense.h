#pragma once

#include "base/object/ObjectBase.h"
#include "math/algebra/Matrix4.h"
#include "scene/SceneFwd.h"
#include "scene/node/camera/lense/ILense.h"

namespace orvex::scene::node::camera::lense {

class LenseBase : public base::object::ObjectBase<ILense> {
public:
    math::Vector3d project(const math::Vector3d& point) const override;
    math::Vector3d unproject(const math::Vector3d& point) const override;
    bool buildTransform() override;

    double getTanWeight() const override { return _tanWeight; }
    double getCosWeight() const override { return _cosWeight; }
    void setNear(double distance) override { _change(_near, distance); }
    double getNear() const override { return _near; }
    void setFar(double distance) override { _change(_far, distance); }
    double getFar() const override { return _far; }
    void setFov(double fov) override { _change(_fov, fov); }
    double getFov() const override { return _fov; }
    void setAspectRatio(double ratio) override { _change(_aspectRatio, ratio); }
    double getAspectRatio() const override { return _aspectRatio; }
    const math::Matrix4d& getProjectionTransform() const override { return _projection; }
    const math::Matrix4d& getUnprojectionTransform() const override { return _unprojection; }
    void setUseFovY(bool useFovY) override { _change(_useFovY, useFovY); }
    bool getUseFovY() const override { return _useFovY; }

protected:
    LenseBase(double fov, double aspectRatio);

    virtual void _doBuildTransform() = 0;

    math::Matrix4d _projection = math::Matrix4d::Identity();
    math::Matrix4d _unprojection = math::Matrix4d::Identity();
    double _tanWeight = 0.5;
    double _cosWeight = 1.0;
    double _near = 1.0;
    double _far = 1500.0;
    double _fov;
    double _aspectRatio;
    bool _useFovY = true;

private:
    template <class T>
    void _change(T& parameter, T value) {
        parameter = value;
        _dirty = true;
    }

    bool _dirty = true;
};

class PerspectiveLense final : public LenseBase {
public:
    PerspectiveLense();

    LenseType getType() const override { return LenseType::Perspective; }

private:
    void _doBuildTransform() override;
    void _updateWeights();
};

/// Shows a stretch of ground as long as its camera is high, so that zooming by height works as
/// it does in perspective. It has no field of view to set.
class OrthogonalLense final : public LenseBase {
public:
    /// `camera` must outlive the lens, as it does when it owns it.
    explicit OrthogonalLense(const ICamera& camera);

    /// Gives the offset from the camera's axis, without the projection's translation.
    math::Vector3d unproject(const math::Vector3d& point) const override;

    /// Always rebuilds, since the camera may have moved.
    bool buildTransform() override;
    LenseType getType() const override { return LenseType::Orthogonal; }
    void setFov(double) override {}

private:
    void _doBuildTransform() override;

    const ICamera& _camera;
};

}  // namespace orvex::scene::node::camera::lense
