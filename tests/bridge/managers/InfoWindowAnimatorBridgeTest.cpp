/*
 * Drives the info window animators through the bridge and measures, in projected pixels, how far
 * the windows stand above their resting places. The fixture puts the windows into the engine's own
 * layer, and the tests then name them to the bridge. A test creates an animator, gives it windows,
 * starts it and steps the engine by chosen times, because a start shows its effect after a frame
 * has run. Callback counters tell how often the end of a run was reported, and the windows'
 * positions and visibility tell what the run left behind.
 */
#include <gmock/gmock.h>

#include <chrono>

#include "app/api/ExternalResourceManager.h"
#include "app/api/TouchInteractionManager.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/InfoWindow.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/gui/builder/GuiComponentData.h"
#include "bridge/MapAppModule.h"
#include "bridge/managers/MapGuiManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "support/engine/TestEngine.h"
#include "support/engine_api/GuiStage.h"
#include "view/IRenderView.h"

namespace orvex::test {
namespace {

using namespace std::chrono_literals;
using app::api::gui::IInfoWindow;

/// A map of screen scale 3 seen from above, with two info windows "a" and "b", through the bridge.
class BridgedInfoWindowAnimators : public testing::Test {
protected:
    BridgedInfoWindowAnimators() {
        module->onControllerInitialized();
        engine.addManager<app::api::ExternalResourceManager>(*view);
        engine.addManager<app::api::TouchInteractionManager>(*view);
        gui = engine.addManager<app::api::MapGuiManager>(*view);
        auto& scene = *view->getSceneManager();
        // The height follows from the size of a level 15 tile, so the scene keeps its proportions
        // whatever units the tile system uses.
        const double height =
            scene.getTerrain()->getTileSystem()->getTileInfoPerLevel(15)->height * 0.75;
        scene.getCamera()->setPosition({0.0, 0.0, height});
        scene.getCamera()->updateTransform();
        // The engine's names carry the prefix "iw_" that the bridge puts before a host's name, so
        // "iw_a" here is the window that the tests call "a".
        a = window("iw_a", 0.0);
        b = window("iw_b", 200.0);
        engine.frame();
    }

    std::shared_ptr<IInfoWindow> window(const std::string& engineName, double x) {
        auto body = std::make_shared<app::api::gui::builder::BitmapData>();
        body->id = "body";
        body->image = GuiStage::solid(10, 10, 0xFF0000FFu);
        return gui->getInfoWindowLayer()->addInfoWindow(
            {.id = engineName, .body = body, .position = {x, 0.0, 0.0}});
    }

    /// Device pixels that a window stands above where it stood at first.
    double lift(const IInfoWindow& moved, double x) const {
        // Screen y grows downwards, so taking the moved y from the resting y gives a positive
        // number for a window that is higher. The x passed in must be the one the window was made
        // with: 0 for a, 200 for b.
        return view->project2d({x, 0.0, 0.0}).y - view->project2d(moved.getPosition()).y;
    }

    // With three pixels to a point, the animators' 30 points come out as 90 pixels. A height left
    // unscaled would read as 30.
    TestEngine engine{{.screenScale = 3.0f}};
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<app::api::MapGuiManager> gui;
    std::shared_ptr<bridge::MapAppModule> module =
        std::make_shared<bridge::MapAppModule>(engine.shared());
    // Members are built in the order they are declared, so the module must stand before the
    // bridge, and the engine before both the view and the module.
    bridge::MapGuiManager bridge{module};
    std::shared_ptr<IInfoWindow> a;
    std::shared_ptr<IInfoWindow> b;
};

TEST_F(BridgedInfoWindowAnimators, ThirtyPointsStartNinetyPixelsUpAndTwoPlaysCallBackOnce) {
    bridge.createInfoWindowAnimator("drop", {.duration = 800}, 2, 30.0f, false, "map", {});
    // "ghost" names no window. The other two must still be animated.
    bridge.addInfoWindows({"a", "b", "ghost"}, "drop", "map");
    int calls = 0;
    bridge.startAnimator("drop", "map", [&] { ++calls; });
    EXPECT_FALSE(bridge.getIsStartAnimator("drop", "map")) << "the start is a later frame's";
    // A frame of no length begins the play without moving it on, so the windows are measured at
    // their full starting height.
    engine.frame(0ms);
    EXPECT_TRUE(bridge.getIsStartAnimator("drop", "map"));
    EXPECT_NEAR(lift(*a, 0.0), 90.0, 0.5);
    EXPECT_NEAR(lift(*b, 200.0), 90.0, 0.5);
    // Half of the 800 ms have passed, and the fall is even, so half of the 90 pixels remain.
    engine.frame(400ms);
    EXPECT_NEAR(lift(*a, 0.0), 45.0, 0.5);
    // These two frames reach 800 ms, where the first fall ends, and then 1200 ms, which is halfway
    // through the second, so the lift is 45 again.
    engine.frame(400ms);
    engine.frame(400ms);
    EXPECT_NEAR(lift(*a, 0.0), 45.0, 0.5) << "the second fall";
    EXPECT_EQ(calls, 0);
    // At 1600 ms both plays of 800 ms are over.
    engine.frame(400ms);
    EXPECT_FALSE(bridge.getIsStartAnimator("drop", "map"));
    // The extra second gives a callback that repeats the time to show itself.
    engine.runFor(1s);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a->getPosition(), math::Vector3d(0.0, 0.0, 0.0));

