/*
 * Holds the host's choices of language, visibility and clickability, and writes them to the
 * configuration, the scene layer and the label policies. The setters apply a choice at once;
 * updateSystemLabelLayerStates applies the kept ones again when styles arrive. Turning clicks off
 * records in _nonClickable the names of the policies it changed, so that turning them on restores
 * just those. The label scale is passed on without being kept.
 */
#include "app/api/map/MapSystemLayerManager.h"

#include "app/IAppEngine.h"
#include "app/IMapConfig.h"
#include "app/IViewManager.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "geometry/style/ILabelStyleManager.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

using config::IMapConfig;
using geometry::label::policy::ILabelPolicy;

namespace {

/// By `LabelScale`: the factor on text sizes, and the suffix of the label styles drawn at it.
constexpr std::pair<float, const char*> kLabelScales[] = {
    {0.8f, "@1.5x"}, {1.0f, "@2x"}, {1.25f, "@2.5x"}, {1.5f, "@3x"}};

/// What a new configuration asks for by itself.
constexpr std::string_view kDefaultLanguage = "ko";

// Changes a copy of the whole policy data and writes it back, so the other settings keep their
// values.
void SetClickable(ILabelPolicy& policy, bool clickable) {
    auto data = policy.getPolicyData();
    data.clickable = clickable;
    policy.setPolicyData(data);
}

}  // namespace

void MapSystemLayerManager::setLabelScale(LabelScale scale) {
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is past
    // the last index, 3.
    const auto index = static_cast<std::uint32_t>(scale);
    if (index >= std::size(kLabelScales)) {
        return;
    }
    const auto& [factor, suffix] = kLabelScales[index];
    // The factor is in place before the view manager is told the suffix. Large, index 2, gives
    // 1.25 and "@2.5x".
    _renderView->getGeometryManager()->getLabelStyleManager()->setExtraStyleScale(factor);
    _engine->getViewManager(*_renderView)->changeLabelScale(suffix);
    _engine->needDrawing();
}

void MapSystemLayerManager::setLabelLanguage(const std::string& language) {
    _language = language;
    const auto config = _engine->getViewManager(*_renderView)->getConfig();
    if (const auto map = std::dynamic_pointer_cast<IMapConfig>(config)) {
        map->setLabelLanguage(_language);
    }
    // Reset after the configuration has the new language. Without the layer, the choice is just
    // kept for updateSystemLabelLayerStates.
    if (const auto layer = getLayer(System_Label_Layer)) {
        layer->reset();
        _engine->needDrawing();
    }
}

void MapSystemLayerManager::setClickableLabelLayers(bool clickable) {
    _labelsClickable = clickable;
    clickable ? _enableClickableLabels() : _disableClickableLabels();
    _engine->needDrawing();
}

void MapSystemLayerManager::setVisibleLabelLayers(bool visible) {
    _labelsVisible = visible;
    _updateVisibleLabelLayersStates();
}

std::shared_ptr<scene::ILayer> MapSystemLayerManager::getLayer(const std::string& id) const {
    return _renderView->getSceneManager()->getLayer(id);
}

void MapSystemLayerManager::updateSystemLabelLayerStates() {
    _updateVisibleLabelLayersStates();
    _updateClickableLabelLayersStates();
    // The default needs no second request, which spares the layer a reset.
    if (_language != kDefaultLanguage) {
        setLabelLanguage(_language);
    }
    updateLabelPolicies();
}

void MapSystemLayerManager::updateLabelPolicies() {
    // While labels are clickable the list is empty, so there is nothing to rebuild.
    if (!_labelsClickable) {
        // Rebuilds the list from the policies that there are now.
        _enableClickableLabels();
        // Lists only policies that are clickable now, so the old ones must be turned on first.
        // With "a" already off and "b" newly arrived, both end up listed and off.
        _disableClickableLabels();
    }
}

void MapSystemLayerManager::_enableClickableLabels() {
    _setListedClickable(true);
    _nonClickable.clear();
}

void MapSystemLayerManager::_disableClickableLabels() {
    const config::IViewManager& manager = *_engine->getViewManager(*_renderView);
    _disableClickableLabels(manager.getConfig());
    for (const std::string& id : manager.getOverlayIds()) {
        _disableClickableLabels(manager.getOverlayConfig(id));
    }
}

void MapSystemLayerManager::_disableClickableLabels(
    const std::shared_ptr<config::IConfig>& config) {
    const auto map = std::dynamic_pointer_cast<IMapConfig>(config);
    if (!map) {
        return;
    }
    for (const auto& [name, policy] : map->getLabelPolicies()) {
        // A policy that is already unclickable stays off the list, so _enableClickableLabels will
        // not turn it on later.
        if (policy->getPolicyData().clickable) {
            _nonClickable.push_back(name);
            SetClickable(*policy, false);
        }
    }
}

void MapSystemLayerManager::_setListedClickable(bool clickable) {
    const auto& labels = _renderView->getGeometryManager()->getLabelManager();
    for (const std::string& name : _nonClickable) {
        // Looked up by name each time, as the policy may have been replaced since it was listed; a
        // name without a policy is skipped.
        if (const auto& policy = labels->getPolicy(name)) {
            SetClickable(*policy, clickable);
        }
    }
}

void MapSystemLayerManager::_updateClickableLabelLayersStates() {
    _setListedClickable(false);
    _engine->needDrawing();
}

void MapSystemLayerManager::_updateVisibleLabelLayersStates() {
    if (const auto layer = getLayer(System_Label_Layer)) {
        layer->setEnable(_labelsVisible);
        layer->setVisible(_labelsVisible);
        _engine->needDrawing();
    }
}

}  // namespace orvex::app::api
