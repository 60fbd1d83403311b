/*
 * Holds a node's position, orientation and scale and builds its model matrix from them on demand.
 * Movers and setters change the stored values at once, while the matrix, and `getAxisZ` which
 * reads it, lag behind until `updateTransform` rebuilds it and then sends the event. A derived
 * class can put steps of its own between the protected halves `_buildModelTransform` and
 * `_dispatchTransformEvent`. `DummyNodeBase` answers the same interface with fixed values and
 * ignores each change but that of the name.
 */
#pragma once

#include "base/event/EventDispatcherBase.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector3.h"
#include "scene/node/INode.h"

namespace orvex::scene::node {

/// Implements `INode` for the interface `I` that derives from it.
template <class I>
class NodeBase : public base::event::EventDispatcherBase<I> {
public:
    // The orientation turns the offset from the node's axes into the world's: after a quarter turn
    // about z, (1, 0, 0) moves the node by (0, 1, 0). The scale plays no part.
    void translate(const math::Vector3d& offset) override { _position += _orientation * offset; }
    void rotate(const math::Quaterniond& rotation) override {
        // The new rotation multiplies from the right, so it acts about the node's own axes. From
        // the left it would turn the node about the world's.
        _orientation = _orientation * rotation;
    }
    // Builds on the present scale, unlike `setScale`: (2, 2, 2) resized by (0.5, 1, 3) becomes (1,
    // 2, 6).
    void resize(const math::Vector3d& factors) override { _scale = _scale * factors; }

    /// Points the z axis at the target.
    void lookAt(const math::Vector3d& eye, const math::Vector3d& target,
                const math::Vector3d& up) override {
        _place(eye, target - eye, up);
    }

    void updateTransform() override {
        // The matrix comes first, since listeners of the event may read it.
        _buildModelTransform();
        _dispatchTransformEvent();
    }

    math::Vector3d getAxisZ() const override { return _modelTransform.getAxisZ(); }
    void setPosition(const math::Vector3d& position) override { _position = position; }
    const math::Vector3d& getAbsolutePosition() const override { return _position; }
    void setScale(const math::Vector3d& scale) override { _scale = scale; }
    const math::Vector3d& getAbsoluteScale() const override { return _scale; }
    void setOrientation(const math::Quaterniond& orientation) override {
        _orientation = orientation;
    }
    const math::Quaterniond& getAbsoluteOrientation() const override { return _orientation; }
    const math::Matrix4d& getAbsoluteModelTransform() const override { return _modelTransform; }
    const std::string& getName() const override { return _name; }
    void setName(const std::string& name) override { _name = name; }

protected:
    // Takes the axis by value to normalise its own copy, so callers can pass a plain difference of
    // any length but 0. The matrix still waits for `_buildModelTransform`.
    void _place(const math::Vector3d& position, math::Vector3d axisZ, const math::Vector3d& up) {
        axisZ.normalize();
        math::Quaterniond::LookAt(_orientation, axisZ, up);
        _position = position;
    }

    void _buildModelTransform() {
        math::Matrix4d::BuildTransform(_modelTransform, _position, _orientation, _scale);
    }

    void _dispatchTransformEvent() {
        // `dispatch` comes from a base that depends on `I`, so plain lookup in the template would
        // not find it without `this->`.
        this->dispatch(base::event::Event(this, NodeEventType::TransformUpdated));
    }

    math::Vector3d _position;
    math::Quaterniond _orientation = math::Quaterniond::Identity();
    math::Vector3d _scale = math::Vector3d::UnitScale();
    math::Matrix4d _modelTransform = math::Matrix4d::Identity();

private:
    std::string _name;
};

/// A node that has a name but no place: it stays at the origin, whatever it is told.
template <class I>
class DummyNodeBase : public base::event::EventDispatcherBase<I> {
public:
    void translate(const math::Vector3d&) override {}
    void rotate(const math::Quaterniond&) override {}
    void resize(const math::Vector3d&) override {}
    void lookAt(const math::Vector3d&, const math::Vector3d&, const math::Vector3d&) override {}
    // Sends no event either, so whoever waits for `TransformUpdated` gets none from this call.
    void updateTransform() override {}
    void setPosition(const math::Vector3d&) override {}
    void setScale(const math::Vector3d&) override {}
    void setOrientation(const math::Quaterniond&) override {}

    math::Vector3d getAxisZ() const override { return math::Vector3d::UnitZ(); }
    const math::Vector3d& getAbsolutePosition() const override { return math::Vector3d::Zero(); }
    const math::Vector3d& getAbsoluteScale() const override { return math::Vector3d::UnitScale(); }
    const math::Quaterniond& getAbsoluteOrientation() const override {
        return math::Quaterniond::Identity();
    }
    // A mesh whose shape answers with this identity has its own coordinates as world coordinates.
    const math::Matrix4d& getAbsoluteModelTransform() const override {
        return math::Matrix4d::Identity();
    }
    const std::string& getName() const override { return _name; }
    void setName(const std::string& name) override { _name = name; }

private:
    std::string _name;
};

}  // namespace orvex::scene::node
