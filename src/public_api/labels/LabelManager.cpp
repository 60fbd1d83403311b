/*
 * Manages the label layers, label styles and poi animators of one map, and passes each change to
 * the engine's label manager under the view's name. LabelLayer and LodLabelLayer objects share the
 * map _labelLayers, so an id belongs to one kind at a time, and the typed getters cast what they
 * find there. Adding stores the object, links it and then asks the engine, and a failure on the
 * way takes it out again. Removing tells the engine first and drops the object only if that
 * passed. Once the view is gone there is no name to send under, and the manager makes no more
 * engine calls.
 */
#include <orvex/maps/LabelManager.h>
#include <orvex/maps/OrvexMap.h>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::maps {

// engineInterface must not be null. The manager fetched from it is tested later, in _viewName.
LabelManager::LabelManager(const std::shared_ptr<OrvexMap>& view,
                           const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface)
    : _view(view), _manager(engineInterface->fetch<bridge::MapLabelManagerProtocol>()) {}

LabelManager::~LabelManager() = default;

// Gives a name only if the manager is there as well. Callers rely on this: once they have a name,
// they use _manager without testing it.
std::optional<std::string> LabelManager::_viewName() const {
    const auto view = _view.lock();
    return view && _manager ? std::optional(view->viewName()) : std::nullopt;
}

// For the add calls, which need the name before their guarded part begins. A name that could not
// be copied gives nullopt, just as a missing view does, and both make the add return null.
std::optional<std::string> LabelManager::_viewNameFor(const char* call) const {
    return detail::AnswerOr(
        call, [&] { return _viewName(); }, std::optional<std::string>());
}

// Serves both kinds of layer. LayerT keeps the concrete type for the clean-up, although
// _labelLayers holds both kinds as Layer. The callback gets a weak pointer to this manager, so
// waiting for the engine does not keep it alive.
template <class LayerT>
std::function<void(bool)> LabelManager::_onMade(const std::shared_ptr<LayerT>& layer,
                                                const std::string& id) {
    // Its items leave with it, and what is called on it no longer reaches the engine.
    return detail::OnMade(weak_from_this(), &LabelManager::_labelLayers, layer, id,
                          [](LayerT& made) {
                              made.removeAllItems();
                              made.setManager(nullptr);
                          });
}

// The counterpart of _onMade for animators. Cutting the view is the same step that
// removePoiAnimator takes.
std::function<void(bool)> LabelManager::_onAnimatorMade(
    const std::shared_ptr<PoiAnimator>& animator, const std::string& id) {
    return detail::OnMade(weak_from_this(), &LabelManager::_poiAnimators, animator, id,
                          [](PoiAnimator& made) { made.setView(nullptr); });
}

// Styles are not recorded here, so there is no test for a repeated id: a second style with the
// same id is sent like the first. The same goes for wave text styles.
void LabelManager::addPoiStyle(const PoiStyle& style) {
    detail::DoOrDrop("addPoiStyle", [&] {
        if (const auto name = _viewName()) {
            _manager->createPoiStyle(style.styles, style.styleID, *name);
        }
    });
}

void LabelManager::addWaveTextStyle(const WaveTextStyle& style) {
    detail::DoOrDrop("addWaveTextStyle", [&] {
        if (const auto name = _viewName()) {
            _manager->createWaveTextStyle(style.styles, style.styleID, *name);
        }
    });
}

void LabelManager::removePoiStyle(const std::string& styleID) {
    detail::DoOrDrop("removePoiStyle", [&] {
        if (const auto name = _viewName()) {
            _manager->removePoiStyle(styleID, *name);
        }
    });
}

std::shared_ptr<LabelLayer> LabelManager::addLabelLayer(const LabelLayerOptions& option) {
    if (_view.expired() || !_manager) {
        return nullptr;
    }
    // If the id belongs to a LodLabelLayer, the cast gives null, so the result alone does not tell
    // this from a missing view. A LabelLayer already there is returned as it is, and the new
    // option is not applied to it.
    if (const auto held = getLayer(option.layerID)) {
        // A layer of the other kind stays: the engine keeps the first layer of an id.
        detail::WarnRefused("LabelLayer ", option.layerID, " already exists.");
        return std::dynamic_pointer_cast<LabelLayer>(held);
    }
    // Fetched before anything is stored, so that leaving here needs no undo.
    const auto name = _viewNameFor("addLabelLayer");
    if (!name) {
        return nullptr;
    }
    // The undo can erase by id without a further test, because getLayer has just shown that the id
    // was free.
    return detail::AnswerOrNone(
        "addLabelLayer",
        [&] {
            auto layer = std::make_shared<LabelLayer>(option);
            // The layer is stored and linked before the engine is asked, so that the outcome
            // callback finds it by id and has a complete layer to work on, even if it runs inside
            // createLabelLayer.
            _labelLayers[option.layerID] = layer;
            layer->setMap(_view.lock());
            layer->setManager(_manager);
            _manager->createLabelLayer(option, *name, _onMade(layer, option.layerID));
            return layer;
        },
        [&] { _labelLayers.erase(option.layerID); }, std::shared_ptr<LabelLayer>());
}

