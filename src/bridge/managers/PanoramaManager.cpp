/*
 * Translates the host's panorama calls into calls on several engine managers: scenes, minimap,
 * system GUI and touch navigation. Arguments are converted to engine types either at the call, as
 * for a scene request, or inside the task where the hosted view is needed for a scale or for
 * finding another view. The small helpers at the top do the shared conversions, and `RenderViewOf`
 * lets a query reach the render view the same way as a manager.
 */
#include "bridge/managers/PanoramaManager.h"

#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/api/controller/CameraOrientation.h"
#include "app/api/gui/Logo.h"
#include "app/input/touch/GestureType.h"
#include "bridge/managers/MapGuiManager.h"
#include "panorama/app/api/PanoramaMultitouchNavigationManager.h"
#include "panorama/app/api/WayscapeMarkerManager.h"
#include "panorama/app/api/WayscapeMinimapCameraSyncManager.h"
#include "panorama/app/api/WayscapeSystemGuiManager.h"
#include "panorama/content/data/PanoramaResultBase.h"
#include "public_api/values/OXCoordConverter.h"
#include "view/IRenderView.h"

namespace orvex::bridge {

namespace {

using Scenes = app::api::WayscapeSceneManager;
using Minimap = app::api::WayscapeMinimapCameraSyncManager;
using SystemGui = app::api::WayscapeSystemGuiManager;
using Navigation = app::api::PanoramaMultitouchNavigationManager;

/// The view itself, for what needs no manager.
struct RenderViewOf {
    // Has the shape of a manager lookup, so that `_query` can be used with the view itself in a
    // manager's place.
    static std::shared_ptr<view::IRenderView> Get(const HostedView& view) {
        return view.renderView;
    }
};

// Web Mercator metres (EPSG:3857) in x and y, with height 0.
math::Vector3d toWorld(const maps::MapPoint& point) {
    return {OXCoordConverter::to3857(point), 0.0};
}

// Gives one engine marker per host marker, in the same order. No list and an empty list both give
// an empty vector.
std::vector<app::api::PanoramaMarkerData> toEngine(
    const std::optional<std::vector<maps::PanoramaMarker>>& markers) {
    std::vector<app::api::PanoramaMarkerData> data;
    if (!markers) {
        return data;
    }
    data.reserve(markers->size());
    for (const maps::PanoramaMarker& marker : *markers) {
        // A marker without a position gets the zero vector, which is also what a marker at
        // longitude 0, latitude 0 would get. The type is carried over by its number.
        data.push_back(
            {.markerType = static_cast<std::int32_t>(marker.markerType()),
             .pan = marker.pan(),
             .tilt = marker.tilt(),
             .position = marker.position() ? toWorld(*marker.position()) : math::Vector3d::Zero()});
    }
    return data;
}

}  // namespace

// Fills only the fields that belong to the chosen kind; the others keep the engine's defaults. A
// type outside the two cases gives a default look-at.
app::api::WayscapeLookAt PanoramaManager::getLookAt(const maps::WayscapeLookAt& lookAt) {
    app::api::WayscapeLookAt engine;
    switch (lookAt.lookAtType()) {
        case maps::WayscapeLookAtType::Position:
            engine.lookAtType = app::api::WayscapeLookAt::Position;
            // A look-at of this kind without a position falls back to a default `MapPoint`.
            engine.position = toWorld(lookAt.position().value_or(maps::MapPoint()));
            break;
        case maps::WayscapeLookAtType::PanTilt:
            engine.lookAtType = app::api::WayscapeLookAt::PanTilt;
            engine.pan = static_cast<float>(lookAt.pan());
            engine.tilt = static_cast<float>(lookAt.tilt());
            break;
    }
    return engine;
}

void PanoramaManager::requestWayscapeWithPanoViewName(
    const std::string& panoViewName, const std::optional<std::string>& panoID,
    const maps::MapPoint& position, const std::optional<std::vector<maps::PanoramaMarker>>& markers,
    const std::optional<maps::WayscapeLookAt>& lookAt) {
    // Made here and moved into the engine, which keeps it without allocating where memory runs
    // short for the request there.
    struct Request {
        std::string id;
        math::Vector3d position;
        std::vector<app::api::PanoramaMarkerData> markers;
        app::api::WayscapeLookAt lookAt;
    };
    // All conversion happens during the call, so the host's references need not outlive it.
    // Without an ID the engine gets `INVALID_PANOID` along with the position, and without a
    // look-at a default one.
    auto request = std::make_shared<Request>(
        Request{panoID.value_or(scene::panorama::INVALID_PANOID), toWorld(position),
                toEngine(markers), lookAt ? getLookAt(*lookAt) : app::api::WayscapeLookAt()});
    // The ID and the markers are moved out of the shared request, so this task can run only once:
    // a second run would find them emptied. Sharing the request lets the task be copied without
    // copying the markers.
    _post<Scenes>(panoViewName, [request](Scenes& scenes) {
        scenes.requestWayscape(std::move(request->id), request->position,
                               std::move(request->markers), request->lookAt);
    });
}

void PanoramaManager::requestPrevWayscapeWithPanoViewName(const std::string& panoViewName,
                                                          std::int64_t index) {
    // Passed on as an unsigned 32-bit number, so only an index from 0 to 4294967295 arrives
    // unchanged.
    _post<Scenes>(panoViewName, &Scenes::moveTo, static_cast<std::uint32_t>(index));
}

void PanoramaManager::bindMinimapWithMapViewName(const std::string& mapViewName,
                                                 const std::string& panoViewName) {
    // The task is posted to the panorama view, and the map view is looked up by name only when it
    // runs. If no such map view exists then, an earlier binding stays as it was.
    _post<Minimap>(panoViewName, [mapViewName](Minimap& minimap, const HostedView& view) {
        if (const auto map = view.engine.getRenderView(mapViewName)) {
            minimap.bindMinimap(map.get());
        }
    });
}

void PanoramaManager::unbindMinimap(const std::string& panoViewName) {
    _post<Minimap>(panoViewName, &Minimap::unbindMinimap);
}

std::string PanoramaManager::getMinimapName(const std::string& panoViewName) {
    return _query<Minimap>(panoViewName, [](const Minimap& minimap) {
        const auto map = minimap.getMinimap();
        // An empty name means that no minimap is bound.
        return map ? map->getName() : std::string();
    });
}

void PanoramaManager::setLogoPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                                      const std::string& viewName) {
    _post<SystemGui>(viewName, [origin, offset](SystemGui& system, const HostedView& view) {
        const auto& logo = system.getLogoGui();
        if (!logo) {
            return;
        }
        logo->setViewPositionOrigin(MapGuiManager::toLayoutInfo(origin));
        // In half-points, as the map's logo: the panel scales them on to the screen.
        logo->setViewPosition(MapGuiManager::toScreenOffset(
            offset, view.engine.getAppInfo().deviceInfo.display.referenceScale));
        // Comes last, so that the transform is worked out from the new origin and the new offset
        // together.
        logo->updateViewTransform();
    });
}

