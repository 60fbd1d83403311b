/*
 * Runs a pick in fixed steps: a screen point becomes a ray through the view, the hit list and
 * nearest distance are reset, the layers are tested in the order given, and a hit is announced.
 * The base class holds those steps and the test of one layer, while the subclasses decide when a
 * hit ends the search. `_nearestDistance` carries over between the layers of one pick, so a later
 * layer replaces the hit only with a strictly nearer one.
 */
#include "physics/pick/Picker.h"

#include <limits>

#include "graphics/renderable/IRenderable.h"
#include "physics/IPhysicsModel.h"
#include "physics/IPickView.h"
#include "physics/pick/Collisions.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/mesh/IMesh.h"
#include "scene/traverser/IShapeCollector.h"

namespace orvex::physics::pick {

namespace {

// Null for a renderable without a mesh too, since a `dynamic_cast` of null gives null. The pointer
// is borrowed from the mesh.
IPhysicsModel* modelOf(const graphics::renderable::IRenderable& renderable) {
    const auto* mesh = dynamic_cast<const scene::IMesh*>(renderable.getMesh());
    return mesh ? mesh->getPhysicsModel().get() : nullptr;
}

}  // namespace

// The view is held by reference and has to outlive the picker.
PickerBase::PickerBase(const IPickView& view, std::uint32_t capacity)
    : _view(view), _collisions(std::make_shared<Collisions>(capacity)) {}

const std::shared_ptr<ICollisions>& PickerBase::pickScreenPoint(const math::Vector2d& point,
                                                                const std::string& layerId,
                                                                std::int32_t code) {
    _updateRay(point);
    return pickRay(_ray, layerId, code);
}

const std::shared_ptr<ICollisions>& PickerBase::pickScreenPoint(
    const math::Vector2d& point, const std::vector<std::string>& layerIds, std::int32_t code) {
    _updateRay(point);
    return pickRay(_ray, layerIds, code);
}

const std::shared_ptr<ICollisions>& PickerBase::pickRay(const math::Rayd& ray,
                                                        const std::string& layerId,
                                                        std::int32_t code) {
    // A copy, since the id may be the one in the hit list that is about to be reset.
    const std::string layerIds[] = {layerId};
    return _pick(ray, layerIds, code);
}

const std::shared_ptr<ICollisions>& PickerBase::pickRay(const math::Rayd& ray,
                                                        const std::vector<std::string>& layerIds,
                                                        std::int32_t code) {
    return _pick(ray, layerIds, code);
}

const std::shared_ptr<ICollisions>& PickerBase::_pick(const math::Rayd& ray,
                                                      std::span<const std::string> layerIds,
                                                      std::int32_t code) {
    _collisions->reset();
    _nearestDistance = std::numeric_limits<double>::max();
    _doPickRay(ray, layerIds);
    // Set on a miss as well, and before the event, so that listeners find it in place.
    _collisions->setScreenPoint(ray.screenPoint);
    if (_fireEvent && _collisions->getCollisionCount() > 0) {
        _fireEvents(code);
    }
    return _collisions;
}

bool PickerBase::_isPickable(const std::string& layerId) const {
    const auto& scene = _view.getSceneManager();
    if (!scene) {
        return false;
    }
    const auto& layer = scene->getLayer(layerId);
    return layer && layer->getCollisionable();
}

// The result tells of a hit, not of a kept one: with 5 as the nearest distance so far, a layer hit
// at 8 returns true and leaves the list as it was.
bool PickerBase::_pickLayer(const math::Rayd& ray, const std::string& layerId) {
    if (!_isPickable(layerId)) {
        return false;
    }
    bool anyHit = false;
    const IPhysicsModel* previous = nullptr;
    for (const auto& renderable : _view.getShapeCollector(layerId)->getRenderables()) {
        // The renderables of a mesh follow each other, and one test answers for them all.
        IPhysicsModel* model = modelOf(*renderable);
        // Only neighbours are compared, so models A, A, B, A are tested as A, B, A. A null model
        // leaves `previous` alone, because the exchange is then not reached.
        if (!model || model == std::exchange(previous, model)) {
            continue;
        }
        Collision hit;
        if (!model->intersectRay(&hit, ray)) {
            continue;
        }
        anyHit = true;
        // On a tie the earlier hit stays: of the distances 7, 4, 4 and 9, the first 4 is kept.
        if (hit.distance < _nearestDistance) {
            _nearestDistance = hit.distance;
            _collisions->setCollisionCount(1);
            _collisions->setLayer(layerId);
            *_collisions->getCollision(0) = std::move(hit);
        }
    }
    return anyHit;
}

// A hit implies that `_isPickable` found a scene manager during this pick, hence no null test on
// it here.
void PickerBase::_fireEvents(std::int32_t code) {
    // Held here, since a listener may remove the layer from the scene.
    if (const auto layer = _view.getSceneManager()->getLayer(_collisions->getLayer())) {
        layer->dispatch(base::event::Event(this, PickEventType::Pick, code), _collisions);
    }
}

void PickerBase::_updateRay(const math::Vector2d& point) {
    _view.unproject(&_ray, point);
}

// With hits at 9 on the first layer and 3 on the second, comparison reports the second; without
// it, the search ends at the first.
void NearestPicker::_doPickRay(const math::Rayd& ray, std::span<const std::string> layerIds) {
    for (const std::string& layerId : layerIds) {
        if (_pickLayer(ray, layerId) && !_compareLayers) {
            return;
        }
    }
}

// `_compareLayers` has no effect here. If the first layer is missed, the second hit at 9 and the
// third would be at 3, the second is reported.
void NearestAndLayerOrderPicker::_doPickRay(const math::Rayd& ray,
                                            std::span<const std::string> layerIds) {
    for (const std::string& layerId : layerIds) {
        if (_pickLayer(ray, layerId)) {
            return;
        }
    }
}

}  // namespace orvex::physics::pick