// Acts on a LabelLayer only: for the id of a LodLabelLayer the getter gives null and that layer
// stays. If the view is gone, nothing is sent but the layer is still dropped here.
void LabelManager::removeLabelLayer(const std::string& layerID) {
    const auto layer = getLabelLayer(layerID);
    // Where the removal could not be sent, the manager keeps the layer, to be removed again.
    if (!layer || !detail::Passed("removeLabelLayer", [&] {
            if (const auto name = _viewName()) {
                _manager->removeLabelLayer(layerID, *name);
            }
        })) {
        return;
    }
    // The application may still hold the layer, so its items are taken out explicitly rather than
    // left to its destruction.
    layer->removeAllItems();
    _labelLayers.erase(layerID);
}

void LabelManager::clearAllLabelLayers() {
    if (!detail::Passed("clearAllLabelLayers", [&] {
            if (const auto name = _viewName()) {
                // nullopt in place of an id stands for all layers of this kind.
                _manager->removeLabelLayer(std::nullopt, *name);
            }
        })) {
        return;
    }
    // Steps over the LodLabelLayer entries in the shared map. The iterator moves on through the
    // result of erase, or by ++ for an entry that stays, because an erased iterator must not be
    // advanced.
    for (auto entry = _labelLayers.begin(); entry != _labelLayers.end();) {
        if (const auto layer = std::dynamic_pointer_cast<LabelLayer>(entry->second)) {
            layer->removeAllItems();
            entry = _labelLayers.erase(entry);
        } else {
            ++entry;
        }
    }
}

// Takes the same steps as addLabelLayer, on the same map. An id held by a LabelLayer therefore
// brings the warning and null.
std::shared_ptr<LodLabelLayer> LabelManager::addLodLabelLayer(const LodLabelLayerOptions& option) {
    if (_view.expired() || !_manager) {
        return nullptr;
    }
    if (const auto held = getLayer(option.layerID)) {
        detail::WarnRefused("LodLabelLayer ", option.layerID, " already exists.");
        return std::dynamic_pointer_cast<LodLabelLayer>(held);
    }
    const auto name = _viewNameFor("addLodLabelLayer");
    if (!name) {
        return nullptr;
    }
    return detail::AnswerOrNone(
        "addLodLabelLayer",
        [&] {
            auto layer = std::make_shared<LodLabelLayer>(option);
            _labelLayers[option.layerID] = layer;
            layer->setMap(_view.lock());
            layer->setManager(_manager);
            _manager->createLodLabelLayer(option, *name, _onMade(layer, option.layerID));
            return layer;
        },
        [&] { _labelLayers.erase(option.layerID); }, std::shared_ptr<LodLabelLayer>());
}

// The cast in getLodLabelLayer keeps this from removing a LabelLayer that has the id.
void LabelManager::removeLodLabelLayer(const std::string& layerID) {
    const auto layer = getLodLabelLayer(layerID);
    // Where the removal could not be sent, the manager keeps the layer, to be removed again.
    if (!layer || !detail::Passed("removeLodLabelLayer", [&] {
            if (const auto name = _viewName()) {
                _manager->removeLodLabelLayer(layerID, *name);
            }
        })) {
        return;
    }
    layer->removeAllItems();
    _labelLayers.erase(layerID);
}

void LabelManager::clearAllLodLabelLayers() {
    if (!detail::Passed("clearAllLodLabelLayers", [&] {
            if (const auto name = _viewName()) {
                _manager->removeLodLabelLayer(std::nullopt, *name);
            }
        })) {
        return;
    }
    // The reverse of the loop in clearAllLabelLayers: here the LabelLayer entries are the ones
    // that stay.
    for (auto entry = _labelLayers.begin(); entry != _labelLayers.end();) {
        if (const auto layer = std::dynamic_pointer_cast<LodLabelLayer>(entry->second)) {
            layer->removeAllItems();
            entry = _labelLayers.erase(entry);
        } else {
            ++entry;
        }
    }
}

// Null means either an unknown id or a layer of the other kind; getLayer tells the two apart.
std::shared_ptr<LodLabelLayer> LabelManager::getLodLabelLayer(const std::string& layerID) const {
    return std::dynamic_pointer_cast<LodLabelLayer>(getLayer(layerID));
}

