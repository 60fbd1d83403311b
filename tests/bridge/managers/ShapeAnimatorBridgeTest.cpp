#include <gmock/gmock.h>

#include <chrono>

#include "app/api/shape/DimScreen.h"
#include "app/api/shape/MapVectorManager.h"
#include "app/api/shape/Shapes.h"
#include "app/api/shape/animation/CircleWaveShapeAnimator.h"
#include "bridge/MapAppModule.h"
#include "bridge/managers/MapDimScreenManager.h"
#include "bridge/managers/MapVectorShapeManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"

namespace orvex::test {
namespace {

using namespace std::chrono_literals;
using app::api::shape::IShape;
using app::api::shape::MapPolygonData;
using Waves = std::vector<maps::WaveAnimationData>;

/// A wave from nothing to a radius of 40 while it fades out, at every level.
const Waves kRipple{{1.0f, 0.0f, 0.0f, 40.0f, 0}};

/// Circles of radius 1 in a layer and on the dim screen of a map at level 15, reached through the
/// two bridge managers. The screen has scale 2, so display scale 1.
class BridgedShapeAnimators : public testing::Test {
protected:
    BridgedShapeAnimators() {
        module->onControllerInitialized();
        vectors->addLayer({.id = "mine"});
        auto& scene = *view->getSceneManager();
        const double height =
            scene.getTerrain()->getTileSystem()->getTileInfoPerLevel(15)->height * 0.75;
        scene.getCamera()->setPosition({0.0, 0.0, height});
        scene.getCamera()->updateTransform();
        engine.frame();
    }

    static MapPolygonData circle(const std::string& id,
                                 std::shared_ptr<app::api::shape::style::IPolygonStyle> style) {
        return {.id = id,
                .polygons = {{.exteriorRing = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}}},
                .style = std::move(style)};
    }

    std::shared_ptr<IShape> layerCircle(const std::string& id) {
        return vectors->getLayer("mine")->addPolygon(circle(id, vectors->getPolygonStyle("")), {});
    }

    std::shared_ptr<IShape> highlight(const std::string& id) {
        return dim->getDimScreenLayer()->addPolygon(circle(id, dim->getPolygonStyle("")), {});
    }

    /// On the screen.
    double radius(const IShape& shape) const {
        return shape.getScale().x / view->getDistancePerPixel();
    }

    TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<app::api::MapVectorManager> vectors =
        engine.addManager<app::api::MapVectorManager>(*view);
    std::shared_ptr<app::api::MapDimScreenManager> dim =
        engine.addManager<app::api::MapDimScreenManager>(*view);
    std::shared_ptr<bridge::MapAppModule> module =
        std::make_shared<bridge::MapAppModule>(engine.shared());
    bridge::MapVectorShapeManager shapes{module};
    bridge::MapDimScreenManager dimScreen{module};
};

TEST_F(BridgedShapeAnimators, AWaveIsHalfGrownAndHalfFadedHalfWayAndCallsBackOnceAfterItsPlays) {
    const auto shape = layerCircle("c");
    shapes.createShapeAnimator("wave", {.duration = 1000}, 2, kRipple, true, "map", {});
    // Both forms of polygon name one set; a polygon's id through a polyline call finds a stand-in.
    shapes.addPolygonShapes({{"mine", "c"}}, "wave", "map");
    shapes.addMapPolygonShapes({{"mine", "c"}}, "wave", "map");
    shapes.addPolylineShapes({{"mine", "c"}}, "wave", "map");
    int calls = 0;
    shapes.startAnimator("wave", "map", [&] { ++calls; });
    EXPECT_FALSE(shapes.getIsStartAnimator("wave", "map")) << "the start is a later frame's";
    engine.frame(0ms);
    EXPECT_TRUE(shapes.getIsStartAnimator("wave", "map"));
    EXPECT_TRUE(shape->isShow());

    engine.frame(500ms);
    EXPECT_NEAR(radius(*shape), 20.0, 1e-3);
    EXPECT_NEAR(shape->getDiffuseColor().w, 0.5f, 1e-5f);
    shapes.clearAllShapesInAnimator("wave", "map");
    shapes.setHideAtStop(false, "wave", "map");
    engine.runFor(1400ms);
    EXPECT_TRUE(shapes.getIsStartAnimator("wave", "map")) << "two plays";
    EXPECT_EQ(calls, 0);
    engine.runFor(150ms);
    EXPECT_FALSE(shapes.getIsStartAnimator("wave", "map"));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(shape->isShow()) << "hiding was turned off while it ran";
    EXPECT_NEAR(radius(*shape), 40.0, 1e-3) << "clearing while it ran changed nothing";

    // A run empties the animator: a second start has nothing to play.
    shapes.startAnimator("wave", "map", [&] { ++calls; });
    engine.runFor(100ms);
    EXPECT_FALSE(shapes.getIsStartAnimator("wave", "map"));
    shapes.createShapeAnimator("wave", {.duration = 50}, 1, {{0.5f, 0.5f, 9.0f, 9.0f, 0}}, false,
                               "map", {});
    shapes.addPolygonShapes({{"mine", "c"}}, "wave", "map");
    shapes.startAnimator("wave", "map", {});
    engine.frame(0ms);
    shapes.stopAnimator("wave", "map");
    engine.runFor(100ms);
    EXPECT_NEAR(shape->getDiffuseColor().w, 1.0f, 0.01f) << "an id in use keeps its animator";
    EXPECT_EQ(calls, 1);
}

TEST_F(BridgedShapeAnimators, WavesCrossInTheirOrderAndNoneMakeNoAnimator) {
    using app::api::shape::animation::CircleWaveShapeAnimator;
    shapes.createShapeAnimator("odd", {}, 1, {{1, 0, 0, 2, 12}, {1, 0, 0, 1, 5}}, false, "map", {});
    shapes.createShapeAnimator("none", {}, 1, {}, false, "map", {});
    dimScreen.createShapeAnimator("none", {}, 1, {}, false, "map", {});
    engine.frame();
    const auto odd =
        std::dynamic_pointer_cast<CircleWaveShapeAnimator>(vectors->getAnimator("odd"));
    ASSERT_NE(odd, nullptr);
    // Sorted, level 20 would take the wave of level 12.
    EXPECT_EQ(odd->getWaves()[4].endRadius, 0.0f);
    EXPECT_EQ(odd->getWaves()[20].endRadius, 1.0f) << "the later entry holds from its level up";
    EXPECT_EQ(vectors->getAnimator("none"), vectors->getAnimator("unknown"));
    EXPECT_EQ(dim->getAnimator("none"), dim->getAnimator("unknown"));
}

TEST_F(BridgedShapeAnimators, TheStandInPlaysHalfASecondOnShapesThatAreNotThere) {
    shapes.addPolygonShapes({{"nowhere", "c"}, {"mine", "stray"}}, "unknown", "map");
    int calls = 0;
    shapes.startAnimator("unknown", "map", [&] { ++calls; });
    engine.frame(0ms);
    EXPECT_TRUE(shapes.getIsStartAnimator("unknown", "map"));
    engine.runFor(450ms);
    EXPECT_EQ(calls, 0);
    engine.runFor(100ms);
    EXPECT_EQ(calls, 1);
}

TEST_F(BridgedShapeAnimators, TheDimScreenHasAnimatorsOfItsOwnAndFindsHighlightsByIdAlone) {
    const auto lit = highlight("h");
    const auto shape = layerCircle("h");
    dimScreen.createShapeAnimator("wave", {.duration = 1000}, 1, kRipple, false, "map", {});
    dimScreen.addPolygonShapes({"h"}, "wave", "map");
    int calls = 0;
    dimScreen.startAnimator("wave", "map", [&] { ++calls; });
    shapes.startAnimator("wave", "map", [&] { calls += 10; });
    engine.frame(0ms);
    EXPECT_TRUE(dimScreen.getIsStartAnimator("wave", "map"));
    EXPECT_FALSE(shapes.getIsStartAnimator("wave", "map")) << "the layers' stand-in has no shapes";
    engine.frame(500ms);
    EXPECT_NEAR(radius(*lit), 20.0, 1e-3);
    EXPECT_NEAR(lit->getDiffuseColor().w, 0.5f, 1e-5f);
    EXPECT_EQ(shape->getScale().x, 1.0);

    dimScreen.removeShapeAnimator("wave", "map");
    engine.runFor(50ms);
    EXPECT_EQ(calls, 1) << "removal stops a running animator, which calls back";
    EXPECT_EQ(dim->getAnimator("wave"), dim->getAnimator("unknown"));
}

TEST_F(BridgedShapeAnimators, ClearingStopsEveryAnimatorAndAViewThatIsNotThereHearsNothing) {
    layerCircle("c");
    int calls = 0;
    for (const char* id : {"a", "b"}) {
        shapes.createShapeAnimator(id, {.duration = 1000}, 1, kRipple, false, "map", {});
        shapes.addPolygonShapes({{"mine", "c"}}, id, "map");
        shapes.startAnimator(id, "map", [&] { ++calls; });
    }
    engine.frame(0ms);
    shapes.clearAllShapeAnimators("map");
    engine.runFor(50ms);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(vectors->getAnimator("a"), vectors->getAnimator("unknown"));

    shapes.createShapeAnimator("w", {}, 1, kRipple, false, "elsewhere", {});
    shapes.addPolygonShapes({{"mine", "c"}}, "w", "elsewhere");
    shapes.startAnimator("w", "elsewhere", [&] { ++calls; });
    dimScreen.startAnimator("w", "elsewhere", [&] { ++calls; });
    engine.runFor(600ms);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(shapes.getIsStartAnimator("w", "elsewhere"));
    EXPECT_FALSE(dimScreen.getIsStartAnimator("w", "elsewhere"));
}

}  // namespace
}  // namespace orvex::test
