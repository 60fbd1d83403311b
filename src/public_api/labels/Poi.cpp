#include <orvex/maps/Logger.h>
#include <orvex/maps/Poi.h>
#include <orvex/maps/Shapes.h>
#include <orvex/maps/ViewBase.h>

#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::maps {

namespace {

using Protocol = bridge::MapLabelManagerProtocol;
constexpr std::int64_t kLayerType = Protocol::kLabelLayer;

void Warn(const std::string& message) {
    Logger::registered().logWarn(message);
}

}  // namespace

Poi::Poi(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view)
    : _view(view), _itemID(std::move(itemID)), _layerID(std::move(layerID)) {}

Poi::~Poi() {
    _poiTappedEvent.removeAllHandlers();
}

std::optional<Poi::Bridge> Poi::_bridge() const {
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

void Poi::show() {
    if (const auto bridge = _bridge()) {
        bridge->manager->showPois({_itemID}, _layerID, kLayerType, false, false, bridge->viewName);
    }
}

void Poi::showWithAutoMove(std::function<void()> callback) {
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

void Poi::hide() {
    if (const auto bridge = _bridge()) {
        bridge->manager->hidePois({_itemID}, _layerID, kLayerType, bridge->viewName);
    }
}

void Poi::changeStyle(const std::string& styleID, bool enableTransition) {
    if (const auto bridge = _bridge()) {
        bridge->manager->changePoiStyle(_itemID, _layerID, kLayerType, styleID, enableTransition,
                                        bridge->viewName);
    }
}

void Poi::changeTextAndStyle(const std::vector<PoiText>& texts, const std::string& styleID,
                             bool enableTransition) {
    if (const auto bridge = _bridge()) {
        bridge->manager->changePoiText(texts, styleID, _itemID, _layerID, kLayerType,
                                       enableTransition, bridge->viewName);
    }
}

void Poi::addBadge(const PoiBadge& badge) {
    if (_badgeIDs && _badgeIDs->contains(badge.badgeID)) {
        Warn("badge " + badge.badgeID + " already exists.");
        return;
    }
    if (!_badgeIDs) {
        _badgeIDs.emplace();
    }
    _badgeIDs->insert(badge.badgeID);
    if (const auto bridge = _bridge()) {
        bridge->manager->addBadges({badge}, _itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void Poi::addBadges(const std::vector<PoiBadge>& badges) {
    std::vector<PoiBadge> fresh;
    std::set<std::string> ids = _badgeIDs.value_or(std::set<std::string>{});
    for (const PoiBadge& badge : badges) {
        // The engine would draw a second badge of one id, and remove only one of them.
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

void Poi::removeBadge(const std::string& badgeID) {
    if (!_badgeIDs || _badgeIDs->erase(badgeID) == 0) {
        Warn("try to remove invalid badgeID " + badgeID + ". ");
        return;
    }
    if (const auto bridge = _bridge()) {
        bridge->manager->removeBadges({badgeID}, _itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void Poi::removeAllBadge() {
    if (!_badgeIDs) {
        return;
    }
    _badgeIDs->clear();
    if (const auto bridge = _bridge()) {
        bridge->manager->clearBadges(_itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void Poi::showBadge(const std::string& badgeID) {
    if (!_badgeIDs || !_badgeIDs->contains(badgeID)) {
        Warn("try to show invalid badgeID " + badgeID + ". ");
        return;
    }
    showBadges({badgeID});
}

void Poi::showBadges(const std::vector<std::string>& badgeIDs) {
    std::vector<std::string> known;
    for (const std::string& id : badgeIDs) {
        if (_badgeIDs && _badgeIDs->contains(id)) {
            known.push_back(id);
        }
    }
    if (known.empty()) {
        return;
    }
    if (const auto bridge = _bridge()) {
        bridge->manager->showBadges(known, _itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void Poi::hideBadge(const std::string& badgeID) {
    if (!_badgeIDs || !_badgeIDs->contains(badgeID)) {
        Warn("try to hide invalid badgeID " + badgeID + ". ");
        return;
    }
    hideBadges({badgeID});
}

void Poi::hideBadges(const std::vector<std::string>& badgeIDs) {
    std::vector<std::string> known;
    for (const std::string& id : badgeIDs) {
        if (_badgeIDs && _badgeIDs->contains(id)) {
            known.push_back(id);
        }
    }
    if (known.empty()) {
        return;
    }
    if (const auto bridge = _bridge()) {
        bridge->manager->hideBadges(known, _itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void Poi::showStyleBadge(const std::string& badgeID) {
    if (const auto bridge = _bridge()) {
        bridge->manager->showStyleBadges(_itemID, _layerID, kLayerType, badgeID, bridge->viewName);
    }
}

void Poi::showAllStyleBadges() {
    if (const auto bridge = _bridge()) {
        bridge->manager->showAllStyleBadges(_itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void Poi::hideStyleBadge(const std::string& badgeID) {
    if (const auto bridge = _bridge()) {
        bridge->manager->hideStyleBadges(_itemID, _layerID, kLayerType, badgeID, bridge->viewName);
    }
}

void Poi::hideAllStyleBadges() {
    if (const auto bridge = _bridge()) {
        bridge->manager->hideAllStyleBadges(_itemID, _layerID, kLayerType, bridge->viewName);
    }
}

void Poi::moveAt(const MapPoint& position, std::uint64_t duration) {
    if (const auto bridge = _bridge()) {
        bridge->manager->movePoi(_itemID, _layerID, position, duration, bridge->viewName);
    }
}

void Poi::rotateAt(double angle, std::uint64_t duration) {
    if (const auto bridge = _bridge()) {
        bridge->manager->rotatePoi(_itemID, _layerID, angle, duration, bridge->viewName);
    }
}

void Poi::moveOnPath(const std::vector<MapPoint>& path, std::uint64_t duration, float cornerRadius,
                     float jumpThreshold) {
    if (const auto bridge = _bridge()) {
        bridge->manager->movePoi(_itemID, _layerID, path, duration, cornerRadius, jumpThreshold,
                                 bridge->viewName);
    }
}

void Poi::moveAndRotateOnPath(const std::vector<MapPoint>& path, float baseRadian,
                              std::uint64_t duration, float cornerRadius, float jumpThreshold) {
    if (const auto bridge = _bridge()) {
        bridge->manager->moveAndRotatePoi(_itemID, _layerID, path, baseRadian, duration,
                                          cornerRadius, jumpThreshold, bridge->viewName);
    }
}

void Poi::sharePositionWithPoi(const std::shared_ptr<Poi>& poi) {
    const auto bridge = _bridge();
    if (bridge && poi) {
        bridge->manager->addPoiPositionShare(shared_from_this(), poi, bridge->viewName);
    }
}

void Poi::removeSharePositionWithPoi(const std::shared_ptr<Poi>& poi) {
    const auto bridge = _bridge();
    if (bridge && poi) {
        bridge->manager->removePoiPositionShare(shared_from_this(), poi->itemID(),
                                                bridge->viewName);
    }
}

void Poi::shareTransformWithPoi(const std::shared_ptr<Poi>& poi) {
    const auto bridge = _bridge();
    if (bridge && poi) {
        bridge->manager->addPoiTransformShare(shared_from_this(), poi, bridge->viewName);
    }
}

void Poi::removeShareTransformWithPoi(const std::shared_ptr<Poi>& poi) {
    const auto bridge = _bridge();
    if (bridge && poi) {
        bridge->manager->removePoiTransformShare(shared_from_this(), poi->itemID(),
                                                 bridge->viewName);
    }
}

void Poi::shareTransformWithShape(const std::shared_ptr<Shape>& shape) {
    const auto bridge = _bridge();
    std::int64_t type = 0;
    if (std::dynamic_pointer_cast<PolygonShape>(shape) ||
        std::dynamic_pointer_cast<MapPolygonShape>(shape)) {
        type = 0;
    } else if (std::dynamic_pointer_cast<PolylineShape>(shape) ||
               std::dynamic_pointer_cast<MapPolylineShape>(shape)) {
        type = 1;
    } else {
        return;
    }
    // A shape of the dim screen belongs to no layer, and cannot be found by one.
    if (!bridge || !shape->layerID()) {
        return;
    }
    bridge->manager->addPoiTransformShare(shared_from_this(), shape->shapeID(), type,
                                          *shape->layerID(), bridge->viewName);
}

void Poi::removeShareTransformWithShape(const std::shared_ptr<Shape>& shape) {
    const auto bridge = _bridge();
    if (bridge && shape) {
        bridge->manager->removePoiTransformShareWithShape(shared_from_this(), shape->shapeID(),
                                                          bridge->viewName);
    }
}

std::int64_t Poi::rank() const {
    const auto bridge = _bridge();
    return bridge ? bridge->manager->getPoiRank(_itemID, _layerID, kLayerType, bridge->viewName)
                  : 0;
}

void Poi::setRank(std::int64_t rank) {
    if (const auto bridge = _bridge()) {
        bridge->manager->setPoiRank(rank, _itemID, _layerID, kLayerType, bridge->viewName);
    }
}

bool Poi::clickable() const {
    const auto bridge = _bridge();
    return bridge &&
           bridge->manager->getPoiClickable(_itemID, _layerID, kLayerType, bridge->viewName);
}

void Poi::setClickable(bool clickable) {
    if (const auto bridge = _bridge()) {
        bridge->manager->setPoiClickable(clickable, _itemID, _layerID, kLayerType,
                                         bridge->viewName);
    }
}

std::optional<MapPoint> Poi::position() const {
    const auto bridge = _bridge();
    return bridge ? bridge->manager->getPoiPosition(_itemID, _layerID, bridge->viewName)
                  : std::nullopt;
}

void Poi::setPosition(const MapPoint& position) {
    if (const auto bridge = _bridge()) {
        bridge->manager->setPoiPosition(position, _itemID, _layerID, bridge->viewName);
    }
}

void Poi::setOrientation(double orientation) {
    if (const auto bridge = _bridge()) {
        bridge->manager->setPoiOrientation(orientation, _itemID, _layerID, bridge->viewName);
    }
}

double Poi::orientation() const {
    const auto bridge = _bridge();
    return bridge ? bridge->manager->getPoiOrientation(_itemID, _layerID, bridge->viewName) : 0.0;
}

bool Poi::isShow() const {
    const auto bridge = _bridge();
    return bridge && bridge->manager->getPoiIsShow(_itemID, _layerID, kLayerType, bridge->viewName);
}

Point Poi::pixelOffset() const {
    const auto bridge = _bridge();
    return bridge ? bridge->manager->getPoiPixelOffset(_itemID, _layerID, bridge->viewName)
                  : Point{};
}

void Poi::setPixelOffset(const Point& offset) {
    if (const auto bridge = _bridge()) {
        bridge->manager->setPoiPixelOffset(offset, _itemID, _layerID, bridge->viewName);
    }
}

void Poi::notifyTapped(const PoiInteractionEventParam& param) const {
    _poiTappedEvent.raise(param);
}

}  // namespace orvex::maps
