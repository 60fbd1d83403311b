/*
 * Carries calls on a panorama view to two engine managers, and the engine's events back to
 * handlers and a delegate. Either manager may be null, in which case the engine call is left out
 * and a getter gives its empty answer. The `on...` methods run the other way: they hold the view,
 * raise the event where there is one, and then call the delegate, which is itself held weakly. The
 * name of a linked map is recorded here, but the engine is asked which map really follows.
 */
#include <orvex/maps/Wayscape.h>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/PanoramaManagerProtocol.h"
#include "public_api/values/protocols/PanoramaViewInfoManagerProtocol.h"

// Each native event holds the view while it runs, since a handler may remove it.

namespace orvex::maps {

using Delegate = WayscapeEventDelegate;

Wayscape::Wayscape(std::string viewName, const Rect& viewRect,
                   const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface)
    : ViewBase(MapType::Wayscape, std::move(viewName), viewRect, engineInterface),
      _manager(engineInterface->fetch<bridge::PanoramaManagerProtocol>()),
      _viewInfoManager(engineInterface->fetch<bridge::PanoramaViewInfoManagerProtocol>()) {}

Wayscape::~Wayscape() {
    _focusChangeEvent.removeAllHandlers();
    _viewResizedEvent.removeAllHandlers();
    _viewTappedEvent.removeAllHandlers();
}

// A shared pointer must already own the view: `shared_from_this` throws otherwise, so this can't
// be used in the constructor or the destructor.
std::shared_ptr<Wayscape> Wayscape::_self() {
    return std::static_pointer_cast<Wayscape>(shared_from_this());
}

// Calls `method` on the delegate with this view as the first argument and `arguments` after it.
// The locked pointer keeps the delegate alive until the call returns; with no delegate nothing is
// called.
template <class Method, class... Arguments>
void Wayscape::_tellDelegate(Method method, const Arguments&... arguments) {
    if (const auto delegate = _delegate.lock()) {
        std::invoke(method, *delegate, *this, arguments...);
    }
}

// The overload for a bare position: it goes to the engine with `panoID` unset.
void Wayscape::requestWayscape(const MapPoint& position,
                               const std::optional<std::vector<PanoramaMarker>>& markers,
                               const std::optional<WayscapeLookAt>& lookAt) {
    requestWayscape(position, std::nullopt, markers, lookAt);
}

void Wayscape::requestWayscape(const MapPoint& position, const std::optional<std::string>& panoID,
                               const std::optional<std::vector<PanoramaMarker>>& markers,
                               const std::optional<WayscapeLookAt>& lookAt) {
    detail::DoOrDrop("requestWayscape", [&] {
        if (_manager) {
            _manager->requestWayscapeWithPanoViewName(viewName(), panoID, position, markers,
                                                      lookAt);
        }
    });
}

void Wayscape::linkMapView(const std::string& mapViewName) {
    detail::DoOrDrop("linkMapView", [&] {
        // Copied before the engine is told: the copy may run out of memory, while the move below
        // can't, so a link that the engine has taken is also recorded here.
        std::optional<std::string> linked = mapViewName;
        if (detail::Passed("linkMapView", [&] {
                if (_manager) {
                    _manager->bindMinimapWithMapViewName(mapViewName, viewName());
                }
            })) {
            _linkedMapViewName = std::move(linked);
        }
    });
}

std::optional<std::string> Wayscape::linkedMapViewName() const {
    return detail::AnswerOr(
        "Wayscape::linkedMapViewName",
        [&]() -> std::optional<std::string> {
            // Only the engine knows which map follows: a link to a name that no map had left the
            // one linked before it.
            if (!_linkedMapViewName || !_manager) {
                // `linkMapView` records a name and `unlinkMapView` clears it, so without one there
                // is nothing to ask the engine about.
                return std::nullopt;
            }
            std::string following = _manager->getMinimapName(viewName());
            // An empty name from the engine becomes no value, so that callers have a single case
            // to test for.
            if (following.empty()) {
                return std::nullopt;
            }
            return following;
        },
        std::optional<std::string>());
}

void Wayscape::unlinkMapView() {
    // The name is forgotten only if the call passed; after one that did not, `linkedMapViewName`
    // still asks the engine.
    if (detail::Passed("unlinkMapView", [&] {
            if (_manager) {
                _manager->unbindMinimap(viewName());
            }
        })) {
        _linkedMapViewName.reset();
    }
}

void Wayscape::refresh() {
    detail::DoOrDrop("Wayscape::refresh", [&] {
        if (_viewInfoManager) {
            _viewInfoManager->forceRefresh(viewName());
        }
    });
}

void Wayscape::setLogoPosition(const GuiAlignment& origin, const Point& position) {
    detail::DoOrDrop("Wayscape::setLogoPosition", [&] {
        if (_manager) {
            _manager->setLogoPosition(origin, position, viewName());
        }
    });
}

// Asks for the camera's orientation at the middle of the view: for a rect of 800 by 600 that is
// the point (400, 300), whatever the rect's own x and y. The angle's x comes first and is read by
// `pan`, its y comes second and is read by `tilt`. Without a manager both are 0.
std::pair<double, double> Wayscape::_centreDirection() const {
    if (!_manager) {
        return {0.0, 0.0};
    }
    const Point centre{viewRect().width / 2, viewRect().height / 2};
    const bridge::EulerAngle direction = _manager->getPanoramaCameraOrientation(centre, viewName());
    return {direction.x, direction.y};
}

double Wayscape::pan() const {
    return detail::AnswerOr(
        "Wayscape::pan", [&]() -> double { return _centreDirection().first; }, double());
}

double Wayscape::tilt() const {
    return detail::AnswerOr(
        "Wayscape::tilt", [&]() -> double { return _centreDirection().second; }, double());
}

// No flag is kept for this: the answer is the engine's own visibility, and false without
// `_viewInfoManager`.
bool Wayscape::isEnabled() const {
    return detail::AnswerOr(
        "Wayscape::isEnabled",
        [&]() -> bool { return _viewInfoManager && _viewInfoManager->isVisible(viewName()); },
        bool());
}

void Wayscape::setIsEnabled(bool enabled) {
    detail::DoOrDrop("Wayscape::setIsEnabled", [&] {
        if (_viewInfoManager) {
            _viewInfoManager->setVisible(enabled, viewName());
        }
    });
}

// Unlike `setViewRect`, this neither raises short sides to 1 nor stores the rect, so `_viewRect`
// stays as it was.
void Wayscape::setViewport(const Rect& rect) {
    _passViewport(rect);
}

// The result decides whether `ViewBase::setViewRect` stores the rect. The view goes along as a
// weak pointer, so the call hands over no ownership.
bool Wayscape::_passViewport(const Rect& rect) {
    return detail::Passed("Wayscape::setViewport", [&] {
        if (_viewInfoManager) {
            _viewInfoManager->setViewport(viewName(), rect, weak_from_this());
        }
    });
}

// `prevItems` and `addresses` stop here; the delegate gets the id and the position.
void Wayscape::onWayscapeRequestResultReceived(const std::string& panoID, const MapPoint& position,
                                               const std::vector<std::string>& /*prevItems*/,
                                               const std::vector<std::string>& /*addresses*/) {
    const auto self = _self();
    _tellDelegate(&Delegate::wayscapeResultDidReceivedWithWayscape, panoID, position);
}

void Wayscape::onPanoramaUpdated(const std::string& panoID) {
    const auto self = _self();
    // Not through `_tellDelegate`, which would put the view first: `panoramaUpdated` takes the id
    // alone.
    if (const auto delegate = _delegate.lock()) {
        delegate->panoramaUpdated(panoID);
    }
}

void Wayscape::onNoResult() {
    const auto self = _self();
    _tellDelegate(&Delegate::noWayscapeResult);
}

void Wayscape::onRequestFailed() {
    const auto self = _self();
    _tellDelegate(&Delegate::wayscapeRequestDidFailed);
}

void Wayscape::onInvalidRequest() {
    const auto self = _self();
    _tellDelegate(&Delegate::invalidWayscapeRequest);
}

// Handlers of the event run before the delegate, and `point` reaches neither.
void Wayscape::onFocusChanged(bool focused, const MapPoint& /*point*/) {
    const auto self = _self();
    _focusChangeEvent.raise(focused);
    _tellDelegate(&Delegate::wayscapeFocusDidChangedWithWayscape, focused);
}

void Wayscape::onViewClicked(ClickType type, const Point& point) {
    // Only taps are reported; any other click type ends here, before handlers or delegate hear of
    // it.
    if (type != ClickType::Tap) {
        return;
    }
    const auto self = _self();
    _viewTappedEvent.raise({self, point});
    _tellDelegate(&Delegate::wayscapeDidTappedWithWayscape, point);
}

void Wayscape::onViewResized() {
    const auto self = _self();
    _viewResizedEvent.raise(self);
    _tellDelegate(&Delegate::wayscapeDidResized);
}

}  // namespace orvex::maps
