#pragma once

#include <memory>

#include "app/AppFwd.h"
#include "base/object/ObjectBase.h"
#include "math/algebra/Vector3.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api::animation {

/// Corrects a node that has just been moved, before its transform is updated. Frame thread only.
class INodeConstraintor : public base::object::IObject {
public:
    virtual void constraint(const std::shared_ptr<scene::INode>& node) = 0;
};

/// A constraintor for the camera of a map view, which must outlive its use. It leaves a node that
/// is no camera alone.
class NodeConstraintorBase : public base::object::ObjectBase<INodeConstraintor> {
public:
    NodeConstraintorBase(IAppEngine* engine, view::IRenderView* renderView)
        : _renderView(renderView), _engine(engine) {}

    void constraint(const std::shared_ptr<scene::INode>& node) final;

protected:
    virtual void _constraintCamera(const std::shared_ptr<scene::ICamera>& camera) = 0;

    view::IRenderView* _renderView;
    IAppEngine* _engine;
};

/// Applies `ConstraintorFunc::ConstraintCameraNearFar`.
class CameraNearFarConstraintor final : public NodeConstraintorBase {
public:
    using NodeConstraintorBase::NodeConstraintorBase;

private:
    void _constraintCamera(const std::shared_ptr<scene::ICamera>& camera) override;
};

/// Applies `ConstraintorFunc::ConstraintCameraPosition`.
class CameraPositionConstraintor final : public NodeConstraintorBase {
public:
    using NodeConstraintorBase::NodeConstraintorBase;

private:
    void _constraintCamera(const std::shared_ptr<scene::ICamera>& camera) override;
};

/// Keeps a point of the ground under a point of the screen while the camera turns, and then applies
/// both limits. It updates the camera's transform without announcing that.
class RotatedCameraPositionConstraintor final : public NodeConstraintorBase {
public:
    using NodeConstraintorBase::NodeConstraintorBase;

    /// Its z is not used.
    void setScreenBasePoint(const math::Vector3d& point) { _screenBasePoint = point; }
    void setBasePosition(const math::Vector3d& position) { _basePosition = position; }

private:
    void _constraintCamera(const std::shared_ptr<scene::ICamera>& camera) override;

    math::Vector3d _screenBasePoint;
    math::Vector3d _basePosition;
};

}  // namespace orvex::app::api::animation
