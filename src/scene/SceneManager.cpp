/*
 * Keeps the layers in two lists: `_layers` by id, for lookup and for walks over the layers, and
 * `_drawList` in order of addition, for extraction and for handing out the camera. A camera move
 * only marks the terrain through `onCameraUpdated`; the work waits for `update`. Walks that
 * remove, release or disable layers use `_forEachLayerReleasing`, which goes on when a layer
 * throws; those that reset or enable use a copy and let the error out. `removeAllLayer` and
 * `release` leave the terrain null, hence the checks before calls on it.
 */
#include "scene/SceneManager.h"

#include <algorithm>
#include <utility>

#include "common/Log.h"
#include "scene/factory/CameraFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/TerrainBase.h"
#include "scene/traverser/ITileTraverser.h"

namespace orvex::scene {

SceneManagerBase::SceneManagerBase(view::IRenderView* view)
    : _terrain(std::make_shared<terrain::DefaultTerrain>()), _view(view) {
    _terrain->initialize();
    // Gives the scene a camera from the start, since `addLayer` hands `_camera` to each new layer.
    SceneManagerBase::setCamera(factory::CameraFactory::CreateCamera());
}

void SceneManagerBase::addLayer(const std::shared_ptr<ILayer>& layer, bool isTerrainLayer) {
    // Room first, so that an addition that memory is too short for adds nothing.
    _walk.reserve(_layers.size() + 1);
    _drawList.reserve(_drawList.size() + 1);
    // A later layer with the same id takes over the entry here, while the earlier one stays in
    // `_drawList`.
    _layers[layer->getId()] = layer;
    if (isTerrainLayer && _terrain) {
        _terrain->setTerrainLayer(layer);
    }
    layer->registTerrain(_terrain);
    if (!layer->getContentManager()) {
        layer->setContentManager(_contentManager);
    }
    _drawList.push_back(layer);
    layer->setCamera(_camera);
}

void SceneManagerBase::removeLayer(const std::shared_ptr<ILayer>& layer) {
    // The argument may be one of the very entries that are erased here.
    const std::shared_ptr<ILayer> removed = layer;
    // Null arrives here from `removeLayer(id)` when no layer has that id.
    if (!removed) {
        return;
    }
    if (const auto entry = std::ranges::find(_drawList, removed); entry != _drawList.end()) {
        _drawList.erase(entry);
    }
    _layers.erase(removed->getId());
    if (_terrain && _terrain->getTerrainLayer() == removed) {
        _terrain->setTerrainLayer(nullptr);
    }
}

void SceneManagerBase::removeLayer(const std::string& id) {
    removeLayer(getLayer(id));
}

void SceneManagerBase::removeAllLayer() {
    _forEachLayerReleasing("remove",
                           [this](const std::shared_ptr<ILayer>& layer) { removeLayer(layer); });
    _releaseTerrain();
    // Clears what the walk did not reach: a layer whose id was taken over by a later one is in
    // `_drawList` but no longer in `_layers`.
    _drawList.clear();
}

const std::shared_ptr<ILayer>& SceneManagerBase::getLayer(const std::string& id) const {
    // A null that outlives the call, as the method returns a reference.
    static const std::shared_ptr<ILayer> none;
    const auto found = _layers.find(id);
    return found != _layers.end() ? found->second : none;
}

void SceneManagerBase::release() {
    _cameraUpdated.reset();
    _forEachLayerReleasing("release",
                           [](const std::shared_ptr<ILayer>& layer) { layer->release(); });
    _layers.clear();
    _releaseTerrain();
}

// Goes over `_drawList`, so that layers sharing an id all get the camera. `camera` must not be
// null, since it is subscribed to here.
void SceneManagerBase::setCamera(const std::shared_ptr<ICamera>& camera) {
    for (const auto& layer : _drawList) {
        layer->setCamera(camera);
    }
    if (_terrain && _terrain->getTraverser()) {
        _terrain->getTraverser()->setCamera(camera);
    }
    _cameraUpdated = camera->subscribe(node::NodeEventType::TransformUpdated, this,
                                       &SceneManagerBase::onCameraUpdated);
    _camera = camera;
}

void SceneManagerBase::resetAllLayer() {
    // A layer's `reset` may change `_layers`, which would upset a loop over the map itself. The
    // copy also owns its layers, so one removed midway is still alive when its turn comes.
    for (const auto& layer : _copyLayers()) {
        if (layer->getEnable()) {
            layer->reset();
        }
    }
}

void SceneManagerBase::enableAllLayer() {
    for (const auto& layer : _copyLayers()) {
        layer->setEnable(true);
    }
}

void SceneManagerBase::disableAllLayer() {
    _forEachLayerReleasing("disable",
                           [](const std::shared_ptr<ILayer>& layer) { layer->setEnable(false); });
}

void SceneManagerBase::onCameraUpdated() {
    if (_terrain) {
        _terrain->needUpdate();
    }
}

std::vector<std::shared_ptr<ILayer>> SceneManagerBase::_copyLayers() const {
    std::vector<std::shared_ptr<ILayer>> layers;
    layers.reserve(_layers.size());
    for (const auto& [id, layer] : _layers) {
        layers.push_back(layer);
    }
    return layers;
}

template <class Visit>
void SceneManagerBase::_forEachLayerReleasing(const char* what, Visit visit) noexcept {
    // True unless a walk is already under way. A walk started from within a visit finds `_walking`
    // set and lists the layers in `nested`, so that it does not refill `_walk` under the loop that
    // is reading it.
    const bool outer = !std::exchange(_walking, true);
    std::vector<std::shared_ptr<ILayer>> nested;
    std::vector<std::shared_ptr<ILayer>>* list = outer ? &_walk : &nested;
    try {
        if (!outer) {
            // A visit that walks the layers again: rare, and it copies.
            nested = _copyLayers();
        } else {
            // Within the room kept at each addition.
            for (const auto& [id, layer] : _layers) {
                _walk.push_back(layer);
            }
        }
    } catch (const std::exception& error) {
        // The walk then goes on with the layers listed so far, which are none if the copy failed.
        common::log2Error(common::kCoreTag, "can't %s the layers: %s", what, error.what());
    }
    for (const auto& layer : *list) {
        try {
            visit(layer);
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag, "can't %s the layer %s: %s", what,
                              layer->getId().c_str(), error.what());
        } catch (...) {
            common::log2Error(common::kCoreTag, "can't %s the layer %s", what,
                              layer->getId().c_str());
        }
    }
    if (outer) {
        // Clearing lets the layers go but keeps the capacity for the next walk. `_walking` is
        // still set at this point, so a walk started by a layer's destruction gets a list of its
        // own.
        _walk.clear();
        _walking = false;
    }
}

