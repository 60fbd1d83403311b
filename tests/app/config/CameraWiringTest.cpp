#include <gtest/gtest.h>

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
        engine.drag({200, 300}, {500, 300});
        EXPECT_LT(camera.getAbsolutePosition().x, -100);
        EXPECT_DOUBLE_EQ(camera.getAbsolutePosition().z, 900);

        engine.dragTwo({300, 500}, {300, 200}, {500, 500}, {500, 200});
        EXPECT_EQ(camera.isTilt(), device != DeviceType::Watch);
    }
}

}  // namespace
}  // namespace orvex::app::config
