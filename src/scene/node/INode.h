#pragma once

#include <cstdint>
#include <string>

#include "base/event/IEventDispatcher.h"
#include "math/Fwd.h"

namespace orvex::scene::node {

enum class NodeEventType : std::uint32_t {
    TransformUpdated = 0,  ///< At the end of every `updateTransform`.
};

/// Something placed in the scene. Nodes are flat: none has a parent whose transform it inherits.
///
/// Setters and movers only store. The matrices follow in `updateTransform`, which the owner
/// calls once after a batch of changes.
class INode : public base::event::IEventDispatcher {
public:
    /// Moves along the node's own axes.
    virtual void translate(const math::Vector3d& offset) = 0;

    /// Turns about the node's own axes.
    virtual void rotate(const math::Quaterniond& rotation) = 0;

    /// Multiplies the scale, axis by axis.
    virtual void resize(const math::Vector3d& factors) = 0;

    /// Puts the node at `eye`, facing `target`.
    virtual void lookAt(const math::Vector3d& eye, const math::Vector3d& target,
                        const math::Vector3d& up) = 0;
    virtual void updateTransform() = 0;
    virtual math::Vector3d getAxisZ() const = 0;

    virtual void setPosition(const math::Vector3d& position) = 0;
    virtual const math::Vector3d& getAbsolutePosition() const = 0;
    virtual void setScale(const math::Vector3d& scale) = 0;
    virtual const math::Vector3d& getAbsoluteScale() const = 0;
    virtual void setOrientation(const math::Quaterniond& orientation) = 0;
    virtual const math::Quaterniond& getAbsoluteOrientation() const = 0;
    virtual const math::Matrix4d& getAbsoluteModelTransform() const = 0;

    virtual const std::string& getName() const = 0;
    virtual void setName(const std::string& name) = 0;
};

}  // namespace orvex::scene::node
