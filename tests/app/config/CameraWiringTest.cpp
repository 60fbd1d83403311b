/*
 * Makes map views the way the application does, with its own view info factory, and checks what
 * reaches the camera and the listeners. The first test moves the camera by a request and by
 * gestures, and the second looks at its starting place and at the events of a configuration that
 * cannot be loaded.
 */
#include <gmock/gmock.h>

#include "app/AppInfo.h"
#include "app/api/map/MapCameraManager.h"
#include "app/api/map/MapViewInfoManager.h"
#include "app/config/ViewInfo.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "support/engine/TestEngine.h"

namespace orvex::app::config {
namespace {

// There is no service, so the view has its managers but no terrain to limit the camera by.
TEST(CameraWiring, AMapViewFollowsRequestsAndGesturesButAWatchDoesNotTilt) {
    for (const DeviceType device : {DeviceType::Default, DeviceType::Watch}) {
        // A new engine for each device, as the device type is written into the application info
        // when the engine is set up.
        test::TestEngine engine(
            {.viewInfoFactory = app::factory::CreateViewInfo,
             .editAppInfo = [=](AppInfo& info) { info.systemInfo.deviceType = device; }});
        api::ViewData data;
        data.name = "map";
        data.viewport = {0, 0, 800, 600};
        const auto view = api::MapViewInfoManager::CreateMapView(engine.get(), data);
        const scene::ICamera& camera = *view->getSceneManager()->getCamera();

        api::MapCameraManager::Get(engine.get(), view.get())
            ->jumpAt(math::Vector3d(0, 0, 900), false);
        // The map follows the finger to the right, so the camera goes to negative x while its
        // height stays at 900.
        engine.drag({200, 300}, {500, 300});
        EXPECT_LT(camera.getAbsolutePosition().x, -100);
        EXPECT_DOUBLE_EQ(camera.getAbsolutePosition().z, 900);

        // Two fingers moving up side by side by 300 pixels are the tilt gesture, which a watch
        // must ignore.
        engine.dragTwo({300, 500}, {300, 200}, {500, 500}, {500, 200});
        EXPECT_EQ(camera.isTilt(), device != DeviceType::Watch);
    }
}

TEST(CameraWiring, ANewMapStartsAtLeastTenMetresUpAndTellsOnlyTheListenersThatItHas) {
    test::TestEngine engine({.viewInfoFactory = app::factory::CreateViewInfo});
    std::vector<std::string> heard;
    const auto note = [&heard](const char* what) {
        return std::make_shared<base::event::EventDelegate>(
            [&heard, what](const base::event::Event&) { heard.push_back(what); });
    };
    api::ViewData data;
    data.viewport = {0, 0, 800, 600};
    // The height of 3 is raised to 10, while x and y are kept as given.
    data.cameraPosition = {1000.0, -2000.0, 3.0};
    for (const char* name : {"quiet", "heard"}) {
        data.name = name;
        const auto view = api::MapViewInfoManager::CreateMapView(engine.get(), data);
        EXPECT_EQ(view->getSceneManager()->getCamera()->getAbsolutePosition(),
                  math::Vector3d(1000.0, -2000.0, 10.0));
        // There is no service to ask, so the configuration fails.
        data.viewInfoChanged = note("changed");
        // Set at the end of the first round, so "quiet" is made without listeners and "heard" with
        // them. That is why one "failed" is expected from two failures.
        data.viewInfoFailed = note("failed");
    }
    EXPECT_THAT(heard, testing::ElementsAre("failed"));
}

}  // namespace
}  // namespace orvex::app::config
