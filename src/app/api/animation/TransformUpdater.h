#pragma once

#include <memory>
#include <optional>

#include "base/event/Subscription.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector3.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api::animation {

/// `updateTransform` without its events.
void UpdateTransformSilently(scene::INode& node);

/// Stands in for `updateTransform` in code that places a node on every frame, whether or not that
/// moves it. Each event of a camera walks the tile tree and costs a drawn frame, so a resting
/// finger must cause none. Frame thread only.
class TransformUpdater {
public:
    TransformUpdater() = default;
    TransformUpdater(const TransformUpdater&) = delete;
    TransformUpdater& operator=(const TransformUpdater&) = delete;

    /// Updates the transform, silently if the node is as its listeners last heard, from anybody.
    void update(const std::shared_ptr<scene::INode>& node);

private:
    struct State {
        explicit State(const scene::INode& node);
        bool looksLike(const State& other) const;

        math::Vector3d position;
        math::Vector3d scale;
        math::Quaterniond orientation;

        /// Of a camera's lens.
        double fov = 0.0;
        double near = 0.0;
        double far = 0.0;
    };

    std::shared_ptr<scene::INode> _node;
    std::optional<State> _announced;
    base::event::Subscription _transformUpdated;
};

}  // namespace orvex::app::api::animation
