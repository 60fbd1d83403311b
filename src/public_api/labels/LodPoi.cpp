#include <orvex/maps/LodPoi.h>
#include <orvex/maps/ViewBase.h>

#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::maps {

namespace {

using Protocol = bridge::MapLabelManagerProtocol;
constexpr std::int64_t kLayerType = Protocol::kLodLabelLayer;

}  // namespace

LodPoi::LodPoi(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view)
    : _view(view), _itemID(std::move(itemID)), _layerID(std::move(layerID)) {}

LodPoi::~LodPoi() {
    _poiTappedEvent.removeAllHandlers();
}

std::optional<LodPoi::Bridge> LodPoi::_bridge() const {
    const auto view = _view.lock();
    if (!view || !view->engineInterface()) {
        return std::nullopt;
    }
    auto manager = view->engineInterface()->fetch<Protocol>();
    if (!manager) {
        return std::nullopt;
    }
    return Bridge{std::move(manager), view->viewName()};
}

void LodPoi::show() {
    if (const auto bridge = _bridge()) {
        bridge->manager->showPois({_itemID}, _layerID, kLayerType, false, false, bridge->viewName);
    }
}

void LodPoi::showWithAutoMove(std::function<void()> callback) {
    const auto view = _view.lock();
    if (!view) {
        return;
    }
    const auto bridge = _bridge();
    const bool hasCallback = view->_awaitCamera(std::move(callback));
    if (bridge) {
        bridge->manager->showPois({_itemID}, _layerID, kLayerType, true, hasCallback,
                                  bridge->viewName);
    }
}

void LodPoi::hide() {
    if (const auto bridge = _bridge()) {
        bridge->manager->hidePois({_itemID}, _layerID, kLayerType, bridge->viewName);
    }
}

void LodPoi::changeStyle(const std::string& styleID, bool enableTransition) {
    if (const auto bridge = _bridge()) {
        bridge->manager->changePoiStyle(_itemID, _layerID, kLayerType, styleID, enableTransition,
                                        bridge->viewName);
    }
}

void LodPoi::changeTextAndStyle(const std::vector<PoiText>& texts, const std::string& styleID,
                                bool enableTransition) {
    if (const auto bridge = _bridge()) {
        bridge->manager->changePoiText(texts, styleID, _itemID, _layerID, kLayerType,
                                       enableTransition, bridge->viewName);
    }
}

void LodPoi::addBadge(const PoiBadge& badge) {
    addBadges({badge});
}

void LodPoi::addBadges(const std::vector<PoiBadge>& badges) {
    std::vector<PoiBadge> fresh;
    std::set<std::string> ids = _badgeIDs.value_or(std::set<std::string>{});
    for (const PoiBadge& badge : badges) {
        // Only the first of one id: the engine would draw both, and remove only one.
        if (ids.insert(badge.badgeID).second) {
            fresh.push_back(badge);
        }
    }
    if (fresh.empty()) {
        return;
    }
    _badgeIDs = std::move(ids);
    if (const auto bridge = _bridge()) {
        bridge->manager->addBadges(fresh, _itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void LodPoi::removeBadge(const std::string& badgeID) {
    if (!_badgeIDs || _badgeIDs->erase(badgeID) == 0) {
        return;
    }
    if (const auto bridge = _bridge()) {
        bridge->manager->removeBadges({badgeID}, _itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void LodPoi::removeAllBadge() {
    if (!_badgeIDs) {
        return;
    }
    _badgeIDs->clear();
    if (const auto bridge = _bridge()) {
        bridge->manager->clearBadges(_itemID, _layerID, kLayerType, bridge->viewName);
    }
}

std::vector<std::string> LodPoi::_known(const std::vector<std::string>& badgeIDs) const {
    std::vector<std::string> known;
    for (const std::string& id : badgeIDs) {
        if (_badgeIDs && _badgeIDs->contains(id)) {
            known.push_back(id);
        }
    }
    return known;
}

void LodPoi::showBadge(const std::string& badgeID) {
    showBadges({badgeID});
}

void LodPoi::showBadges(const std::vector<std::string>& badgeIDs) {
    const auto known = _known(badgeIDs);
    if (known.empty()) {
        return;
    }
    if (const auto bridge = _bridge()) {
        bridge->manager->showBadges(known, _itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void LodPoi::hideBadge(const std::string& badgeID) {
    hideBadges({badgeID});
}

void LodPoi::hideBadges(const std::vector<std::string>& badgeIDs) {
    const auto known = _known(badgeIDs);
    if (known.empty()) {
        return;
    }
    if (const auto bridge = _bridge()) {
        bridge->manager->hideBadges(known, _itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void LodPoi::showStyleBadge(const std::string& badgeID) {
    if (const auto bridge = _bridge()) {
        bridge->manager->showStyleBadges(_itemID, _layerID, kLayerType, badgeID, bridge->viewName);
    }
}

void LodPoi::showAllStyleBadges() {
    if (const auto bridge = _bridge()) {
        bridge->manager->showAllStyleBadges(_itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void LodPoi::hideStyleBadge(const std::string& badgeID) {
    if (const auto bridge = _bridge()) {
        bridge->manager->hideStyleBadges(_itemID, _layerID, kLayerType, badgeID, bridge->viewName);
    }
}

void LodPoi::hideAllStyleBadges() {
    if (const auto bridge = _bridge()) {
        bridge->manager->hideAllStyleBadges(_itemID, _layerID, kLayerType, bridge->viewName);
    }
}

std::int64_t LodPoi::rank() const {
    const auto bridge = _bridge();
    return bridge ? bridge->manager->getPoiRank(_itemID, _layerID, kLayerType, bridge->viewName)
                  : 0;
}

void LodPoi::setRank(std::int64_t rank) {
    if (const auto bridge = _bridge()) {
        bridge->manager->setPoiRank(rank, _itemID, _layerID, kLayerType, bridge->viewName);
    }
}

bool LodPoi::clickable() const {
    const auto bridge = _bridge();
    return bridge &&
           bridge->manager->getPoiClickable(_itemID, _layerID, kLayerType, bridge->viewName);
}

void LodPoi::setClickable(bool clickable) {
    if (const auto bridge = _bridge()) {
        bridge->manager->setPoiClickable(clickable, _itemID, _layerID, kLayerType,
                                         bridge->viewName);
    }
}

bool LodPoi::isShow() const {
    const auto bridge = _bridge();
    return bridge && bridge->manager->getPoiIsShow(_itemID, _layerID, kLayerType, bridge->viewName);
}

void LodPoi::notifyTapped(const PoiInteractionEventParam& param) const {
    _poiTappedEvent.raise(param);
}

}  // namespace orvex::maps
