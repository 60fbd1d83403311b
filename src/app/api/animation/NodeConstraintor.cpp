/*
 * Corrects a camera after a key has moved it. The base narrows the node to a camera and hands it
 * to the subclass's hook; other nodes pass through untouched. The limits themselves are computed
 * by ConstraintorFunc.
 */
#include "app/api/animation/NodeConstraintor.h"

#include "app/api/animation/ConstraintorFunc.h"
#include "app/api/animation/TransformUpdater.h"
#include "app/api/controller/CameraOrientation.h"
#include "scene/node/camera/ICamera.h"

namespace orvex::app::api::animation {

using scene::ICamera;

void NodeConstraintorBase::constraint(const std::shared_ptr<scene::INode>& node) {
    if (const auto camera = std::dynamic_pointer_cast<ICamera>(node)) {
        _constraintCamera(camera);
    }
}

void CameraNearFarConstraintor::_constraintCamera(const std::shared_ptr<ICamera>& camera) {
    ConstraintorFunc::ConstraintCameraNearFar(_renderView, camera);
}

void CameraPositionConstraintor::_constraintCamera(const std::shared_ptr<ICamera>& camera) {
    ConstraintorFunc::ConstraintCameraPosition(_renderView, camera);
}

void RotatedCameraPositionConstraintor::_constraintCamera(const std::shared_ptr<ICamera>& camera) {
    camera->setPosition(controller::CorrectPositionFromBasePositionWithZUpPlane(
        _renderView, camera, _basePosition, _screenBasePoint.xy()));
    // The limits come after the pivot correction, so where the two clash the limits win and the
    // pivot slips.
    ConstraintorFunc::ConstraintCameraPosition(_renderView, camera);
    ConstraintorFunc::ConstraintCameraNearFar(_renderView, camera);
    // Silent, because the animator's updater runs afterwards and decides whether listeners hear of
    // the move.
    UpdateTransformSilently(*camera);
}

}  // namespace orvex::app::api::animation
