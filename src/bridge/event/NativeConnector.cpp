/*
 * Routes events to the delegate registered under the view's name and translates their arguments on
 * the way: numbers become public enums, engine positions become map points and screen pixels
 * become points. Delegates are held weakly, so an event for a view that is unknown or already
 * destroyed is dropped in `_send`. Removing a delegate, or destroying the connector, calls
 * `onDisconnected` on it if it still exists. Images take a path of their own, from a file to the
 * engine's format, with no view involved.
 */
#include "bridge/event/NativeConnector.h"

#include <orvex/platform/Screen.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "app/event/ApplicationEvents.h"
#include "common/Log.h"
#include "public_api/values/OXCoordConverter.h"

namespace orvex::bridge {

using app::event::GuiApplicationEventType;
using maps::AnimationState;
using maps::ClickType;
using maps::MapPoint;
using View = NativeEventDelegate;

namespace {

// The one layer whose object clicks `onMapObject` passes on.
constexpr std::string_view kTerrainLayerName = "terrain";

}  // namespace

// The share from `getDelegate` keeps the delegate alive through the call. No iterator into the map
// is held by then, so a delegate may have itself removed from inside its handler.
template <class Message, class... Arguments>
void NativeConnector::_send(const std::string& viewName, Message message,
                            const Arguments&... arguments) const {
    if (const auto view = getDelegate(viewName)) {
        std::invoke(message, *view, arguments...);
    }
}

NativeConnector::~NativeConnector() {
    // Each entry is taken out whole, so that a destructor allocates nothing for its names.
    while (!_delegates.empty()) {
        // The entry is out of the map before the delegate hears of it, and the loop asks for
        // `begin()` afresh each time, so no iterator has to survive the call to `onDisconnected`.
        const auto entry = _delegates.extract(_delegates.begin());
        if (const auto view = entry.mapped().lock()) {
            view->onDisconnected();
        }
    }
    common::log2Debug(common::kApiTag, "NativeConnector dealloc");
}

void NativeConnector::setDelegate(std::weak_ptr<View> view, const std::string& viewName) {
    // A name registered again gets the new delegate, and the earlier one is not told.
    _delegates[viewName] = std::move(view);
}

void NativeConnector::removeDelegateForView(const std::string& viewName) {
    // Looked up first, since erasing the entry loses the pointer, and told last, so that a lookup
    // from inside `onDisconnected` no longer finds it. For an unknown name nothing happens.
    const auto view = getDelegate(viewName);
    _delegates.erase(viewName);
    if (view) {
        view->onDisconnected();
    }
}

std::shared_ptr<View> NativeConnector::getDelegate(const std::string& viewName) const {
    const auto found = _delegates.find(viewName);
    // Null stands both for a name never registered and for a delegate that has been destroyed. The
    // entry of a destroyed one stays in the map until it is removed or replaced.
    return found != _delegates.end() ? found->second.lock() : nullptr;
}

ClickType NativeConnector::convertToClickType(std::uint32_t clickType) {
    // Values above `Other` are cut down to it. This relies on `Other` being the highest
    // `ClickType`: a kind declared after it would be reported as `Other`.
    return std::min(static_cast<ClickType>(clickType), ClickType::Other);
}

// GUI events that are no change of animation, `Moved` for example, give `Unknown`.
AnimationState NativeConnector::convertToAnimationState(std::uint32_t eventType) {
    switch (static_cast<GuiApplicationEventType>(eventType)) {
        case GuiApplicationEventType::AnimationStarted:
            return AnimationState::Started;
        case GuiApplicationEventType::AnimationStopped:
            return AnimationState::Stopped;
        case GuiApplicationEventType::AnimationPaused:
            return AnimationState::Paused;
        case GuiApplicationEventType::AnimationResumed:
            return AnimationState::Resumed;
        default:
            return AnimationState::Unknown;
    }
}

void NativeConnector::onLabelClicked(const std::string& layerID, const std::string& labelID,
                                     const std::string& viewName, double x, double y,
                                     int clickType) const {
    // The label goes before the layer here, the reverse of the parameters, and both are strings,
    // so the compiler would not catch a swap. x and y are degrees already and need no conversion.
    _send(viewName, &View::onLabelItem, labelID, layerID, convertToClickType(clickType),
          MapPoint(x, y));
}

void NativeConnector::onTerrainClickedInMapView(const std::string& viewName, double x, double y,
                                                int clickType) const {
    _send(viewName, &View::onTerrainClicked, convertToClickType(clickType), MapPoint(x, y));
}

void NativeConnector::onMapObject(const std::string& /*objectID*/, const std::string& layerName,
                                  int clickType, const std::string& viewName, double x,
                                  double y) const {
    // Clicks on objects of other layers end here without a message. Unlike in
    // `onTerrainClickedInMapView`, x and y are still in the engine's units, hence `toMapPoint`.
    if (layerName == kTerrainLayerName) {
        _send(viewName, &View::onTerrainClicked, convertToClickType(clickType),
              OXCoordConverter::toMapPoint(x, y));
    }
}

void NativeConnector::onFocusChanged(const std::string& viewName, bool focused, double x,
                                     double y) const {
    _send(viewName, &View::onFocusChanged, focused, OXCoordConverter::toMapPoint(x, y));
}

void NativeConnector::onGuiMoveEventAt(const std::string& viewName, const std::string& guiName,
                                       int /*eventType*/, double x, double y) const {
    _send(viewName, &View::onGuiMoveEvent, guiName, OXCoordConverter::toMapPoint(x, y));
}

void NativeConnector::onRenderView(const std::string& viewName, int clickType, double x,
                                   double y) const {
    // At a scale of 3, a tap at (300, 150) reaches the view as (100, 50). The scale is read from
    // the main screen at each call, not kept.
    const double scale = platform::Screen::Main().scale;
    _send(viewName, &View::onViewClicked, convertToClickType(clickType),
          maps::Point{x / scale, y / scale});
}

void NativeConnector::onCameraMoveStart(const std::string& viewName, int actionType) const {
    // The number is cast without a range check; `EventMediator::convertToMoveType` makes it from a
    // `MoveBy`.
    _send(viewName, &View::onMoveStarted, static_cast<maps::MoveBy>(actionType));
}

void NativeConnector::onCameraMoveEnd(const std::string& viewName, int actionType) const {
    _send(viewName, &View::onMoveEnded, static_cast<maps::MoveBy>(actionType));
}

void NativeConnector::onCameraCallback(const std::string& viewName, bool finished) const {
    _send(viewName, &View::onCameraCallback, finished);
}

void NativeConnector::onGuiEventAt(const std::string& viewName, const std::string& guiName,
                                   const std::string& componentName, int eventType) const {
    // Only a click has a message without a state. `AnimationPaused`, for example, goes to `onGui`
    // with `AnimationState::Paused`.
    if (static_cast<GuiApplicationEventType>(eventType) == GuiApplicationEventType::Clicked) {
        _send(viewName, &View::onGuiClicked, guiName, componentName);
    } else {
        _send(viewName, &View::onGui, guiName, componentName, convertToAnimationState(eventType));
    }
}

void NativeConnector::onWayscapeRequestResultReceived(const std::string& viewName,
                                                      const std::string& panoID,
                                                      const Strings& menus,
                                                      const Strings& addresses,
                                                      const MapPoint& position) const {
    // The position is a map point by now, and moves from last place to second for the delegate.
    _send(viewName, &View::onWayscapeRequestResultReceived, panoID, position, menus, addresses);
}

void NativeConnector::onWayscapeNoResult(const std::string& viewName) const {
    _send(viewName, &View::onNoResult);
}

void NativeConnector::onWayscapeRequestFailed(const std::string& viewName) const {
    _send(viewName, &View::onRequestFailed);
}

void NativeConnector::onInvalidWayscapeRequest(const std::string& viewName) const {
    _send(viewName, &View::onInvalidRequest);
}

void NativeConnector::onPanoramaUpdated(const std::string& viewName,
                                        const std::string& panoID) const {
    _send(viewName, &View::onPanoramaUpdated, panoID);
}

ImageDataPtr NativeConnector::getImageData(const std::string& path, bool needPacking) const {
    // What memory is too short for is no image, as damaged bytes are, and never throws into the
    // engine.
    try {
        // Loading and converting both stand inside the `try`, so running out of memory in either
        // one gives null.
        return convertBitmapObjectToImageData(platform::Image::FromFile(path), needPacking);
    } catch (const std::bad_alloc& error) {
        common::log2Error(common::kApiTag, "an image could not be converted: %s", error.what());
        return nullptr;
    }
}

}  // namespace orvex::bridge
