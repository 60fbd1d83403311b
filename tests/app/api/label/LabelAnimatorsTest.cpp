/*
 * Plays animators over point labels on a bare map and steps time by chosen frame lengths, so the
 * expected progress at a check can be worked out by hand. A test adds labels to an animator,
 * starts it, draws frames and reads the label's position, scale, alpha or orientation. A
 * completion callback runs in a frame after the one that ends the animation, so tests draw another
 * frame before they expect it to be counted. The fixture also watches for leftovers: a map that
 * keeps drawing, or Update listeners that stay registered.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <numbers>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/api/label/ILabelGroup.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/label/animation/IPointLabelAnimator.h"
#include "app/api/map/MapLabelManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"

namespace orvex::app::api::label::animation {
namespace {

using namespace std::chrono_literals;
using test::TestEngine;

constexpr float kDisplayScale = 2.0f;

/// A bare map seen from above at level 15, on a screen of display scale 2, with one label layer.
class LabelAnimators : public ::testing::Test {
protected:
    // The camera's transform is updated after the move and a frame is drawn, so that the
    // projections used by lift() see the new height.
    LabelAnimators() {
        auto& scene = *view->getSceneManager();
        const double height =
            scene.getTerrain()->getTileSystem()->getTileInfoPerLevel(15)->height * 0.75;
        scene.getCamera()->setPosition({0.0, 0.0, height});
        scene.getCamera()->updateTransform();
        engine.frame();
    }

    // The label is returned hidden and without a style. The animators work on its own values, so
    // most tests need no finished build.
    std::shared_ptr<IPointLabel> label(const std::string& id, double x = 0.0) {
        PointLabelData data;
        data.id = id;
        data.position = {x, 0.0, 0.0};
        return group->addLabel(data, {});
    }

    /// Viewport pixels that the label stands above `rest` on the screen.
    double lift(const std::shared_ptr<IPointLabel>& moved, const math::Vector3d& rest) const {
        // Screen y grows downward, so the moved label's y is subtracted from that of the resting
        // place to make higher positive.
        return view->project2d(rest).y - view->project2d(moved->getPosition()).y;
    }

    // The task keeps a reference, so the counter must live until the task has run or been dropped.
    api::animation::IAnimator::Completion counting(int& calls) {
        return std::make_shared<base::command::Task>([&calls] { ++calls; });
    }

    std::size_t updateListeners() {
        const auto listeners =
            engine->getEventListeners(base::event::ToEventType(AppEngineEventType::Update));
        std::size_t armed = 0;
        for (const auto& listener : *listeners) {
            // && binds tighter than ?:, so a null entry counts as 0, just like a retired listener,
            // and makes the comparison below fail.
            armed += listener && listener->isArmed() ? 1 : 0;
        }
        EXPECT_EQ(armed, listeners->size()) << "a retired listener is still in the list";
        return listeners->size();
    }

    /// Whether the map stops drawing within a second.
    bool comesToRest() {
        for (int frames = 0; frames < 60; ++frames) {
            if (!engine.frame()) {
                return true;
            }
        }
        return false;
    }

    // Declared first because the view, the manager and the layer are made from it in this order.
    // Members are destroyed in reverse, so the engine goes last.
    TestEngine engine{{.screenScale = 2.0f * kDisplayScale}};
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<MapLabelManager> labels = engine.addManager<MapLabelManager>(*view);
    std::shared_ptr<ILabelGroup> group = labels->addGroup({.id = "pois"});
};

TEST_F(LabelAnimators, ADefaultDropFallsFromFiveHundredUnitsAndCallsBackOnceAFrameLater) {
    ASSERT_EQ(engine->getAppInfo().deviceInfo.display.displayScale, kDisplayScale);
    // The map must be at rest and the listeners counted before the start, or the comparisons at
    // the end would prove nothing.
    ASSERT_TRUE(comesToRest());
    const std::size_t listeners = updateListeners();
    const auto poi = label("p");
    const math::Vector3d rest = poi->getPosition();
    const auto drop = labels->addDropAnimator({.id = "drop"});
    drop->addPointLabel(poi);
    int calls = 0;
    drop->start(counting(calls));
    EXPECT_TRUE(drop->isStart());
    EXPECT_NEAR(lift(poi, rest), 500.0 * kDisplayScale, 0.5) << "progress 0 applies at the start";
    EXPECT_EQ(updateListeners(), listeners + 1);

    // The default drop lasts 500 ms and is linear: after 250 ms half of the 500 units are left,
    // which is 500 pixels at display scale 2.
    engine.frame(250ms);
    EXPECT_NEAR(lift(poi, rest), 250.0 * kDisplayScale, 0.5);
    engine.frame(250ms);
    EXPECT_NEAR(lift(poi, rest), 0.0, 1e-6);
    EXPECT_TRUE(drop->getComplete());
    EXPECT_FALSE(drop->isStart());
    EXPECT_EQ(calls, 0) << "the callback is a command of a later frame";
    engine.frame();
    EXPECT_EQ(calls, 1);

    EXPECT_TRUE(comesToRest()) << "a finished animation keeps the map drawing";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(updateListeners(), listeners) << "a finished animator leaves its listener behind";
}

TEST_F(LabelAnimators, ADropPlaysItsCountAndAStopLandsTheLabelsAndCallsBackToo) {
    const auto poi = label("p");
    const math::Vector3d rest = poi->getPosition();
    // Three cycles of 200 ms each. Every cycle is at half height, 15 units or 30 pixels, after 100
    // ms, and the animator stops with the third landing at 600 ms.
    const auto drop =
        labels->addDropAnimator({.id = "three",
                                 .pixelHeight = 30.0f,
                                 .interpolation = {.duration = 200, .repeatCount = 3}});
    drop->addPointLabel(poi);
    int calls = 0;
    drop->start(counting(calls));
    EXPECT_NEAR(lift(poi, rest), 30.0 * kDisplayScale, 0.5);
    for (int cycle = 0; cycle < 3; ++cycle) {
        engine.frame(100ms);
        EXPECT_NEAR(lift(poi, rest), 15.0 * kDisplayScale, 0.5) << cycle;
        engine.frame(100ms);
        EXPECT_EQ(drop->isStart(), cycle < 2) << cycle;
    }
    engine.frame();
    engine.frame();
    EXPECT_EQ(calls, 1);

    drop->addPointLabel(poi);
    drop->start(counting(calls));
    // 300 ms is the middle of the second cycle, so the label is in the air when it is stopped and
    // has to jump to its resting place.
    engine.frame(300ms);
    ASSERT_TRUE(drop->isStart());
    drop->stop();
    EXPECT_EQ(poi->getPosition(), rest) << "stopped early, a label jumps to its place";
    EXPECT_FALSE(drop->getComplete());
    drop->stop();
    engine.frame();
    EXPECT_EQ(calls, 2) << "a stop from outside calls back too, once";

    // With no labels left there is nothing to play: the animator does not start and the callback
    // is dropped, so the count stays at 2.
    drop->start(counting(calls));
    EXPECT_FALSE(drop->isStart()) << "a stop forgets the labels";
    engine.frame();
    EXPECT_EQ(calls, 2);
}

TEST_F(LabelAnimators, ASecondStartChangesNothingAndTheStandInNeverStarts) {
    const auto drop = labels->addDropAnimator({.id = "drop"});
    // Ids are shared by all kinds of animator, so asking for an alpha animator under the id "drop"
    // returns the drop.
    AlphaAnimationDatas same{.id = "drop"};
    EXPECT_EQ(labels->addAlphaAnimator(same), drop)
        << "an id in use keeps its animator, whatever the kind";
    drop->addPointLabel(label("p"));
    int first = 0;
    int second = 0;
    drop->start(counting(first));
    // A start while the animator runs is ignored together with its callback, so only the first
    // counter moves.
    drop->start(counting(second));
    drop->addPointLabel(label("q"));
    engine.runFor(600ms);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    const auto stray = labels->getAnimator("nowhere");
    ASSERT_NE(stray, nullptr);
    stray->addPointLabel(label("r"));
    stray->start(counting(first));
    EXPECT_FALSE(stray->isStart());
    labels->removeAnimator("nowhere");
    labels->removeAnimator("drop");
    EXPECT_NE(labels->getAnimator("drop"), drop);
}

TEST_F(LabelAnimators, KeyFramesPlayOnceInOrderEachFromWhereTheLastEnded) {
    const auto poi = label("p");
    const math::Vector3d rest = poi->getPosition();
    TransformAnimationDatas moves{.id = "moves", .resetToInitialState = false};
    // Translations add up while a rotation is a target: the two frames lift the label 50 + 50
    // units, but the angle ends at 1, not 2. A negative y moves the label up the screen.
    moves.keyFrames = {{.translation = {0.0f, -50.0f}, .rotation = 1.0f, .duration = 100},
                       {.translation = {0.0f, -50.0f}, .rotation = 1.0f, .duration = 300}};
    const auto animator = labels->addTransformAnimator(moves);
    animator->addPointLabel(poi);
    int calls = 0;
    animator->start(counting(calls));
    engine.frame(50ms);
    EXPECT_NEAR(lift(poi, rest), 25.0 * kDisplayScale, 0.5);
    EXPECT_NEAR(poi->getOrientation(), 0.5f, 1e-4f);
    engine.frame(50ms);
    EXPECT_NEAR(lift(poi, rest), 50.0 * kDisplayScale, 0.5);
    // 150 ms is half of the second frame's 300 ms, so the lift is 50 + 25 = 75 units.
    engine.frame(150ms);
    EXPECT_NEAR(lift(poi, rest), 75.0 * kDisplayScale, 0.5) << "the second frame has its own clock";
    engine.frame(150ms);
    EXPECT_NEAR(lift(poi, rest), 100.0 * kDisplayScale, 0.5);
    EXPECT_NEAR(poi->getOrientation(), 1.0f, 1e-4f);
    EXPECT_TRUE(animator->getComplete()) << "key frames play once";

    ScaleAlphaAnimationDatas fades{.id = "fades", .resetToInitialState = false};
    // No duration is given, and the default is 100 ms per key frame. Halfway through the second,
    // alpha is between 0.5 and 1 at 0.75, and the y scale between 3 and 1 at 2.
    fades.keyFrames = {{.scale = {2.0f, 3.0f}, .alpha = 0.5f},
                       {.scale = {1.0f, 1.0f}, .alpha = 1.0f}};
    const auto fader = labels->addScaleAlphaAnimator(fades);
    fader->addPointLabel(poi);
    fader->start({});
    engine.frame(100ms);
    EXPECT_EQ(poi->getAlpha(), 0.5f);
    EXPECT_EQ(poi->getScale(), math::Vector2f(2.0f, 3.0f));
    engine.frame(50ms);
    EXPECT_NEAR(poi->getAlpha(), 0.75f, 1e-5f)
        << "the second key frame starts where the first ended";
    EXPECT_NEAR(poi->getScale().y, 2.0f, 1e-5f);
    engine.frame(50ms);
    EXPECT_EQ(poi->getAlpha(), 1.0f);
}

TEST_F(LabelAnimators, EachKindChangesOnlyItsOwnValuesAndTurnsTheShorterWay) {
    const auto poi = label("p");
    poi->setOrientation(0.1f);
    ScaleAnimationDatas scales{.id = "scale"};
    scales.keyFrames = {{.scale = {3.0f, 3.0f}}};
    AlphaAnimationDatas alphas{.id = "alpha"};
    alphas.keyFrames = {{.alpha = 0.0f}};
    TransformAnimationDatas turns{.id = "turn"};
    // From 0.1 to 2 pi - 0.1 the shorter way is back through zero, a turn of only -0.2, so halfway
    // the angle is 0. The long way would pass pi there.
    turns.keyFrames = {{.rotation = 2.0f * std::numbers::pi_v<float> - 0.1f, .duration = 100}};

    const auto scale = labels->addScaleAnimator(scales);
    scale->addPointLabel(poi);
    scale->start({});
    engine.frame(50ms);
    EXPECT_EQ(poi->getScale(), math::Vector2f(2.0f, 2.0f));
    EXPECT_EQ(poi->getAlpha(), 1.0f);

    const auto alpha = labels->addAlphaAnimator(alphas);
    alpha->addPointLabel(poi);
    alpha->start({});
    // This frame brings the scale animation to its 100 ms and so to its reset, while the alpha
    // animation is halfway from 1 to 0.
    engine.frame(50ms);
    EXPECT_EQ(poi->getAlpha(), 0.5f);
    EXPECT_EQ(poi->getScale(), math::Vector2f(1.0f, 1.0f)) << "reset at the stop by default";

    const auto turn = labels->addTransformAnimator(turns);
    turn->addPointLabel(poi);
    turn->start({});
    engine.frame(50ms);
    // The remainder folds full turns away, so an angle near 0 and one near 2 pi both pass.
    EXPECT_NEAR(std::remainder(poi->getOrientation(), 2.0f * std::numbers::pi_v<float>), 0.0f,
                1e-4f);
}

TEST_F(LabelAnimators, TheStopOptionsApplyAfterTheReset) {
    const auto kept = label("kept");
    const auto gone = label("gone", 50.0);
    kept->show();
    engine.finishProcessing();
    AlphaAnimationDatas hide{.id = "hide", .hideAtStop = true, .resetToInitialState = true};
    hide.keyFrames = {{.alpha = 0.2f}};
    const auto hider = labels->addAlphaAnimator(hide);
    hider->addPointLabel(kept);
    hider->start({});
    // Half of the default 100 ms takes alpha from 1 halfway to 0.2, which is 0.6.
    engine.frame(50ms);
    EXPECT_NEAR(kept->getAlpha(), 0.6f, 1e-5f);
    // Both options take effect within the stop: alpha is back at 1 and the label is hidden, so
    // showing it again later does not bring back a faded label.
    hider->stop();
    EXPECT_EQ(kept->getAlpha(), 1.0f);
    EXPECT_FALSE(kept->isShow());

    const auto remover = labels->addDropAnimator({.id = "remove", .removeAtStop = true});
    remover->addPointLabel(gone);
    remover->start({});
    EXPECT_TRUE(gone->isShow()) << "a start shows its labels";
    engine.runFor(600ms);
    EXPECT_TRUE(group->getLabel("gone")->isPlaceholder());
    EXPECT_FALSE(group->getLabel("kept")->isPlaceholder());
}

TEST_F(LabelAnimators, ALayerOrAViewRemovedMidwayLeavesNothingBehind) {
    const auto poi = label("p");
    const auto drop = labels->addDropAnimator({.id = "drop", .removeAtStop = true});
    drop->addPointLabel(poi);
    int calls = 0;
    drop->start(counting(calls));
    engine.frame(100ms);
    // The animator still holds the label, and removeAtStop will ask for its removal at the end,
    // when its layer is long gone. The run goes on and still calls back once.
    labels->removeGroup("pois");
    engine.frame(100ms);
    EXPECT_TRUE(poi->isPlaceholder());
    engine.runFor(400ms);
    EXPECT_EQ(calls, 1);

    const auto other = labels->addGroup({.id = "other"});
    // Built by hand because label() adds to the layer that was just removed.
    PointLabelData data;
    data.id = "q";
    const auto second = labels->addDropAnimator({.id = "second"});
    second->addPointLabel(other->addLabel(data, {}));
    second->start(counting(calls));
    engine.frame(100ms);
    // Removing the view releases the manager and stops its animators, and the pending callback
    // still arrives in a later frame.
    engine->removeRenderView("map");
    EXPECT_FALSE(second->isStart()) << "released with its view";
    engine.runFor(100ms);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(labels->getAnimator("second"), nullptr);
}

}  // namespace
}  // namespace orvex::app::api::label::animation
