/*
 * Counts what a frame collected, tests meshes against the camera's frustum and ends the frame's
 * two lists together.
 */
#include "scene/traverser/ShapeCollector.h"

#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"

namespace orvex::scene::traverser {

std::uint32_t ShapeCollector::getShapeCount() const {
    return static_cast<std::uint32_t>(_shapes.size());
}

std::uint32_t ShapeCollector::getRenderableCount() const {
    return static_cast<std::uint32_t>(_renderables.size());
}

bool ShapeCollector::enterMesh(const IMesh& mesh) const {
    // Without a camera each mesh passes, since there is no frustum to test against.
    return !_checkFrustum || !_camera || mesh.isInFrustum(_camera->getFrustum());
}

void ShapeCollector::reset() {
    _renderables.rewind();
    _shapes.rewind();
}

void ShapeCollector::clear() {
    _renderables.clear();
    _shapes.clear();
}

}  // namespace orvex::scene::traverser
