/*
 * Decides whether a transform update is worth announcing. The updater listens to the node's own
 * event and records the state at that moment, whoever caused it; each update then compares the
 * node with that record.
 */
#include "app/api/animation/TransformUpdater.h"

#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"

namespace orvex::app::api::animation {

namespace {

/// In world units: above the rounding of a position at the edge of the world, far below a pixel.
constexpr double kUnseenDistance = 1e-6;

}  // namespace

void UpdateTransformSilently(scene::INode& node) {
    node.deactivateDispatch();
    node.updateTransform();
    node.activateDispatch();
}

TransformUpdater::State::State(const scene::INode& node)
    : position(node.getAbsolutePosition()),
      scale(node.getAbsoluteScale()),
      orientation(node.getAbsoluteOrientation()) {
    // A node that is no camera keeps zeros for the lens, which compare equal.
    if (const auto* camera = dynamic_cast<const scene::ICamera*>(&node)) {
        const scene::ILense& lense = *camera->getLense();
        fov = lense.getFov();
        near = lense.getNear();
        far = lense.getFar();
    }
}

// A quaternion and its negative are the same rotation, so either sign matches.
bool TransformUpdater::State::looksLike(const State& other) const {
    return position.distance(other.position) <= kUnseenDistance && scale == other.scale &&
           (orientation == other.orientation || orientation == -other.orientation) &&
           fov == other.fov && math::nearlyEqual(near, other.near) && far == other.far;
}

void TransformUpdater::update(const std::shared_ptr<scene::INode>& node) {
    if (node != _node) {
        // With no record for a new node, its first update is announced, and the event fills the
        // record.
        _node = node;
        _announced.reset();
        _transformUpdated = node->subscribe(scene::node::NodeEventType::TransformUpdated,
                                            [this] { _announced.emplace(*_node); });
    }
    // Silent updates leave the record alone, so slow drift adds up: at 0.4e-6 a frame, the third
    // frame is announced.
    if (_announced && _announced->looksLike(State(*node))) {
        UpdateTransformSilently(*node);
    } else {
        node->updateTransform();
    }
}

}  // namespace orvex::app::api::animation
