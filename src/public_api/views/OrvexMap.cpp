#include <orvex/maps/OrvexMap.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "math/Truncate.h"
#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapCameraManagerProtocol.h"
#include "public_api/values/protocols/MapGlobalAttributeManagerProtocol.h"
#include "public_api/values/protocols/MapGuiManagerProtocol.h"
#include "public_api/values/protocols/MapMultitouchNavigationManagerProtocol.h"
#include "public_api/values/protocols/MapRouteManagerProtocol.h"
#include "public_api/values/protocols/MapSystemLayerManagerProtocol.h"
#include "public_api/values/protocols/MapViewInfoManagerProtocol.h"

namespace orvex::maps {

namespace {

constexpr std::size_t kPointsOfAnArea = 2;
constexpr float kFullBuildingScale = 1;

/// The far edges are outside, but all four corners are inside.
bool IsInside(const Size& size, const Point& point) {
    const bool isCorner =
        (point.x == 0 || point.x == size.width) && (point.y == 0 || point.y == size.height);
    return isCorner || Rect{0, 0, size.width, size.height}.contains(point);
}

}  // namespace

OrvexMap::OrvexMap(std::string viewName, const Rect& viewRect,
                   const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface)
    : ViewBase(MapType::Map, std::move(viewName), viewRect, engineInterface),
      _cameraManager(engineInterface->fetch<bridge::MapCameraManagerProtocol>()),
      _touchManager(engineInterface->fetch<bridge::MapMultitouchNavigationManagerProtocol>()),
      _attrManager(engineInterface->fetch<bridge::MapGlobalAttributeManagerProtocol>()),
      _viewInfoManager(engineInterface->fetch<bridge::MapViewInfoManagerProtocol>()),
      _mapLayerManager(engineInterface->fetch<bridge::MapSystemLayerManagerProtocol>()),
      _dimScreen(std::make_shared<DimScreen>(engineInterface)),
      _shapeManager(std::make_shared<ShapeManager>(engineInterface)) {}

void OrvexMap::_attach() {
    const auto self = _self();
    _shapeManager->setView(self);
    _dimScreen->setMap(self);
    _guiManager = std::make_shared<GuiManager>(self, engineInterface());
}

OrvexMap::~OrvexMap() {
    // Nothing is told to the engine: the view goes with the map.
    _dimScreen->dispose();
    _shapeManager->dispose();
    if (_labelManager) {
        _labelManager->dispose();
    }
    if (_routeManager) {
        _routeManager->dispose();
    }
    if (_trackingManager) {
        _trackingManager->dispose();
    }
    if (_guiManager) {
        _guiManager->dispose();
    }
}

const std::shared_ptr<LabelManager>& OrvexMap::getLabelManager() {
    if (!_labelManager) {
        detail::DoOrDrop("getLabelManager", [&] {
            _labelManager = std::make_shared<LabelManager>(_self(), engineInterface());
        });
    }
    return _labelManager;
}

const std::shared_ptr<TrackingManager>& OrvexMap::getTrackingManager() {
    if (!_trackingManager) {
        detail::DoOrDrop("getTrackingManager", [&] {
            _trackingManager = std::make_shared<TrackingManager>(_self(), engineInterface());
        });
    }
    return _trackingManager;
}

const std::shared_ptr<RouteManager>& OrvexMap::getRouteManager() {
    if (!_routeManager) {
        detail::DoOrDrop("getRouteManager", [&] {
            _routeManager = std::make_shared<RouteManager>(
                _self(), engineInterface()->fetch<bridge::MapRouteManagerProtocol>());
        });
    }
    return _routeManager;
}

void OrvexMap::moveCamera(const CameraUpdate& cameraUpdate, CameraCallback callback) {
    std::function<void()> untaken;
    if (!detail::Passed("moveCamera",
                        [&] {
                            untaken = _awaitCamera(std::move(callback));
                            _cameraManager->moveCameraWithCameraUpdate(cameraUpdate, viewName(),
                                                                       bool(untaken), untaken);
                        }) &&
        untaken) {
        // The move was not sent: its callback would run at the end of the next one.
        _forgetCamera();
    }
}

void OrvexMap::animateCamera(const CameraUpdate& cameraUpdate,
                             const CameraAnimationOptions& options, CameraCallback callback) {
    std::function<void()> untaken;
    if (!detail::Passed("animateCamera",
                        [&] {
                            untaken = _awaitCamera(std::move(callback));
                            _cameraManager->animateCameraWithCameraUpdate(
                                cameraUpdate, options, viewName(), bool(untaken), untaken);
                        }) &&
        untaken) {
        _forgetCamera();
    }
}

void OrvexMap::resetCameraOrientation(const CameraAnimationOptions& options,
                                      CameraCallback callback) {
    detail::DoOrDrop("OrvexMap::resetCameraOrientation", [&] {
        animateCamera(CameraUpdate::make(0.0, 0.0, *this), options, std::move(callback));
    });
}

void OrvexMap::setBackToNorthDuringAutoElevation(bool enable) {
    detail::DoOrDrop("OrvexMap::setBackToNorthDuringAutoElevation", [&] {
        _cameraManager->enableBackToNorthDuringAutoElevationAnimation(enable, viewName());
    });
}

void OrvexMap::setCameraAnimationEnabled(bool enabled) {
    if (_cameraAnimation != enabled && detail::Passed("setCameraAnimationEnabled", [&] {
            _cameraManager->setAnimationEnabled(enabled, viewName());
        })) {
        _cameraAnimation = enabled;
    }
}

std::int64_t OrvexMap::zoomLevel() const {
    return detail::AnswerOr(
        "OrvexMap::zoomLevel",
        [&]() -> std::int64_t { return _cameraManager->getZoomLevelofMapView(viewName()); },
        std::int64_t());
}

std::int64_t OrvexMap::minLevel() const {
    return detail::AnswerOr(
        "OrvexMap::minLevel",
        [&]() -> std::int64_t { return _viewInfoManager->getMinLevel(viewName()); },
        std::int64_t());
}

std::int64_t OrvexMap::maxLevel() const {
    return detail::AnswerOr(
        "OrvexMap::maxLevel",
        [&]() -> std::int64_t { return _viewInfoManager->getMaxLevel(viewName()); },
        std::int64_t());
}

std::int64_t OrvexMap::cameraMinLevel() const {
    return detail::AnswerOr(
        "OrvexMap::cameraMinLevel",
        [&]() -> std::int64_t { return _viewInfoManager->getCameraMinLevel(viewName()); },
        std::int64_t());
}

double OrvexMap::heightAtLevel(std::int64_t level) const {
    return detail::AnswerOr(
        "OrvexMap::heightAtLevel",
        [&]() -> double {
            return _cameraManager->getHeightAtLevel(level, /*middle=*/true, viewName());
        },
        double());
}

double OrvexMap::cameraHeight() const {
    return detail::AnswerOr(
        "OrvexMap::cameraHeight",
        [&]() -> double { return _cameraManager->getCameraPosition(viewName()).z; }, double());
}

double OrvexMap::rotationAngle() const {
    return detail::AnswerOr(
        "OrvexMap::rotationAngle",
        [&]() -> double { return _cameraManager->getRotationAngle(viewName()); }, double());
}

double OrvexMap::tiltAngle() const {
    return detail::AnswerOr(
        "OrvexMap::tiltAngle", [&]() -> double { return _cameraManager->getTiltAngle(viewName()); },
        double());
}

MapPoint OrvexMap::getPosition(const Point& point) const {
    return detail::AnswerOr(
        "OrvexMap::getPosition",
        [&]() -> MapPoint {
            if (!IsInside(viewRect().size(), point)) {
                return {};
            }
            return _cameraManager->getMapPoint(viewName(), math::truncateTo<std::int32_t>(point.x),
                                               math::truncateTo<std::int32_t>(point.y));
        },
        MapPoint());
}

bool OrvexMap::canShow(const std::vector<MapPoint>& mapPoints, std::int64_t level,
                       const std::optional<Rect>& viewRect, double rotationAngle,
                       float weight) const {
    return detail::AnswerOr(
        "OrvexMap::canShow",
        [&]() -> bool {
            return mapPoints.size() < kPointsOfAnArea ||
                   _cameraManager->canShowArea(AreaRect(mapPoints),
                                               viewRect.value_or(this->viewRect()), level,
                                               rotationAngle, weight, viewName());
        },
        bool());
}

void OrvexMap::setMargins(const EdgeInsets& insets) {
    if (detail::Passed("setMargins", [&] {
            _viewInfoManager->setVirtualViewport(insets, weak_from_this(), viewName());
        })) {
        _insets = insets;
    }
}

void OrvexMap::resetMargins() {
    setMargins({});
}

void OrvexMap::setViewport(const Rect& rect) {
    _passViewport(rect);
}

bool OrvexMap::_passViewport(const Rect& rect) {
    return detail::Passed("OrvexMap::setViewport", [&] {
        _viewInfoManager->setViewport(viewName(), rect, weak_from_this());
    });
}

bool OrvexMap::isEnabled() const {
    return detail::AnswerOr(
        "OrvexMap::isEnabled", [&]() -> bool { return _viewInfoManager->isVisible(viewName()); },
        bool());
}

void OrvexMap::setIsEnabled(bool enabled) {
    detail::DoOrDrop("OrvexMap::setIsEnabled",
                     [&] { _viewInfoManager->setVisible(enabled, viewName()); });
}

bool OrvexMap::isFocused() const {
    return detail::AnswerOr(
        "OrvexMap::isFocused", [&]() -> bool { return _viewInfoManager->isFocused(viewName()); },
        bool());
}

void OrvexMap::refresh() {
    detail::DoOrDrop("OrvexMap::refresh", [&] { _viewInfoManager->forceRefresh(viewName()); });
}

void OrvexMap::changeViewInfo(const std::string& appName, const std::string& viewInfoName) {
    detail::DoOrDrop("OrvexMap::changeViewInfo", [&] {
        _viewInfoManager->changeViewInfoWithAppName(appName, viewInfoName, viewName(),
                                                    /*dev=*/false);
    });
}

void OrvexMap::setPoiEnabled(bool enabled) {
    detail::DoOrDrop("OrvexMap::setPoiEnabled", [&] {
        if (enabled) {
            _mapLayerManager->showTileLabelLayers(viewName());
        } else {
            _mapLayerManager->hideTileLabelLayers(viewName());
        }
    });
}

void OrvexMap::setPoiClickable(bool clickable) {
    if (detail::Passed("setPoiClickable",
                       [&] { _mapLayerManager->setLabelLayersClickable(clickable, viewName()); })) {
        _poiClickable = clickable;
    }
}

void OrvexMap::setPoiScale(PoiScaleType scale) {
    if (detail::Passed("setPoiScale",
                       [&] { _mapLayerManager->setLabelScale(scale, viewName()); })) {
        _poiScale = scale;
    }
}

std::vector<std::string> OrvexMap::getSupportedLanguages() const {
    return detail::AnswerOr(
        "OrvexMap::getSupportedLanguages",
        [&]() -> std::vector<std::string> {
            return _mapLayerManager->getSupportedLanguages(viewName());
        },
        std::vector<std::string>());
}

void OrvexMap::setLanguage(const std::string& language) {
    detail::DoOrDrop("setLanguage",
                     [&] { _mapLayerManager->setLabelLanguage(language, viewName()); });
}

void OrvexMap::setLanguage(const LanguageCode& language) {
    detail::DoOrDrop("setLanguage", [&] { setLanguage(language.identifier()); });
}

float OrvexMap::buildingScale() const {
    return detail::AnswerOr(
        "OrvexMap::buildingScale",
        [&]() -> float { return _attrManager->getBuildingScale(viewName()); }, float());
}

void OrvexMap::setBuildingScale(float scale) {
    detail::DoOrDrop("OrvexMap::setBuildingScale", [&] {
        _attrManager->setBuildingScale(std::min(scale, kFullBuildingScale), viewName());
    });
}

void OrvexMap::showOverlay(const std::string& overlay) {
    detail::DoOrDrop("OrvexMap::showOverlay",
                     [&] { _viewInfoManager->showOverlay(overlay, viewName()); });
}

void OrvexMap::hideOverlay(const std::string& overlay) {
    detail::DoOrDrop("OrvexMap::hideOverlay",
                     [&] { _viewInfoManager->hideOverlay(overlay, viewName()); });
}

void OrvexMap::lockReferencePoint(GestureType forGesture) {
    detail::DoOrDrop("OrvexMap::lockReferencePoint",
                     [&] { _touchManager->enableFixedCenterPoint(forGesture, viewName()); });
}

void OrvexMap::unlockReferencePoint(GestureType forGesture) {
    detail::DoOrDrop("OrvexMap::unlockReferencePoint",
                     [&] { _touchManager->disableFixedCenterPoint(forGesture, viewName()); });
}

void OrvexMap::setEventDelegate(const std::shared_ptr<OrvexMapEventDelegate>& delegate) {
    _delegate = delegate;
}

bool OrvexMap::sendGuiCommand(void (bridge::MapGuiManagerProtocol::*command)(const std::string&)) {
    if (!_guiManager) {
        return false;
    }
    bool sent = false;
    const bool passed = detail::Passed("OrvexMap's GUI", [&] {
        if (const auto name = _guiManager->viewName(); name && _guiManager->manager()) {
            std::invoke(command, *_guiManager->manager(), *name);
            sent = true;
        }
    });
    return passed && sent;
}

void OrvexMap::sendGuiPosition(void (bridge::MapGuiManagerProtocol::*command)(const GuiAlignment&,
                                                                              const Point&,
                                                                              const std::string&),
                               const GuiAlignment& origin, const Point& position) {
    if (!_guiManager) {
        return;
    }
    detail::DoOrDrop("OrvexMap's GUI", [&] {
        if (const auto name = _guiManager->viewName(); name && _guiManager->manager()) {
            std::invoke(command, *_guiManager->manager(), origin, position, *name);
        }
    });
}

void OrvexMap::showScaleBar() {
    sendGuiCommand(&bridge::MapGuiManagerProtocol::showScaleBar);
}

void OrvexMap::hideScaleBar() {
    sendGuiCommand(&bridge::MapGuiManagerProtocol::hideScaleBar);
}

void OrvexMap::setScaleBarPosition(const GuiAlignment& origin, const Point& position) {
    sendGuiPosition(&bridge::MapGuiManagerProtocol::setScaleBarPosition, origin, position);
}

void OrvexMap::setScaleBarAutoDisappear(bool autoDisappear) {
    if (_guiManager) {
        _guiManager->setScaleBarAutoDisappear(autoDisappear);
    }
}

void OrvexMap::setScaleBarFadeInOutOption(const FadeInOutOptions& options) {
    if (_guiManager) {
        _guiManager->setScaleBarFadeInOutOptions(options);
    }
}

void OrvexMap::showCompass() {
    if (!_guiManager || _showCompass) {
        return;
    }
    // Kept only once it was sent, so that the host may ask for it again.
    _showCompass = sendGuiCommand(&bridge::MapGuiManagerProtocol::showCompass);
}

void OrvexMap::hideCompass() {
    if (!_guiManager || !_showCompass) {
        return;
    }
    _showCompass = !sendGuiCommand(&bridge::MapGuiManagerProtocol::hideCompass);
}

void OrvexMap::setCompassPosition(const GuiAlignment& origin, const Point& position) {
    sendGuiPosition(&bridge::MapGuiManagerProtocol::setCompassPosition, origin, position);
}

void OrvexMap::setLogoPosition(const GuiAlignment& origin, const Point& position) {
    sendGuiPosition(&bridge::MapGuiManagerProtocol::setLogoPosition, origin, position);
}

}  // namespace orvex::maps