std::shared_ptr<LabelLayer> LabelManager::getLabelLayer(const std::string& layerID) const {
    return std::dynamic_pointer_cast<LabelLayer>(getLayer(layerID));
}

std::shared_ptr<Layer> LabelManager::getLayer(const std::string& layerID) const {
    const auto found = _labelLayers.find(layerID);
    return found != _labelLayers.end() ? found->second : nullptr;
}

// An id already held returns its animator and leaves the new effect unused. Drop and key frame
// effects each have their own engine call; for any other effect the answer is null and nothing is
// stored.
std::shared_ptr<PoiAnimator> LabelManager::addPoiAnimator(const std::string& animatorID,
                                                          const PoiAnimationEffect& effect) {
    if (const auto held = getPoiAnimator(animatorID)) {
        detail::WarnRefused("PoiAnimator ", animatorID, " already exists.");
        return held;
    }
    // Locked before the name is asked for. If there is a name, view is therefore not null, and it
    // stays alive while the animator is built.
    const auto view = _view.lock();
    const auto name = _viewNameFor("addPoiAnimator");
    if (!name) {
        return nullptr;
    }
    // Shared by both branches. It does no harm if the failure came before the animator was stored,
    // since the id was free and the erase then finds nothing.
    const auto undo = [&] { _poiAnimators.erase(animatorID); };
    if (const auto* drop = dynamic_cast<const DropAnimationEffect*>(&effect)) {
        return detail::AnswerOrNone(
            "addPoiAnimator",
            [&] {
                auto animator = std::make_shared<PoiAnimator>(view, animatorID);
                _poiAnimators[animatorID] = animator;
                _manager->createDropPoiAnimator(animatorID, drop->interpolation(),
                                                drop->playCount(), drop->pixelHeight(),
                                                drop->hideAtStop(), drop->removeAtStop(), *name,
                                                _onAnimatorMade(animator, animatorID));
                return animator;
            },
            undo, std::shared_ptr<PoiAnimator>());
    }
    if (const auto* keyFrames = dynamic_cast<const KeyFrameAnimationEffect*>(&effect)) {
        return detail::AnswerOrNone(
            "addPoiAnimator",
            [&] {
                auto animator = std::make_shared<PoiAnimator>(view, animatorID);
                _poiAnimators[animatorID] = animator;
                _manager->createKeyFramePoiAnimator(
                    animatorID, bridge::CopyKeyFrames(keyFrames->keyFrames()), 1,
                    keyFrames->hideAtStop(), keyFrames->removeAtStop(),
                    keyFrames->resetToInitialState(), *name, _onAnimatorMade(animator, animatorID));
                return animator;
            },
            undo, std::shared_ptr<PoiAnimator>());
    }
    return nullptr;
}

void LabelManager::removePoiAnimator(const std::string& animatorID) {
    const auto found = _poiAnimators.find(animatorID);
    if (found == _poiAnimators.end()) {
        return;
    }
    // Where the removal could not be sent, the animator is kept, to be removed again.
    if (!detail::Passed("removePoiAnimator", [&] {
            if (const auto name = _viewName()) {
                _manager->removePoiAnimator(animatorID, *name);
            }
        })) {
        return;
    }
    // The erase invalidates found and may release the animator, so the view is cut before it.
    found->second->setView(nullptr);
    _poiAnimators.erase(found);
}

void LabelManager::clearAllPoiAnimators() {
    if (!detail::Passed("clearAllPoiAnimators", [&] {
            if (const auto name = _viewName()) {
                _manager->clearAllPoiAnimators(*name);
            }
        })) {
        return;
    }
    // The animators are moved out first, so _poiAnimators is already empty while their views are
    // being cut.
    for (const auto& [id, animator] : std::exchange(_poiAnimators, {})) {
        animator->setView(nullptr);
    }
}

std::shared_ptr<PoiAnimator> LabelManager::getPoiAnimator(const std::string& animatorID) const {
    const auto found = _poiAnimators.find(animatorID);
    return found != _poiAnimators.end() ? found->second : nullptr;
}

// Clears only this side and makes no engine call of its own. The layers are emptied one by one
// because the application may still hold them after the map of layers is cleared.
void LabelManager::dispose() {
    for (const auto& [id, layer] : _labelLayers) {
        layer->removeAllItems();
    }
    _labelLayers.clear();
    // The animators keep their map: they go on while the application holds them and it exists.
    _poiAnimators.clear();
    // After this _viewName gives nullopt, so the add calls return null and style changes are no
    // longer sent.
    _view.reset();
}

}  // namespace orvex::maps