    int again = 0;
    // The animator is started again without being given windows. With none to move it does not
    // run, and its callback stays silent.
    bridge.startAnimator("drop", "map", [&] { ++again; });
    engine.runFor(1s);
    EXPECT_FALSE(bridge.getIsStartAnimator("drop", "map")) << "a run forgets its windows";
    EXPECT_EQ(again, 0);

    // These settings must be ignored, since "drop" exists already. Had they been taken, the lift
    // would be 10 points times 3, or 30 pixels, instead of 90.
    bridge.createInfoWindowAnimator("drop", {.duration = 5000}, 1, 10.0f, true, "map", {});
    bridge.addInfoWindows({"a"}, "drop", "map");
    bridge.startAnimator("drop", "map", {});
    engine.frame(0ms);
    EXPECT_NEAR(lift(*a, 0.0), 90.0, 0.5) << "an id in use keeps its animator";
    // 1700 ms is longer than the first settings' two plays (1600 ms) and far shorter than the
    // refused 5000 ms, so a run that has ended shows which duration was used.
    engine.runFor(1700ms);
    EXPECT_FALSE(bridge.getIsStartAnimator("drop", "map")) << "played twice, nothing called";
    EXPECT_TRUE(a->isShow()) << "nor hidden";

    bridge.createInfoWindowAnimator("once", {.duration = 100}, 0, 30.0f, false, "map", {});
    bridge.addInfoWindows({"b"}, "once", "map");
    int once = 0;
    bridge.startAnimator("once", "map", [&] { ++once; });
    engine.frame(0ms);
    engine.frame(100ms);
    EXPECT_FALSE(bridge.getIsStartAnimator("once", "map")) << "a play count of 0 plays once";
    engine.frame();
    EXPECT_EQ(once, 1);
}

TEST_F(BridgedInfoWindowAnimators, StopsRemovalsAndUnknownIdsCallBackOnceOrNever) {
    // The flag after the height asks for the windows to be hidden at the end of the run, which the
    // isShow check below confirms.
    bridge.createInfoWindowAnimator("hiding", {.duration = 1000}, 0, 30.0f, true, "map", {});
    bridge.addInfoWindows({"a"}, "hiding", "map");
    int calls = 0;
    bridge.startAnimator("hiding", "map", [&] { ++calls; });
    engine.frame(0ms);
    engine.frame(500ms);
    EXPECT_NEAR(lift(*a, 0.0), 45.0, 0.5);
    bridge.stopAnimator("hiding", "map");
    // The second stop meets an animator that is already being stopped, and must not add a second
    // callback.
    bridge.stopAnimator("hiding", "map");
    engine.frame();
    // A stop halfway puts the window back at its resting place instead of leaving it 45 pixels up.
    EXPECT_EQ(a->getPosition(), math::Vector3d(0.0, 0.0, 0.0));
    EXPECT_FALSE(a->isShow());
    engine.frame();
    EXPECT_EQ(calls, 1);

    bridge.createInfoWindowAnimator("removed", {.duration = 1000}, 1, 30.0f, false, "map", {});
    bridge.addInfoWindows({"b"}, "removed", "map");
    bridge.startAnimator("removed", "map", [&] { ++calls; });
    engine.runFor(100ms);
    // Removing a running animator ends it like a stop: its callback comes once, taking the shared
    // count from 1 to 2, and the window returns to its place.
    bridge.removeInfoWindowAnimator("removed", "map");
    engine.runFor(100ms);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(b->getPosition(), math::Vector3d(200.0, 0.0, 0.0));

    bridge.createInfoWindowAnimator("cleared", {.duration = 1000}, 1, 30.0f, false, "map", {});
    bridge.addInfoWindows({"b"}, "cleared", "map");
    // The animator is emptied before its start, so the start has nothing to play and must not call
    // back.
    bridge.clearAllInfoWindowsInAnimator("cleared", "map");
    bridge.startAnimator("cleared", "map", [&] { ++calls; });
    bridge.addInfoWindows({"b"}, "never made", "map");
    bridge.startAnimator("never made", "map", [&] { ++calls; });
    // No view is called "nowhere", so neither the creation nor the start may have an effect.
    bridge.createInfoWindowAnimator("elsewhere", {}, 1, 30.0f, false, "nowhere", {});
    bridge.startAnimator("elsewhere", "nowhere", [&] { ++calls; });
    engine.runFor(100ms);
    EXPECT_FALSE(bridge.getIsStartAnimator("cleared", "map"));
    EXPECT_FALSE(bridge.getIsStartAnimator("never made", "map"));
    EXPECT_FALSE(bridge.getIsStartAnimator("elsewhere", "nowhere"));
    EXPECT_EQ(b->getPosition(), math::Vector3d(200.0, 0.0, 0.0));

    // "cleared" is not created again here. That it now runs shows that clearing its windows
    // emptied the animator without removing it.
    bridge.addInfoWindows({"b"}, "cleared", "map");
    bridge.startAnimator("cleared", "map", [&] { ++calls; });
    engine.frame();
    EXPECT_TRUE(bridge.getIsStartAnimator("cleared", "map"));
    bridge.clearAllInfoWindowAnimators("map");
    engine.runFor(1s);
    EXPECT_EQ(calls, 3) << "clearing stops a running animator, once";
    EXPECT_FALSE(bridge.getIsStartAnimator("cleared", "map"));
}

}  // namespace
}  // namespace orvex::test
