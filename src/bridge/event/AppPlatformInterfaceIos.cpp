/*
 * Hands the engine's callbacks to a connector held by weak pointer. The event callbacks go through
 * `_send`, which locks the pointer and invokes the given member function, or does nothing once the
 * connector is gone. On the way some arguments change order and some positions are converted.
 * Label and terrain clicks leave as degrees and a successful wayscape result as a map point, while
 * object clicks, focus changes and GUI moves pass x and y on as they came, for the connector to
 * convert.
 */
#include "bridge/event/AppPlatformInterfaceIos.h"

#include <cmath>
#include <functional>

#include "bridge/event/NativeConnector.h"
#include "public_api/values/OXCoordConverter.h"

namespace orvex::app {

using bridge::OXCoordConverter;
using math::Vector3d;
using Connector = bridge::NativeConnector;

// The lock keeps the connector alive until the call returns, even if its last owner lets go of it
// meanwhile. The compiler checks the arguments against the member function by type alone, so two
// strings in the wrong order would go through unnoticed.
template <class Message, class... Arguments>
void AppPlatformInterfaceIos::_send(Message message, const Arguments&... arguments) const {
    if (const auto connector = _connector.lock()) {
        std::invoke(message, *connector, arguments...);
    }
}

void AppPlatformInterfaceIos::onPOIClicked(const std::string& viewName, const std::string& layerId,
                                           int /*reserved*/, const std::string& labelId,
                                           const Vector3d& position, int clickType) {
    // The connector puts these two numbers into a `MapPoint` as they are, so the conversion has to
    // happen on this side.
    const math::Vector2d degrees = OXCoordConverter::to4326(position.x, position.y);
    _send(&Connector::onLabelClicked, layerId, labelId, viewName, degrees.x, degrees.y, clickType);
}

void AppPlatformInterfaceIos::onTerrainClicked(const std::string& viewName, int clickType,
                                               const Vector3d& position) {
    const math::Vector2d degrees = OXCoordConverter::to4326(position.x, position.y);
    _send(&Connector::onTerrainClickedInMapView, viewName, degrees.x, degrees.y, clickType);
}

void AppPlatformInterfaceIos::onMapObjectClicked(const std::string& viewName,
                                                 const std::string& layerName,
                                                 const std::string& objectId, int clickType,
                                                 const Vector3d& position) {
    // Here the position stays in the engine's units, because `NativeConnector::onMapObject` calls
    // `toMapPoint` itself; converting here too would do it twice.
    _send(&Connector::onMapObject, objectId, layerName, clickType, viewName, position.x,
          position.y);
}

void AppPlatformInterfaceIos::onMapMoveStart(const std::string& viewName, int moveType) {
    _send(&Connector::onCameraMoveStart, viewName, moveType);
}

void AppPlatformInterfaceIos::onMapMoveEnd(const std::string& viewName, int moveType) {
    _send(&Connector::onCameraMoveEnd, viewName, moveType);
}

void AppPlatformInterfaceIos::onCameraCallback(const std::string& viewName, bool finished) {
    _send(&Connector::onCameraCallback, viewName, finished);
}

void AppPlatformInterfaceIos::onFocusChanged(const std::string& viewName, bool focused,
                                             const Vector3d& position) {
    _send(&Connector::onFocusChanged, viewName, focused, position.x, position.y);
}

void AppPlatformInterfaceIos::onRenderViewClicked(const std::string& viewName, int tapKind,
                                                  const math::Vector2f& point) {
    // Drops the fraction before the connector divides by the screen's scale: 101.7 becomes 101,
    // and at a scale of 2 the view hears 50.5.
    _send(&Connector::onRenderView, viewName, tapKind, std::trunc(point.x), std::trunc(point.y));
}

void AppPlatformInterfaceIos::onWayscapeRequestResultReceived(
    const std::string& viewName, event::PanoramaRequestEventActionType action,
    const std::string& panoramaId, const Strings& menus, const Strings& addresses,
    const Vector3d& position) {
    using Action = event::PanoramaRequestEventActionType;
    // Only `Succeeded` carries data to the connector; the other outcomes send just the view's
    // name. `BadAnswer` and `NoData` end in the same message, so the host cannot tell them apart.
    switch (action) {
        case Action::Succeeded:
            _send(&Connector::onWayscapeRequestResultReceived, viewName, panoramaId, menus,
                  addresses, OXCoordConverter::toMapPoint(position.x, position.y));
            break;
        case Action::BadAnswer:
        case Action::NoData:
            _send(&Connector::onWayscapeRequestFailed, viewName);
            break;
        case Action::NoResult:
            _send(&Connector::onWayscapeNoResult, viewName);
            break;
        case Action::InvalidRequest:
            _send(&Connector::onInvalidWayscapeRequest, viewName);
            break;
        // `EventMediator` casts the action from a plain number, so a value outside the list can
        // arrive; it is dropped without a message.
        default:
            break;
    }
}

void AppPlatformInterfaceIos::onPanoramaUpdated(const std::string& viewName,
                                                const std::string& panoramaId) {
    _send(&Connector::onPanoramaUpdated, viewName, panoramaId);
}

void AppPlatformInterfaceIos::onGuiEvent(const std::string& viewName, const std::string& guiId,
                                         const std::string& componentId, int eventType) {
    _send(&Connector::onGuiEventAt, viewName, guiId, componentId, eventType);
}

void AppPlatformInterfaceIos::onGuiMoveEvent(const std::string& viewName, const std::string& guiId,
                                             int eventType, const Vector3d& position) {
    _send(&Connector::onGuiMoveEventAt, viewName, guiId, eventType, position.x, position.y);
}

std::shared_ptr<image::ImageData> AppPlatformInterfaceIos::getBitmapResource(
    const std::string& name, bool packed) {
    // The share taken here lasts until the image has been made. Null means no connector or no
    // image, with no difference to the engine.
    const auto connector = _connector.lock();
    return connector ? connector->getImageData(name, packed) : nullptr;
}

}  // namespace orvex::app
