/*
 * Shows or hides named layers and label policies depending on whether the camera is tilted. The
 * host's sets are merged into one set of rules, which is applied when the manager is enabled, when
 * the tilt changes and when `update` is called. Names are looked up afresh on each pass, so a
 * layer that appears later is switched by the next one.
 */
#include "app/api/map/LayerOnOffAtTiltingManager.h"

#include "app/IAppEngine.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

namespace {

// Lets `addSet` and `removeSet` treat the four lists alike. A new list in `OnOffSetAtTilting` must
// be entered here, or both would pass over it.
constexpr OnOffSetAtTilting::Names OnOffSetAtTilting::*kRoles[] = {
    &OnOffSetAtTilting::tiltOnlyLayers, &OnOffSetAtTilting::topViewOnlyLayers,
    &OnOffSetAtTilting::tiltOnlyLabels, &OnOffSetAtTilting::topViewOnlyLabels};

}  // namespace

void LayerOnOffAtTiltingManager::addSet(const OnOffSetAtTilting& set) {
    for (const auto role : kRoles) {
        (_rules.*role).insert((set.*role).begin(), (set.*role).end());
    }
}

// Names are not counted by set: if two added sets both list "roads", removing one of them drops
// the rule for both.
void LayerOnOffAtTiltingManager::removeSet(const OnOffSetAtTilting& set) {
    for (const auto role : kRoles) {
        for (const std::string& name : set.*role) {
            (_rules.*role).erase(name);
        }
    }
}

void LayerOnOffAtTiltingManager::_doEnable() {
    _tiltChanged = _renderView->getSceneManager()->getCamera()->subscribe(
        scene::node::camera::CameraEventType::TiltChanged, this,
        &LayerOnOffAtTiltingManager::onChangedCameraTilting);
    // The tilt may have changed while nobody was subscribed, so the present state is applied at
    // once.
    update();
}

void LayerOnOffAtTiltingManager::_onOffLayersAndLabels() {
    const bool tilted = _renderView->getSceneManager()->getCamera()->isTilt();
    // Within labels, and likewise within layers, the top-view list comes second, so it decides for
    // a name that stands in both lists.
    _switchLabels(_rules.tiltOnlyLabels, tilted);
    _switchLabels(_rules.topViewOnlyLabels, !tilted);
    _switchLayers(_rules.tiltOnlyLayers, tilted);
    _switchLayers(_rules.topViewOnlyLayers, !tilted);
    _engine->needDrawing();
}

void LayerOnOffAtTiltingManager::_switchLabels(const OnOffSetAtTilting::Names& names,
                                               bool on) const {
    for (const std::string& name : names) {
        if (const auto& policy =
                _renderView->getGeometryManager()->getLabelManager()->getPolicy(name)) {
            policy->setVisible(on);
        }
    }
}

void LayerOnOffAtTiltingManager::_switchLayers(const OnOffSetAtTilting::Names& names,
                                               bool on) const {
    for (const std::string& name : names) {
        if (const auto layer = _renderView->getSceneManager()->getLayer(name)) {
            layer->setEnable(on);
            layer->setVisible(on);
        }
    }
}

}  // namespace orvex::app::api
