/*
 * Plays drop animations of info windows on a bare map by stepping engine frames and measures how
 * far each window stands above its resting place on the screen. An animator comes from the GUI
 * manager under an id, gets its windows before `start`, and forgets them when it ends or is
 * stopped. A stop puts the windows back where they rested, and the completion runs as a command in
 * a later frame, so the tests step once more before they count calls.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/api/TouchInteractionManager.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/InfoWindow.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/gui/animation/IInfoWindowAnimator.h"
#include "app/api/gui/animation/InfoWindowAnimationData.h"
#include "app/api/gui/builder/GuiComponentData.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "support/base/FailingAllocation.h"
#include "support/engine/TestEngine.h"
#include "support/engine_api/GuiStage.h"
#include "view/IRenderView.h"

namespace orvex::app::api::gui::animation {
namespace {

using namespace std::chrono_literals;
using test::TestEngine;

constexpr float kDisplayScale = 2.0f;

/// A bare map seen from above at level 15, on a screen of display scale 2, with its GUI manager.
class InfoWindowAnimators : public ::testing::Test {
protected:
    // The camera's transform is updated right after the move, so the managers and the first frame
    // work with the new height. The GUI manager is added after the touch manager, and the closing
    // frame lets all of it settle before a test begins.
    InfoWindowAnimators() {
        auto& scene = *view->getSceneManager();
        const double height =
            scene.getTerrain()->getTileSystem()->getTileInfoPerLevel(15)->height * 0.75;
        scene.getCamera()->setPosition({0.0, 0.0, height});
        scene.getCamera()->updateTransform();
        engine.addManager<TouchInteractionManager>(*view);
        gui = engine.addManager<MapGuiManager>(*view);
        engine.frame();
    }

    // Adds a red window at ground level, `x` world units from the origin. It is not shown, so a
    // test can see whether an animator does that.
    std::shared_ptr<IInfoWindow> window(const std::string& id, double x = 0.0) {
        auto body = std::make_shared<builder::BitmapData>();
        body->id = "body";
        body->image = test::GuiStage::solid(10, 10, 0xFF0000FFu);
        return gui->getInfoWindowLayer()->addInfoWindow(
            {.id = id, .body = body, .position = {x, 0.0, 0.0}});
    }

    /// Viewport pixels that the window stands above `rest` on the screen.
    double lift(const IInfoWindow& moved, const math::Vector3d& rest) const {
        // Screen y grows downwards, so rest minus moved is positive while the window is above its
        // place. The result is in pixels, which is why expected heights are multiplied by
        // `kDisplayScale`.
        return view->project2d(rest).y - view->project2d(moved.getPosition()).y;
    }

    api::animation::IAnimator::Completion counting(int& calls) {
        // Holds `calls` by reference and runs in a later frame, so the counter must outlive the
        // frames stepped after a start or stop.
        return std::make_shared<base::command::Task>([&calls] { ++calls; });
    }

    std::size_t updateListeners() {
        // Counts the engine's update listeners, to show whether an animator adds one and takes it
        // away again.
        return engine->getEventListeners(base::event::ToEventType(AppEngineEventType::Update))
            ->size();
    }

    /// Whether the map stops drawing within a second.
    bool comesToRest() {
        for (int frames = 0; frames < 60; ++frames) {
            // `frame` returns false once there is nothing left to draw.
            if (!engine.frame()) {
                return true;
            }
        }
        return false;
    }

    // Declared first because `view` is created from it; a screen scale of 4 gives the display
    // scale of 2 that a test asserts.
    TestEngine engine{{.screenScale = 2.0f * kDisplayScale}};
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<MapGuiManager> gui;
};

TEST_F(InfoWindowAnimators,
       ADefaultDropShowsTheWindowsFallsFiveHundredUnitsAndCallsBackAFrameLater) {
    ASSERT_EQ(engine->getAppInfo().deviceInfo.display.displayScale, kDisplayScale);
    // Waits for the map to be still, so that the listener count taken next has no passing
    // listeners in it.
    ASSERT_TRUE(comesToRest());
    const std::size_t listeners = updateListeners();
    const auto a = window("a");
    const auto b = window("b", 300.0);
    const math::Vector3d restA = a->getPosition();
    const math::Vector3d restB = b->getPosition();
    const auto drop = gui->addInfoWindowDropAnimator({.id = "drop"});
    drop->addInfoWindow(a);
    drop->addInfoWindow(b);
    int calls = 0;
    drop->start(counting(calls));
    EXPECT_TRUE(drop->isStart());
    EXPECT_TRUE(a->isShow() && b->isShow()) << "a start shows the windows";
    EXPECT_NEAR(lift(*a, restA), 500.0 * kDisplayScale, 0.5) << "progress 0 applies at once";
    EXPECT_NEAR(lift(*b, restB), 500.0 * kDisplayScale, 0.5);
    // One listener serves the whole animator, although it moves two windows.
    EXPECT_EQ(updateListeners(), listeners + 1);

    engine.frame(250ms);
    // 250 of 500 ms is half the fall: 250 units, or 500 pixels at display scale 2.
    EXPECT_NEAR(lift(*a, restA), 250.0 * kDisplayScale, 0.5);
    engine.frame(250ms);
    EXPECT_NEAR(lift(*a, restA), 0.0, 1e-6);
    EXPECT_TRUE(drop->getComplete());
    EXPECT_FALSE(drop->isStart());
    EXPECT_EQ(calls, 0) << "the callback is a command of a later frame";
    engine.frame();
    EXPECT_EQ(calls, 1);

    // The finished run dropped its windows, so this start has none to move: it does not play, adds
    // no listener and never calls back.
    drop->start(counting(calls));
    EXPECT_FALSE(drop->isStart()) << "a stop forgets the windows";
    EXPECT_TRUE(comesToRest());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(updateListeners(), listeners) << "a finished animator leaves its listener behind";
}

// A window whose addition ran short after it was listed was kept without its resting place, so
// that the window added after it came to rest at that one's place, and the last read past the
// records' end. (This program's operator new lets an allocation fail.)
TEST_F(InfoWindowAnimators,
       AWindowThatMemoryWasTooShortToAddIsNotInItAndTheNextRestsAtItsOwnPlace) {
    const auto a = window("a");
    const auto b = window("b", 300.0);
    const math::Vector3d restA = a->getPosition();
    const math::Vector3d restB = b->getPosition();
    // Each round lets one more allocation succeed, so the shortage hits every allocation of
    // `addInfoWindow` in turn. The loop ends with the first round in which none failed.
    for (long allowed = 0, count = 0;; ++allowed) {
        // A new id per round, because a known id would return the animator of an earlier round.
        const auto drop = gui->addInfoWindowDropAnimator({.id = "drop" + std::to_string(count++)});
        bool failed = false;
        {
            const test::FailingAllocation failing(allowed);
            try {
                drop->addInfoWindow(a);
            } catch (const std::bad_alloc&) {
                // The command that adds it says so, and the window is not in the animator.
            }
            // Read inside the block, while the failing allocations are still in force.
            failed = test::FailingAllocation::hasFailed();
        }
        drop->addInfoWindow(b);
        drop->start({});
        engine.frame(100ms);
        // The stop returns each window to its recorded place, so a mix-up of the records would
        // leave `b` at the place of `a`, 300 units away.
        drop->stop();
        EXPECT_EQ(a->getPosition(), restA) << "allocation " << allowed;
        EXPECT_EQ(b->getPosition(), restB) << "allocation " << allowed;
        if (!failed) {
            // At least one round must have failed, or the loop would have tested nothing.
            EXPECT_GT(allowed, 0);
            break;
        }
    }
}

TEST_F(InfoWindowAnimators, TwoPlaysFallTwiceAndAStopPutsTheWindowsBackAndHidesThem) {
    const auto w = window("w");
    const math::Vector3d rest = w->getPosition();
    // Each play takes the full 800 ms, so halfway through it the window is 15 of 30 units up,
    // which is 30 pixels.
    const auto twice =
        gui->addInfoWindowDropAnimator({.id = "twice",
                                        .pixelHeight = 30.0f,
                                        .interpolation = {.duration = 800, .repeatCount = 2}});
    twice->addInfoWindow(w);
    int calls = 0;
    twice->start(counting(calls));
    engine.frame(400ms);
    EXPECT_NEAR(lift(*w, rest), 15.0 * kDisplayScale, 0.5);
    engine.frame(400ms);
    // The end of a play shows the landed position, not the top of the next fall.
    EXPECT_NEAR(lift(*w, rest), 0.0, 1e-6) << "the first fall lands";
    EXPECT_TRUE(twice->isStart());
    engine.frame(400ms);
    EXPECT_NEAR(lift(*w, rest), 15.0 * kDisplayScale, 0.5) << "and the second falls from the top";
    engine.frame(400ms);
    EXPECT_FALSE(twice->isStart());
    engine.runFor(1s);
    // Two plays belong to one start, so there is one callback.
    EXPECT_EQ(calls, 1);

    const auto hiding = gui->addInfoWindowDropAnimator(
        {.id = "hiding", .interpolation = {.duration = 1000}, .hideAtStop = true});
    hiding->addInfoWindow(w);
    hiding->start(counting(calls));
    engine.frame(500ms);
    // Halfway down the default 500 units the lift is about 500 pixels, far enough to show that the
    // stop below moves the window.
    EXPECT_GT(lift(*w, rest), 100.0);
    hiding->stop();
    EXPECT_EQ(w->getPosition(), rest);
    EXPECT_FALSE(w->isShow());
    // A stop is not a completion, yet the callback still runs in the next frame, on the counter
    // that already stood at 1.
    EXPECT_FALSE(hiding->getComplete());
    engine.frame();
    EXPECT_EQ(calls, 2);

    // A glide after a drop moves the window, and so does one after a drop's stop.
    const math::Vector3d target = rest + math::Vector3d(200.0, 0.0, 0.0);
    // `hideAtStop` has hidden the window, so it is shown again before it glides.
    w->show();
    w->moveAt(target, 100);
    engine.runFor(200ms);
    EXPECT_EQ(w->getPosition(), target);
}

TEST_F(InfoWindowAnimators, TheManagerKeepsThemByIdAndAnswersOthersWithOneStandInThatNeverStarts) {
    const auto first = gui->addInfoWindowDropAnimator({.id = "d", .pixelHeight = 10.0f});
    // The first animator is returned unchanged and keeps its height of 10, which the lift measured
    // further down confirms.
    EXPECT_EQ(gui->addInfoWindowDropAnimator({.id = "d", .pixelHeight = 90.0f}), first);
    EXPECT_EQ(gui->getInfoWindowAnimator("d"), first);
    const auto standIn = gui->getInfoWindowAnimator("unknown");
    ASSERT_NE(standIn, nullptr);
    EXPECT_NE(standIn, first);
    EXPECT_EQ(gui->getInfoWindowAnimator("other"), standIn);

    int calls = 0;
    const auto w = window("w");
    const math::Vector3d rest = w->getPosition();
    standIn->addInfoWindow(w);
    standIn->start(counting(calls));
    EXPECT_FALSE(standIn->isStart());
    first->start(counting(calls));
    EXPECT_FALSE(first->isStart()) << "no windows";

    first->addInfoWindow(w);
    first->start(counting(calls));
    // Starting again, adding a window and clearing the windows are all ignored while it plays. The
    // lift shows it: 100 of 500 ms leaves 10 * 0.8 = 8 units, and a restart or a clear would give
    // another height.
    first->start(counting(calls));
    first->addInfoWindow(window("late"));
    first->clearInfoWindows();
    engine.frame(100ms);
    EXPECT_NEAR(lift(*w, rest), 8.0 * kDisplayScale, 0.5) << "one window, still falling";
    gui->removeInfoWindowAnimator("d");
    EXPECT_EQ(w->getPosition(), rest);
    EXPECT_EQ(gui->getInfoWindowAnimator("d"), standIn);
    engine.runFor(100ms);
    EXPECT_EQ(calls, 1) << "removal stops it, and it calls back once";

    const auto gone = window("gone");
    const auto kept = window("kept", 300.0);
    const math::Vector3d keptRest = kept->getPosition();
    const auto two = gui->addInfoWindowDropAnimator({.id = "two"});
    two->addInfoWindow(gone);
    two->addInfoWindow(kept);
    two->start(counting(calls));
    // Removed in mid-fall: the animator still holds the window, but has to skip it and keep moving
    // the other one.
    gui->getInfoWindowLayer()->removeInfoWindow("gone");
    EXPECT_TRUE(gone->isPlaceholder());
    // Read after the removal, so the check below only asks that neither the frame nor the stop
    // moves it any more.
    const math::Vector3d left = gone->getPosition();
    engine.frame(250ms);
    EXPECT_NEAR(lift(*kept, keptRest), 250.0 * kDisplayScale, 0.5);
    gui->clearAllInfoWindowAnimators();
    EXPECT_EQ(gone->getPosition(), left) << "a window that its layer let go is left alone";
    EXPECT_EQ(gui->getInfoWindowAnimator("two"), standIn);
    engine.frame();
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace orvex::app::api::gui::animation
