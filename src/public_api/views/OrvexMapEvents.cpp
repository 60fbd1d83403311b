#include <orvex/maps/OrvexMap.h>

#include <string_view>

#include "public_api/values/protocols/MapViewInfoManagerProtocol.h"

// Each of these holds the map while it runs, since a handler may remove it.

namespace orvex::maps {

namespace {

using Delegate = OrvexMapEventDelegate;

/// An engine's names for the application's labels may begin with this; the map reads the rest.
constexpr std::string_view kApiLabelPrefix = "api_";
constexpr std::string_view kCompassName = "system_compass";

bool IsTapOrDoubleTap(ClickType type) {
    return type == ClickType::Tap || type == ClickType::DoubleTap;
}

}  // namespace

std::shared_ptr<OrvexMap> OrvexMap::_self() {
    return std::static_pointer_cast<OrvexMap>(shared_from_this());
}

template <class Method, class... Arguments>
void OrvexMap::_tellDelegate(Method method, const Arguments&... arguments) {
    if (const auto delegate = _delegate.lock()) {
        std::invoke(method, *delegate, *this, arguments...);
    }
}

void OrvexMap::onViewClicked(ClickType type, const Point& point) {
    const auto self = _self();
    if (type == ClickType::Tap) {
        _viewTappedEvent.raise({self, point});
        _tellDelegate(&Delegate::orvexMapDidTappedWithOrvexMap, point);
    }
}

void OrvexMap::onTerrainClicked(ClickType type, const MapPoint& position) {
    const auto self = _self();
    if (IsTapOrDoubleTap(type)) {
        _terrainTappedEvent.raise({self, position});
        _tellDelegate(&Delegate::terrainDidTappedWithOrvexMap, position);
    } else if (type == ClickType::LongPress) {
        _terrainLongPressedEvent.raise({self, position});
        _tellDelegate(&Delegate::terrainDidLongPressedWithOrvexMap, position);
    }
}

void OrvexMap::onLabelItem(const std::string& labelID, const std::string& layerID, ClickType type,
                           const MapPoint& position) {
    if (!IsTapOrDoubleTap(type)) {
        return;
    }
    const auto layer = _labelManager ? _labelManager->getLabelLayer(layerID) : nullptr;
    const auto lodLayer = _labelManager ? _labelManager->getLodLabelLayer(layerID) : nullptr;
    const auto itemOf = [&](const std::string& id) -> std::shared_ptr<Label> {
        if (layer) {
            return layer->getPoi(id);
        }
        return lodLayer ? lodLayer->getLodPoi(id) : nullptr;
    };
    // The prefix is the map's own; an application's POI may have an id that begins with it.
    const bool prefixed = labelID.starts_with(kApiLabelPrefix) && !itemOf(labelID);
    const PoisInteractionEventParam tap{
        _self(), labelID.substr(prefixed ? kApiLabelPrefix.size() : 0), layerID, position};
    // Held across the handlers, which may remove the layer or its POI.
    const std::shared_ptr<Label> item = itemOf(tap.poiID);
    _poiTappedEvent.raise(tap);
    if (const auto poi = std::dynamic_pointer_cast<Poi>(item)) {
        poi->notifyTapped({tap.orvexMap, poi});
    } else if (const auto lodPoi = std::dynamic_pointer_cast<LodPoi>(item)) {
        lodPoi->notifyTapped({tap.orvexMap, lodPoi});
    }
    _tellDelegate(&Delegate::poiDidTappedWithOrvexMap, tap.layerID, tap.poiID, tap.position);
}

void OrvexMap::onMoveStarted(MoveBy by) {
    const auto self = _self();
    _moveStartEvent.raise({self, by});
    _tellDelegate(&Delegate::cameraWillMoveWithOrvexMap, by);
}

void OrvexMap::onMoveEnded(MoveBy by) {
    const auto self = _self();
    _moveEndEvent.raise({self, by});
    _tellDelegate(&Delegate::cameraDidStoppedWithOrvexMap, by);
}

void OrvexMap::onCameraCallback(bool /*finished*/) {
    const auto self = _self();
    _finishCamera();
}

void OrvexMap::onFocusChanged(bool focused, const MapPoint& /*point*/) {
    const auto self = _self();
    _focusChangeEvent.raise({self, focused});
    _tellDelegate(&Delegate::orvexMapFocusDidChangedWithOrvexMap, focused);
}

void OrvexMap::onGuiClicked(const std::string& guiName, const std::string& componentName) {
    const auto self = _self();
    if (guiName == kCompassName) {
        _compassTappedEvent.raise(self);
        _tellDelegate(&Delegate::compassDidTappedWithOrvexMap);
    } else if (const auto gui = _guiManager ? _guiManager->getGui(guiName) : nullptr) {
        gui->onGuiClicked(componentName);
    }
}

void OrvexMap::onGui(const std::string& guiName, const std::string& componentName,
                     AnimationState state) {
    const auto self = _self();
    if (const auto gui = _guiManager ? _guiManager->getGui(guiName) : nullptr) {
        gui->onGuiAnimationStateChanged(componentName, state);
    }
}

void OrvexMap::onGuiMoveEvent(const std::string& guiName, const MapPoint& position) {
    const auto self = _self();
    if (const auto gui = _guiManager ? _guiManager->getGui(guiName) : nullptr) {
        gui->onGuiMoveEvent(position);
    }
}

void OrvexMap::onViewResized() {
    const auto self = _self();
    _viewResizedEvent.raise(self);
    _tellDelegate(&Delegate::orvexMapDidResized);
}

void OrvexMap::onMarginUpdated() {
    const auto self = _self();
    _marginUpdatedEvent.raise(self);
    _tellDelegate(&Delegate::orvexMapMarginDidUpdated);
}

void OrvexMap::onViewInfoChanged() {
    const auto self = _self();
    _tellDelegate(&Delegate::onViewInfoChangedWithOrvexMap,
                  _viewInfoManager->getViewInfoName(viewName()).value_or(""));
}

void OrvexMap::onViewInfoChangeFailure() {
    const auto self = _self();
    _tellDelegate(&Delegate::onViewInfoChangeFailureWithOrvexMap,
                  _viewInfoManager->getViewInfoName(viewName()).value_or(""));
}

}  // namespace orvex::maps