void PanoramaManager::setGestureEnable(bool enable, maps::GestureType gestureType,
                                       const std::string& viewName) {
    checkInitialized();
    // The cast goes by number, so the public and the engine's gesture enums must keep the same
    // numbering.
    const auto gesture = static_cast<app::GestureType>(gestureType);
    // Both ends of the range are included, so `None` itself goes on to the engine. A value outside
    // it is dropped without a task.
    if (gesture < app::GestureType::OneFingerSingleTap || gesture > app::GestureType::None) {
        return;
    }
    _post<Navigation>(viewName, enable ? &Navigation::enableGesture : &Navigation::disableGesture,
                      gesture);
}

EulerAngle PanoramaManager::getPanoramaCameraOrientation(const maps::Point& point,
                                                         const std::string& viewName) {
    return _query<RenderViewOf>(viewName, [point](const auto&, const HostedView& hosted) {
        // The host's point is scaled to pixels first: (100, 50) at scale 2 is looked up at (200,
        // 100).
        const double scale = hosted.screenScale();
        const math::EulerAngled angles =
            app::api::controller::CommonSphereNodeControlFunc::GetScreenPointPanTiltAngle(
                hosted.renderView.get(), {point.x * scale, point.y * scale});
        // Turns both angles the other way round, in radians: a yaw of pi/2 becomes 3pi/2 and a
        // pitch of 0.1 becomes -0.1. A yaw of 0 gives 2pi, as the result is not wrapped. The third
        // angle is always 0.
        return EulerAngle{2 * std::numbers::pi - angles.yaw, -angles.pitch, 0.0};
    });
}

}  // namespace orvex::bridge
