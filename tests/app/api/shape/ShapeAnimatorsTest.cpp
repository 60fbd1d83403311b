/*
 * Runs circle wave animators on polygon shapes in a test engine and checks size, alpha, visibility
 * and the callback at the end. Time passes through engine.frame() and engine.runFor(), and sizes
 * are worked out from the shape's scale and the view's distance per pixel, so they depend on the
 * camera height set by atLevel(). Other tests cover the per-level wave table, the animator handed
 * out for an unknown id, and a layer or manager that goes away during a wave.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/api/shape/DimScreen.h"
#include "app/api/shape/MapVectorManager.h"
#include "app/api/shape/Shapes.h"
#include "app/api/shape/animation/CircleWaveShapeAnimator.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"

namespace orvex::app::api::shape::animation {
namespace {

using namespace std::chrono_literals;

constexpr float kDisplayScale = 2.0f;

class ShapeAnimators : public testing::Test {
protected:
    ShapeAnimators() { atLevel(15); }

    // Puts the camera above the origin at three quarters of the level's tile height, then runs a
    // frame so that the view can measure the new distance per pixel. That frame also moves a
    // running wave forward.
    void atLevel(int level) {
        auto& scene = *view->getSceneManager();
        const double height =
            scene.getTerrain()->getTileSystem()->getTileInfoPerLevel(level)->height * 0.75;
        scene.getCamera()->setPosition({0.0, 0.0, height});
        scene.getCamera()->updateTransform();
        engine.frame();
    }

    // The ring's corners lie one unit from the origin, so the shape's scale is its radius in world
    // units; radius() relies on this.
    std::shared_ptr<IShape> circle(const std::string& id) {
        return layer->addPolygon(
            MapPolygonData{.id = id,
                           .polygons = {{.exteriorRing = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}}},
                           .style = vectors->getPolygonStyle("")},
            {});
    }

    /// The shape's radius on the screen, in screen units.
    double radius(const IShape& shape) const {
        return shape.getScale().x / view->getDistancePerPixel() / kDisplayScale;
    }

    // Members are built in this order, and each later one uses those above it. The constructor's
    // atLevel() call runs once all of them exist.
    test::TestEngine engine{{.screenScale = 2.0f * kDisplayScale}};
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<MapVectorManager> vectors = engine.addManager<MapVectorManager>(*view);
    std::shared_ptr<IVectorLayer> layer = vectors->addLayer({.id = "mine"});
};

TEST_F(ShapeAnimators, AWaveIsHalfGrownAndHalfFadedHalfWayAndKeepsItsSizeOnTheScreen) {
    const auto shape = circle("c");
    const auto wave = vectors->addCircleWaveAnimator(
        {.id = "wave",
         .interpolation = {.duration = 1000},
         .datas = {{.level = 0, .startAlpha = 1.0f, .endAlpha = 0.0f, .endRadius = 40.0f}}});
    wave->addShape(shape);
    int calls = 0;
    wave->start(std::make_shared<base::command::Task>([&] { ++calls; }));
    // No frame has run yet: start() itself shows the shape and applies the starting alpha.
    EXPECT_TRUE(shape->isShow());
    EXPECT_EQ(shape->getDiffuseColor().w, 1.0f);
    engine.frame(500ms);
    // 500 of 1000 ms is half way: 40 * 0.5 = 20 for the radius, and alpha has gone from 1 to 0.5.
    EXPECT_NEAR(radius(*shape), 20.0, 1e-3);
    EXPECT_NEAR(shape->getDiffuseColor().w, 0.5f, 1e-5f);
    atLevel(12);
    engine.frame();  // The view measures the new zoom after the animations of its frame.
    // The frame inside atLevel() and the one above add 32 ms together, so the wave is at 532 of
    // 1000 ms: 40 * 0.532 = 21.28, which equals 20 * (1 + 32 / 500).
    EXPECT_NEAR(radius(*shape), 20.0 * (1.0 + 32.0 / 500.0), 0.05) << "read anew at every frame";
    // 532 + 600 ms is past the duration of 1000, so the wave has ended, at its full radius and
    // with a single callback.
    engine.runFor(600ms);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(radius(*shape), 40.0, 1e-3);
    EXPECT_FALSE(wave->isStart());
}

TEST_F(ShapeAnimators, LevelsTakeTheHighestEntryBelowThemAndOddListsStayInTheTable) {
    const auto waves = [&](std::vector<PerLevelCircleWaveData> datas) {
        return CircleWaveShapeAnimator(engine.get(), view.get(), {.datas = std::move(datas)})
            .getWaves();
    };
    // The table is indexed by level: 0 to 4 have no entry below them and stay at zero, 5 to 11
    // take the first entry, and 12 upwards the second.
    const auto two = waves({{.level = 5, .endRadius = 1.0f}, {.level = 12, .endRadius = 2.0f}});
    ASSERT_EQ(two.size(), engine->getAppInfo().maxLevel + 1u);
    EXPECT_EQ(two[4].endRadius, 0.0f);
    EXPECT_EQ(two[5].endRadius, 1.0f);
    EXPECT_EQ(two[11].endRadius, 1.0f);
    EXPECT_EQ(two.back().endRadius, 2.0f);
    // An empty list, a descending one and one with levels out of range must each still give a
    // table of full size.
    for (const auto& odd : {std::vector<PerLevelCircleWaveData>{},
                            {{.level = 12, .endRadius = 2.0f}, {.level = 5, .endRadius = 1.0f}},
                            {{.level = -3, .endRadius = 1.0f}, {.level = 99, .endRadius = 2.0f}}}) {
        EXPECT_EQ(waves(odd).size(), two.size());
    }
    // In a descending list the later entry wins: level 20 takes 1.0 from the level 5 entry,
    // although level 12 is nearer.
    EXPECT_EQ(
        waves({{.level = 12, .endRadius = 2.0f}, {.level = 5, .endRadius = 1.0f}})[20].endRadius,
        1.0f);
    EXPECT_EQ(vectors->addCircleWaveAnimator({.id = "none"}), vectors->getAnimator("unknown"))
        << "no waves make no animator";
}

TEST_F(ShapeAnimators, TheStandInCallsBackAfterHalfASecondAndALayerMayGoMidway) {
    const auto stray = vectors->getAnimator("nowhere");
    stray->addShape(circle("a"));
    int calls = 0;
    stray->start(std::make_shared<base::command::Task>([&] { ++calls; }));
    EXPECT_TRUE(stray->isStart());
    // The callback is still due at 450 ms and has come by 550 ms, so code that waits for an
    // unknown animator to finish is not left hanging.
    engine.runFor(450ms);
    EXPECT_EQ(calls, 0);
    engine.runFor(100ms);
    EXPECT_EQ(calls, 1);

    const auto wave = vectors->addCircleWaveAnimator(
        {.id = "w", .datas = {{.endRadius = 10.0f}}, .hideAtStop = true});
    const auto shape = circle("b");
    wave->addShape(shape);
    wave->start({});
    engine.frame(100ms);
    // The layer goes 100 ms into the wave. The test's own pointer keeps the shape alive, so its
    // visibility can still be read afterwards.
    vectors->removeLayer("mine");
    engine.runFor(500ms);
    EXPECT_FALSE(wave->isStart());
    EXPECT_FALSE(shape->isShow());
}

TEST_F(ShapeAnimators, AWaveRunsOnADimScreenHighlightWithIdsOfItsOwn) {
    const auto dim = engine.addManager<MapDimScreenManager>(*view);
    const auto highlight = dim->getDimScreenLayer()->addPolygon(
        MapPolygonData{.id = "h",
                       .polygons = {{.exteriorRing = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}}},
                       .style = dim->getPolygonStyle("")},
        {});
    const auto wave = dim->addCircleWaveAnimator(
        {.id = "wave",
         .interpolation = {.duration = 1000},
         .datas = {{.startAlpha = 1.0f, .endAlpha = 0.0f, .endRadius = 40.0f}}});
    // Both managers can be asked for "wave", but each looks only among its own animators.
    EXPECT_NE(vectors->getAnimator("wave"), wave);
    wave->addShape(highlight);
    wave->start({});
    engine.frame(500ms);
    EXPECT_NEAR(radius(*highlight), 20.0, 1e-3);
    EXPECT_NEAR(highlight->getDiffuseColor().w, 0.5f, 1e-5f);
    // Released half way through, the manager ends the wave. From then on getAnimator() gives null,
    // unlike the usable animator that a live manager returns for an unknown id.
    dim->release();
    EXPECT_FALSE(wave->isStart());
    EXPECT_EQ(dim->getAnimator("wave"), nullptr);
}

}  // namespace
}  // namespace orvex::app::api::shape::animation
