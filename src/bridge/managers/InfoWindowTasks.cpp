/*
 * Carries out info window requests on the engine objects behind a hosted view. Creating and
 * updating turn a public description into an engine record and add it to the info window layer,
 * while the other operations find an existing window by its prefixed name and act on it. Anything
 * absent on the way, be it manager, layer or window, turns the request into a no-op or a false
 * answer. Showing a window can also move the camera, and then the map's callback has to be
 * accounted for even when the window does not exist.
 */
#include "bridge/managers/InfoWindowTasks.h"

#include <cmath>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/map/MapCameraManager.h"
#include "bridge/GuiComponentConverter.h"
#include "bridge/HostedView.h"
#include "bridge/managers/MapGuiManager.h"
#include "bridge/managers/ViewCamera.h"
#include "common/Log.h"
#include "public_api/values/InfoWindowDescription.h"
#include "public_api/values/OXCoordConverter.h"
#include "view/IRenderView.h"

namespace orvex::bridge {

namespace builder = app::api::gui::builder;
using app::api::gui::IInfoWindow;
using app::api::gui::IInfoWindowLayer;

namespace {

/// Room kept around a window that the camera brings into view, in points.
constexpr float kAutoMoveMargin = 50.0f;
/// The window's rectangle stands on its position by its bottom centre.
constexpr math::Vector2f kAutoMoveAnchor{0.5f, 1.0f};

// Null where the view has no GUI manager, or where the manager gives no layer; callers must test
// for it.
std::shared_ptr<IInfoWindowLayer> layerOf(const HostedView& view) {
    const auto manager = view.find<app::api::MapGuiManager>();
    return manager ? manager->getInfoWindowLayer() : nullptr;
}

/// The window of that engine name, or null where the layer answers with its placeholder.
std::shared_ptr<IInfoWindow> windowOf(IInfoWindowLayer& layer, const std::string& id) {
    auto window = layer.getInfoWindow(id);
    return window && window->getId() == id ? window : nullptr;
}

std::shared_ptr<IInfoWindow> windowOf(const HostedView& view, const std::string& name) {
    const auto layer = layerOf(view);
    return layer ? windowOf(*layer, InfoWindowTasks::engineName(name)) : nullptr;
}

math::Vector3d mercatorOf(const std::optional<maps::MapPoint>& point) {
    // An absent point is replaced by a default-constructed `MapPoint`, so a window without a
    // position is still placed. The height is fixed at zero.
    const math::Vector2d xy = OXCoordConverter::to3857(point.value_or(maps::MapPoint()));
    return {xy.x, xy.y, 0.0};
}

/// Null where the image is absent or converts to another kind than `Kind`.
template <class Kind>
builder::Data convertAs(const std::shared_ptr<maps::GuiImage>& image, const HostedView& view) {
    if (!image) {
        return nullptr;
    }
    builder::Data data = GuiComponentConverter::convertGuiComponent(
        *image, view.renderView->getName(), view.appModule);
    // The cast only checks the kind; the data is returned under its general type. A conversion
    // that gave null fails the cast too, so both cases reach the caller as null.
    return dynamic_cast<const Kind*>(data.get()) ? data : nullptr;
}

/// The engine's record, or nothing for a window that has no stretched body to draw.
std::optional<app::api::gui::InfoWindowData> recordOf(const HostedView& view,
                                                      const maps::InfoWindowDescription& window) {
    app::api::gui::InfoWindowData data;
    // The tail is optional: a missing image, or one of the wrong kind, leaves it null and the
    // record is still made. Only the body below can reject the description.
    data.tail = convertAs<builder::BitmapData>(window.tail, view);
    data.bodyOffset = {static_cast<float>(window.bodyOffset.x),
                       static_cast<float>(window.bodyOffset.y)};
    data.body = convertAs<builder::NinePatchBitmapData>(window.body, view);
    if (!data.body) {
        common::log2Warn(common::kApiTag,
                         "The info window %s is not shown: its body must be an image with "
                         "stretch insets.",
                         window.name.c_str());
        return std::nullopt;
    }
    data.position = mercatorOf(window.position);
    data.zOrder = static_cast<std::int32_t>(window.zOrder);
    // This is the same prefixed name that `windowOf` and `remove` look for. An id made any other
    // way could not be found again by the window's public name.
    data.id = InfoWindowTasks::engineName(window.name);
    return data;
}

void addAndShow(IInfoWindowLayer& layer, const app::api::gui::InfoWindowData& data) {
    // The layer may return no window, in which case there is nothing to show and the failure is
    // not reported to the caller.
    if (const auto added = layer.addInfoWindow(data)) {
        added->show();
    }
}

}  // namespace

std::string InfoWindowTasks::engineName(const std::string& name) {
    return std::string(MapGuiManager::kInfoWindowPrefix).append(name);
}

bool InfoWindowTasks::create(const HostedView& view, const maps::InfoWindowDescription& window) {
    const auto layer = layerOf(view);
    if (!layer) {
        // True here does not mean that a window is on the map. False is kept for a description
        // that cannot be drawn, and without a layer the description is never examined.
        return true;
    }
    const auto data = recordOf(view, window);
    if (data) {
        addAndShow(*layer, *data);
    }
    return data.has_value();
}

bool InfoWindowTasks::update(const HostedView& view, const maps::InfoWindowDescription& window) {
    const auto layer = layerOf(view);
    if (!layer) {
        return true;
    }
    // The record is built before the old window is removed, so a description without a usable body
    // returns false and leaves the current window as it was. On success the window is replaced,
    // not edited, and the new one is shown even if the old one was hidden.
    const auto data = recordOf(view, window);
    if (data) {
        layer->removeInfoWindow(data->id);
        addAndShow(*layer, *data);
    }
    return data.has_value();
}

void InfoWindowTasks::remove(const HostedView& view, const std::string& name) {
    if (const auto layer = layerOf(view)) {
        layer->removeInfoWindow(engineName(name));
    }
}

void InfoWindowTasks::show(const HostedView& view, const std::string& name, bool autoMove,
                           bool callback, const CameraUntaken& untaken) {
    std::shared_ptr<IInfoWindow> window;
    // Null either because no move was asked for or because the view has no camera manager. Both
    // cases skip the camera work but still look the window up and show it.
    const auto camera = autoMove ? view.find<app::api::MapCameraManager>() : nullptr;
    // The lambda fills in `window` by reference, and the test after this call depends on it having
    // run by then.
    CallingBackOnce(camera.get(), untaken, [&] {
        window = windowOf(view, name);
        if (!camera) {
            return;
        }
        if (window) {
            const float scale = view.engine.getAppInfo().deviceInfo.display.displayScale;
            // The margin is scaled and its fraction cut off: a scale of 3 gives 150, and 1.25
            // gives 62.5, hence 62. It is added once to each dimension, so at a scale of 2 a 200
            // by 80 window asks for 300 by 180. With the bottom centre anchor, that leaves 50 on
            // either side and the full 100 above.
            const auto margin = static_cast<std::uint32_t>(std::trunc(kAutoMoveMargin * scale));
            const auto size = window->getViewSize();
            camera->moveToEnteringViewport(window->getPosition(), kAutoMoveAnchor,
                                           {size.width + margin, size.height + margin},
                                           kAutoMoveMilliseconds, callback);
        } else if (callback) {
            // Nothing to bring into view, but the map still waits for its callback: for no label,
            // the camera only reports.
            camera->moveToEnteringViewport(std::shared_ptr<app::api::label::IPointLabel>(),
                                           kAutoMoveMilliseconds, true);
        }
    });
    // The window is shown after the camera has been given its move, and whether or not there was
    // one. An unknown name ends here without effect.
    if (window) {
        window->show();
    }
}

void InfoWindowTasks::hide(const HostedView& view, const std::string& name) {
    if (const auto window = windowOf(view, name)) {
        window->hide();
    }
}

void InfoWindowTasks::moveAt(const HostedView& view, const std::string& name,
                             const maps::MapPoint& target, std::uint32_t milliseconds) {
    if (const auto window = windowOf(view, name)) {
        // The target gets the same projection as the position in `recordOf`, so created and moved
        // windows share one coordinate system.
        window->moveAt(mercatorOf(target), milliseconds);
    }
}

void InfoWindowTasks::setZOrder(const HostedView& view, const std::string& name,
                                std::int32_t zOrder) {
    if (const auto window = windowOf(view, name)) {
        window->setZOrder(zOrder);
    }
}

void InfoWindowTasks::setPosition(const HostedView& view, const std::string& name,
                                  const maps::MapPoint& position) {
    if (const auto window = windowOf(view, name)) {
        window->setPosition(mercatorOf(position));
    }
}

bool InfoWindowTasks::isShow(const HostedView& view, const std::string& name) {
    const auto window = windowOf(view, name);
    // A name that the layer does not know reads as not shown, so false does not tell a hidden
    // window from a missing one.
    return window && window->isShow();
}

}  // namespace orvex::bridge
