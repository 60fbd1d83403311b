#include <gmock/gmock.h>

#include <chrono>

#include "app/api/ExternalResourceManager.h"
#include "app/api/label/ILabelGroup.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/map/MapLabelManager.h"
#include "bridge/MapAppModule.h"
#include "bridge/managers/MapLabelManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"

namespace orvex::test {
namespace {

using namespace std::chrono_literals;
using Engine = app::api::MapLabelManager;
using Interpolation = maps::AnimationInterpolation;

/// A map of screen scale 2 seen from above a POI at level 15, through the bridge.
class BridgedPoiAnimators : public testing::Test {
protected:
    BridgedPoiAnimators() {
        module->onControllerInitialized();
        engine.addManager<app::api::ExternalResourceManager>(*view);
        labels = engine.addManager<Engine>(*view);
        bridge.createLabelLayer({.layerID = "L"}, "map", {});
        bridge.createPoi("p", {}, {127.0, 37.5}, "L", 0, "map", {});
        engine.frame();
        poi = labels->getGroup("L")->getLabel("p");
        rest = poi->getPosition();
        auto& scene = *view->getSceneManager();
        const double height =
            scene.getTerrain()->getTileSystem()->getTileInfoPerLevel(15)->height * 0.75;
        scene.getCamera()->setPosition({rest.x, rest.y, height});
        scene.getCamera()->updateTransform();
        engine.frame();
    }

    /// Points that the POI stands above its place; the screen has 2 pixels to the point.
    double liftInPoints() const {
        return (view->project2d(rest).y - view->project2d(poi->getPosition()).y) / 2.0;
    }

    TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<Engine> labels;
    std::shared_ptr<bridge::MapAppModule> module =
        std::make_shared<bridge::MapAppModule>(engine.shared());
    bridge::MapLabelManager bridge{module};
    std::shared_ptr<app::api::label::IPointLabel> poi;
    math::Vector3d rest;
};

TEST_F(BridgedPoiAnimators, ADropOfThirtyPointsPlaysThreeTimesAndCallsBackOnce) {
    bridge.createDropPoiAnimator("drop", {.duration = 200}, 3, 30.0f, false, false, "map", {});
    bridge.addPois({{"L", "p"}}, "drop", "map");
    int calls = 0;
    bridge.startAnimator("drop", "map", [&] { ++calls; });
    EXPECT_FALSE(bridge.getIsStartAnimator("drop", "map")) << "the start is a later frame's";
    engine.frame(0ms);
    EXPECT_TRUE(bridge.getIsStartAnimator("drop", "map"));
    EXPECT_NEAR(liftInPoints(), 30.0, 0.25);
    engine.runFor(500ms);
    EXPECT_TRUE(bridge.getIsStartAnimator("drop", "map"));
    EXPECT_EQ(calls, 0);
    engine.runFor(150ms);
    EXPECT_FALSE(bridge.getIsStartAnimator("drop", "map"));
    EXPECT_EQ(calls, 1);
    engine.runFor(300ms);
    EXPECT_EQ(calls, 1);

    bridge.createDropPoiAnimator("drop", {.duration = 5000}, 1, 90.0f, false, false, "map", {});
    bridge.addPois({{"L", "p"}}, "drop", "map");
    bridge.startAnimator("drop", "map", {});
    engine.frame(0ms);
    EXPECT_NEAR(liftInPoints(), 30.0, 0.25) << "an id in use keeps its animator";
    bridge.stopAnimator("drop", "map");
    engine.frame();
    EXPECT_EQ(poi->getPosition(), rest);
}

TEST_F(BridgedPoiAnimators, KeyFramesChooseTheirKindByTheFirstAndTranslateInPoints) {
    const bridge::TransformKeyFrame up{.translation = {0.0, -50.0},
                                       .interpolation = {.duration = 100}};
    bridge.createKeyFramePoiAnimator("moves", std::vector{up, up}, 5, false, false, false, "map",
                                     {});
    bridge.addPois({{"L", "p"}}, "moves", "map");
    bridge.startAnimator("moves", "map", {});
    engine.runFor(300ms);
    EXPECT_FALSE(bridge.getIsStartAnimator("moves", "map")) << "key frames play once";
    EXPECT_NEAR(liftInPoints(), 100.0, 0.25);

    const bridge::ScaleAlphaKeyFrame fade{.scale = {2.0, 0.5}, .alpha = 0.25f};
    bridge.createKeyFramePoiAnimator("fade", std::vector{fade}, 1, false, false, false, "map", {});
    bridge.createKeyFramePoiAnimator("none", bridge::PoiKeyFrames{}, 1, false, false, false, "map",
                                     {});
    bridge.addPois({{"L", "p"}, {"L", "stray"}, {"nowhere", "p"}}, "fade", "map");
    bridge.addPois({{"L", "p"}}, "none", "map");
    int calls = 0;
    bridge.startAnimator("none", "map", [&] { ++calls; });
    bridge.startAnimator("fade", "map", [&] { ++calls; });
    engine.runFor(50ms);
    EXPECT_FALSE(bridge.getIsStartAnimator("none", "map")) << "no key frames make no animator";
    EXPECT_EQ(labels->getAnimator("none"), labels->getAnimator("unknown"));
    engine.runFor(100ms);
    EXPECT_EQ(poi->getAlpha(), 0.25f);
    EXPECT_EQ(poi->getScale(), math::Vector2f(2.0f, 0.5f));
    EXPECT_EQ(calls, 1);
}

TEST_F(BridgedPoiAnimators, RemovalStopsARunningAnimatorAndAViewThatHasGoneHearsNothing) {
    bridge.createDropPoiAnimator("drop", {.duration = 1000}, 1, 30.0f, false, false, "map", {});
    bridge.addPois({{"L", "p"}}, "drop", "map");
    int calls = 0;
    bridge.startAnimator("drop", "map", [&] { ++calls; });
    engine.runFor(100ms);
    bridge.removePoiAnimator("drop", "map");
    engine.runFor(50ms);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(poi->getPosition(), rest);

    bridge.createDropPoiAnimator("a", {}, 1, 30.0f, false, false, "map", {});
    bridge.clearAllPoiAnimators("map");
    bridge.createDropPoiAnimator("b", {}, 1, 30.0f, false, false, "elsewhere", {});
    bridge.startAnimator("b", "elsewhere", [&] { ++calls; });
    engine.runFor(600ms);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(bridge.getIsStartAnimator("b", "elsewhere"));
}

}  // namespace
}  // namespace orvex::test