void SceneManagerBase::_releaseTerrain() {
    if (_terrain) {
        _terrain->release();
        _terrain.reset();
    }
}

void DefaultSceneManager::update() {
    if (_terrain) {
        _terrain->update();
    }
}

void DefaultSceneManager::extractScene(ShapeCollectorTable* table) {
    // By index: a layer's events can add layers while it is being extracted.
    for (std::size_t i = 0; i < _drawList.size(); ++i) {
        _drawList[i]->extractVisibleShape(table);
    }
}

void DefaultSceneManager::extractScene(ShapeCollectorTable* table,
                                       const std::function<void()>& chosen) {
    // Holds something here only if an earlier call threw before its end.
    _unfilled.clear();
    // By index, as above. A layer that claims only enters its collector, and adds no layer.
    for (std::size_t i = 0; i < _drawList.size(); ++i) {
        // True means that the layer still has to be filled after `chosen`. With three layers of
        // which only the second returns true, all three are asked in turn, then `chosen` runs,
        // then the second is filled.
        if (_drawList[i]->claimVisibleShape(table)) {
            _unfilled.push_back(_drawList[i]);
        }
    }
    chosen();
    for (const auto& layer : _unfilled) {
        layer->fillVisibleShape();
    }
    _unfilled.clear();
}

}  // namespace orvex::scene
