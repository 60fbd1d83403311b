#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/api/shape/Shapes.h"
#include "app/api/shape/animation/IShapeAnimator.h"
#include "public_api/values/protocols/MapVectorShapeManagerProtocol.h"

// What the vector-shape and the dim-screen managers do alike with the wave animators of their
// engine managers, each of which keeps its own.

namespace orvex::bridge::shape_animators {

using app::api::shape::animation::IShapeAnimator;

/// The engine's form of the host's callback, made at the call. Empty for none.
inline IShapeAnimator::Completion EngineCompletion(ShapeAnimatorCompletion callback) {
    if (!callback) {
        return {};
    }
    return std::make_shared<base::command::Task>(std::move(callback));
}

/// Runs `operation` on the animator of that id when the command runs: on the stand-in, for an id
/// that names none.
template <class Operation>
auto OnAnimator(std::string animatorID, Operation operation) {
    return [animatorID = std::move(animatorID), operation = std::move(operation)](auto& manager) {
        if (const auto animator = manager.getAnimator(animatorID)) {
            operation(*animator);
        }
    };
}

/// Hands the animator of that id the shapes that `find` gives for the keys, in order.
template <class Key, class Find>
auto AddShapes(std::vector<Key> keys, std::string animatorID, Find find) {
    return [keys = std::move(keys), animatorID = std::move(animatorID),
            find = std::move(find)](auto& manager) {
        const auto animator = manager.getAnimator(animatorID);
        if (!animator) {
            return;
        }
        for (const auto& key : keys) {
            animator->addShape(find(manager, key));
        }
    };
}

/// Whether the animator of that id runs, as the engine has it now.
template <class Manager>
bool IsStarted(const Manager& manager, const std::string& animatorID) {
    const auto animator = manager.getAnimator(animatorID);
    return animator && animator->isStart();
}

}  // namespace orvex::bridge::shape_animators
