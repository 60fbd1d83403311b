/*
 * Keeps a shape and its shared meshes in step: the shape moves them, offers them to a collector,
 * and clears its address from them when it goes.
 */
#include "scene/node/shape/Shape.h"

#include "scene/mesh/IMesh.h"
#include "scene/traverser/IShapeCollector.h"

namespace orvex::scene::node::shape {

Shape::~Shape() {
    for (const auto& mesh : _meshes) {
        // A shared mesh may have been given to another shape since, whose address must stay.
        if (mesh->getShape() == this) {
            mesh->setShape(nullptr);
        }
    }
}

void Shape::updateTransform() {
    _buildModelTransform();
    for (const auto& mesh : _meshes) {
        mesh->updateTransform();
    }
    // Dispatched last, once the meshes have moved too.
    _dispatchTransformEvent();
}

bool Shape::extractScene(IShapeCollector* collector) {
    if (!getVisible()) {
        return false;
    }
    bool anyAccepted = false;
    for (const auto& mesh : _meshes) {
        if (collector->enterMesh(*mesh)) {
            mesh->extractRenderable(collector);
            anyAccepted = true;
        }
    }
    return anyAccepted;
}

void Shape::addMesh(const std::shared_ptr<IMesh>& mesh) {
    _meshes.push_back(mesh);
    mesh->setShape(this);
}

const std::vector<std::shared_ptr<IMesh>>& DummyShape::getMeshes() const {
    // One empty list for all callers, so that the returned reference outlives the call.
    static const std::vector<std::shared_ptr<IMesh>> none;
    return none;
}

}  // namespace orvex::scene::node::shape
