/*
 * Sets up a local map service and an engine whose assets point at it, so that a test can open a
 * map view, aim its camera, run it to rest and take the picture. `open` has to come first, since
 * `settle`, `project` and the plain `lookAt` go through `view`, which it fills. The `serve`
 * functions put routes on the same server that the assets name, and `countRequests` searches the
 * requests which that server has recorded.
 */
#include "support/config/TownView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <numbers>

#include "app/config/ViewInfo.h"
#include "content/AsyncContentManager.h"
#include "content/asset/AssetManager.h"
#include "math/algebra/Quaternion.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "service/data/SampleTown.h"
#include "support/Paths.h"
#include "support/base/WaitUntil.h"
#include "support/content/TestServer.h"

namespace orvex::test {

namespace {

/// Long, so that fades take few frames, but far below any time-out.
constexpr std::chrono::milliseconds kSettlingFrame{100};

}  // namespace

math::Vector2d townCentre() {
    const service::Point centre = service::toWorld(service::kTownCentre);
    return {centre.x, centre.y};
}

// Members start in the order of the header: `_makeAssets` runs for `engine` and already needs
// `_directory` and `_service`. `outcomes` and `onOutcome` stand before `engine` and `view`, so an
// event raised while those two go still finds them.
TownView::TownView(TownViewOptions options)
    : _service(options.features.empty() ? service::makeSampleTown() : std::move(options.features),
               {.fontDirectory = bundlePath() + "/svc/fonts",
                .logRequests = true,
                .panoramaTileSide = options.panoramaTileSide}),
      engine({.width = options.width,
              .height = options.height,
              .screenScale = options.screenScale,
              .assets = _makeAssets(std::move(options.bundleOverrides)),
              .viewInfoFactory = app::factory::CreateViewInfo,
              .device = options.device}) {}

void TownView::open(const std::string& viewType) {
    app::api::ViewData data;
    data.name = "town";
    data.viewType = viewType;
    data.viewport = {0, 0, int(engine->getViewSize().width), int(engine->getViewSize().height)};
    data.cameraPosition = {townCentre(), 1500};
    data.viewInfoChanged = data.viewInfoFailed =
        std::make_shared<base::event::EventDelegate>([this](const base::event::Event& event) {
            outcomes.push_back(static_cast<view::RenderViewEventType>(event.type));
            if (onOutcome) {
                onOutcome();
            }
        });
    // An event may come before this call returns, and `onOutcome` then finds `view` as it was:
    // null on a first `open`.
    view = app::api::MapViewInfoManager::CreateMapView(engine.get(), data);
    // An outcome must have come by now, as `back` needs a vector that is not empty.
    if (outcomes.back() == view::RenderViewEventType::ViewInfoChanged && !view->isReleasing()) {
        lookAt(16);
    }
}

void TownView::lookAt(int level, double tiltDegrees, const math::Vector2d& offset) {
    lookAt(*view, level, tiltDegrees, offset);
}

void TownView::lookAt(view::IRenderView& other, int level, double tiltDegrees,
                      const math::Vector2d& offset) {
    scene::ISceneManager& scene = *other.getSceneManager();
    // 0.75 lies midway between the level's height and half of it: for a height of 1000 the camera
    // stands at 750.
    const double height =
        0.75 * scene.getTerrain()->getTileSystem()->getTileInfoPerLevel(level)->height;
    const double tilt = tiltDegrees * std::numbers::pi / 180;
    scene::ICamera& camera = *scene.getCamera();
    const math::Vector3d target(townCentre() + offset, 0);
    // Moves back along y while the height stays: at 45 degrees by one height, at 0 not at all,
    // where the view is straight down and the y axis still serves as up. The tilt must stay below
    // 90.
    camera.lookAt(target + math::Vector3d(0, -height * std::tan(tilt), height), target, {0, 1, 0});
    camera.getLense()->setNear(height / 100);
    // The target is `height / cos(tilt)` away, so 2 heights at 60 degrees, and passes the far
    // plane beyond about 80.
    camera.getLense()->setFar(height * 6);
    camera.updateTransform();
}

Picture TownView::settle(const std::function<void()>& eachFrame) {
    const auto& content = dynamic_cast<content::AsyncContentManager&>(*view->getContentManager());
    // The densest views at 4K take a minute and more to draw whole under a sanitizer on a busy
    // machine: the wait is there for a map that never rests, not for a slow one.
    constexpr std::chrono::minutes kLongestRest{5};
    int quietFrames = 0;
    // A failed expectation does not end the function: the picture is still taken, of a map that
    // may be moving.
    EXPECT_TRUE(waitUntil(
        [&] {
            // Time stands still while anything loads, so that nothing expires on a slow machine.
            const bool drew =
                engine.frame(content.isIdle() ? kSettlingFrame : std::chrono::milliseconds(0));
            if (eachFrame) {
                eachFrame();
            }
            // Idleness is asked again, as it may have changed during the frame. A frame that drew
            // sets the count back: quiet, drawn, quiet, quiet ends at the fourth.
            quietFrames = !drew && content.isIdle() ? quietFrames + 1 : 0;
            return quietFrames >= 2;
        },
        kLongestRest))
        << "the map never came to rest";
    return engine.picture();
}

math::Vector2d TownView::project(const math::Vector2d& offset) const {
    return view->project2d({townCentre() + offset, 0});
}

void TownView::serveView(const std::string& viewType, const std::string& document) {
    serve("/v1/view/ZELv2/orvexmap/" + viewType, document);
}

void TownView::serve(const std::string& prefix, std::string body) {
    // The body is copied into each response, since the route may be asked many times. An age of 0
    // makes the answer stale at once.
    server().route(prefix, [body = std::move(body)](const service::Request&) {
        return service::Response{.headers = {{"cache-control", "max-age=0"}}, .body = body};
    });
}

void TownView::serveTiles(const std::string& prefix,
                          std::function<std::string(const service::Tile&)> make) {
    server().route(prefix, [prefix, make = std::move(make)](const service::Request& request) {
        int level = 0, row = 0, column = 0;
        // The prefix must reach up to the level, slash included: after `/t/`, the path `/t/16/5/9`
        // gives level 16, row 5 and column 9. What follows the third number is not looked at.
        if (std::sscanf(request.path.c_str() + prefix.size(), "%d/%d/%d", &level, &row, &column) !=
            3) {
            return service::Response{.status = 404};
        }
        // Nothing at the tile is answered as the service answers it: an empty 200 would be an
        // answer that cannot be read, which is asked for again.
        std::string body = make(service::Tile(level, row, column));
        return body.empty() ? service::Response{.status = 404}
                            : service::Response{.body = std::move(body)};
    });
}

int TownView::countRequests(const std::string& text) {
    // The `?` is there even without a query, so a text may span both parts.
    return std::ranges::count_if(server().requests(), [&](const service::Request& request) {
        return (request.path + "?" + request.query).find(text) != std::string::npos;
    });
}

std::shared_ptr<content::asset::AssetManager> TownView::_makeAssets(AssetFiles overrides) {
    exemptLoopbackFromProxy();
    server().writeCertificate(_directory.path("trust.pem"));
    auto assets = makeBundleAssets(std::move(overrides));
    // The cache lies in this object's own directory, so nothing carries over from another
    // `TownView`.
    assets->setCacheDirectoryPath(_directory.path("cache"));
    assets->setServiceSettings({.viewPrefix = service::MapService::ViewPrefix(url("")),
                                .fontEndpoint = service::MapService::FontEndpoint(url("")),
                                .trustFile = _directory.path("trust.pem")});
    return assets;
}

}  // namespace orvex::test
