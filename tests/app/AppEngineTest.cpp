/*
 * Drives an engine through its lifecycle, its frames and its background requests, and checks what
 * can be seen from outside. TestEngine supplies the surface and a clock that moves when a test
 * moves it, so frames and time budgets are repeatable. Results are read from event numbers,
 * captured log lines, pixels or the counters of a Probe. Where a task runs on another thread, a
 * gate, a hold or a wait first brings it to a known state, queued or running, before the step
 * under test is made.
 */
#include "app/AppEngine.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <future>
#include <thread>

#include "app/AppEngineGuard.h"
#include "app/input/touch/ITouchEventManager.h"
#include "base/command/Command.h"
#include "base/toolkit/Allocator.h"
#include "content/asset/AssetManager.h"
#include "geometry/font/IFontManager.h"
#include "graphics/device/IRenderingContext.h"
#include "image/LabelMemory.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "support/base/FragmentedHeap.h"
#include "support/base/LogCapture.h"
#include "support/base/SanitizedAllocator.h"
#include "support/base/Throws.h"
#include "support/base/WaitUntil.h"
#include "support/engine/BareViewManager.h"
#include "support/engine/TestEngine.h"

namespace orvex::app {
namespace {

using namespace std::chrono_literals;
using base::command::MakeCommand;
using test::TestEngine;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using view::RenderViewEventType;

/// Notes the numbers of the engine's events.
struct EngineEvents {
    explicit EngineEvents(IAppEngine& engine) {
        for (const int type : {0, 1, 2, 3, 4, 5, 6}) {
            // The callback holds `this`, so the object must stay where it was built for as long as
            // the subscriptions live.
            subscriptions.push_back(engine.subscribe(type, [this, type] { seen.push_back(type); }));
        }
    }
    // Leaves the list empty, so the next check sees just the events that came after this call.
    std::vector<int> take() { return std::exchange(seen, {}); }

    std::vector<int> seen;
    // Declared after `seen` and therefore destroyed before it, while the list that the callbacks
    // write to still exists.
    std::vector<base::event::Subscription> subscriptions;
};

TEST(AppEngine, EachLifecycleStepLogsOnce) {
    test::LogCapture log;
    {
        // With `run` off the test makes the steps itself. Each is called twice, and the second
        // call must add no line.
        TestEngine engine({.run = false});
        for (const auto step : {&IAppEngine::initialize, &IAppEngine::start, &IAppEngine::resume,
                                &IAppEngine::pause, &IAppEngine::stop}) {
            (engine.get()->*step)();
            (engine.get()->*step)();
        }
    }
    std::vector<std::string> lines = log.lines();
    // Keeps lines that carry the engine's number in braces or the text "] app ", so that other log
    // output cannot upset the exact list below.
    std::erase_if(lines, [](const std::string& line) {
        return line.find("{1704067200}") == line.npos && line.find("] app ") == line.npos;
    });
    // The last two lines come from the end of the block above, where the engine is destroyed
    // without an explicit release.
    EXPECT_THAT(lines, ElementsAre("[I][ZelCore] app diplay scale: 1.000000",
                                   "[I][ZelCore] >>> Initialize appEngine[RELEASE]{1704067200}",
                                   "[I][ZelCore] >>> Start appEngine[RELEASE]{1704067200}",
                                   "[I][ZelCore] Engine{1704067200} resumed.",
                                   "[I][ZelCore] Engine{1704067200} paused",
                                   "[I][ZelCore] Engine{1704067200} stopped.",
                                   "[I][ZelCore] Engine{1704067200} released.",
                                   "[I][ZelCore] Engine{1704067200} destroyed"));
}

TEST(AppEngine, StopDropsEverythingAndTheEngineStartsAgain) {
    TestEngine engine;
    // Weak, so that the test itself does not keep the view alive past the stop.
    const std::weak_ptr view = engine.addBareView();
    EngineEvents events(*engine.get());
    engine->stop();
    EXPECT_FALSE(engine->isActive());
    EXPECT_TRUE(view.expired());
    EXPECT_EQ(engine->getTouchEventReceiver(), nullptr);
    // A stopped engine makes no views; the caller gets null.
    EXPECT_EQ(engine->createRenderView("early", {0, 0, 8, 8}, {}), nullptr);

    engine->start();
    engine.addBareView();
    EXPECT_TRUE(engine.frame());
    engine.finishProcessing();
    // The list was not emptied since the subscriptions were made, so this covers the stop as well
    // as the new start: neither it nor the frame after it reaches the old subscribers.
    EXPECT_THAT(events.seen, IsEmpty());
    EXPECT_NE(engine->getFontManager()->getFont("any"), nullptr);
    EXPECT_EQ(engine.surface().takeGLErrors(), "");
}

// The failed initialization's line is the only one of the start that follows it. A later start,
// and one that no initialization came before, says so itself.
TEST(AppEngine, DoesNotStartAfterAFailedInitialize) {
    test::LogCapture log;
    // An empty root path makes the initialization fail while TestEngine is being built, so the
    // error is in the log by the next line.
    TestEngine engine({.editAppInfo = [](AppInfo& info) { info.paths.rootPath.clear(); }});
    EXPECT_EQ(log.count("[E]"), 1u);
    EXPECT_TRUE(log.contains("[E][ZelCore] Error while start: no resource bundle"));
    // The lines of a successful initialize or start begin with this mark; neither may be there.
    EXPECT_FALSE(log.contains(">>>"));
    EXPECT_FALSE(engine->isActive());
    EXPECT_FALSE(engine.frame());
    // A start that comes later says so itself.
    log.clear();
    engine->start();
    EXPECT_EQ(log.count("[E]"), 1u);
    EXPECT_TRUE(log.contains("[E][ZelCore] Error while start: the engine is not initialized"));
    // Release works, and logs, even for an engine that never became active.
    engine->release();
    EXPECT_TRUE(log.contains("released."));

    log.clear();
    engine->start();
    EXPECT_EQ(log.count("[E]"), 1u);
    EXPECT_TRUE(log.contains("[E][ZelCore] Error while start: the engine is not initialized"));
    EXPECT_FALSE(engine->isActive());
}

TEST(AppEngine, SurvivesADeviceThatCannotBeMade) {
    test::LogCapture log;
    TestEngine engine({.editAppInfo = [](AppInfo& info) {
        // Asking for this device type makes the start fail. The calls that follow must cope with
        // an engine without a device: no view, no frame, and a stop that still logs.
        info.deviceInfo.renderer.deviceType = graphics::device::GraphicsDeviceType::Metal;
    }});
    EXPECT_EQ(log.count("Error while start"), 1u);
    EXPECT_EQ(engine->createRenderView("map", {0, 0, 8, 8}, {}), nullptr);
    engine->needDrawing();
    EXPECT_FALSE(engine.frame());
    engine->stop();
    EXPECT_TRUE(log.contains("stopped."));
}

TEST(AppEngine, ACommandThatAStepRunsMayAskForAnotherStep) {
    TestEngine engine;
    // The command waits until pause runs it, so stop is entered from inside pause. When pause then
    // goes on, it must not replace the stopped state with its own.
    engine->invokeInputCommand(MakeCommand([&] { engine->stop(); }));
    engine->pause();
    EXPECT_THAT(engine->getEngineState(), EndsWith("Engine state : stopped\n"));
}

TEST(AppEngine, ReleasingTheSharedInstancesMakesWayForNewOnes) {
    const auto guard = AppEngineGuard::GetInstance();
    const auto assets = content::asset::AssetManager::GetInstance();
    AppEngineBase::ReleaseSingltonInstance();
    EXPECT_NE(AppEngineGuard::GetInstance(), guard);
    EXPECT_NE(content::asset::AssetManager::GetInstance(), assets);
}

TEST(AppEngine, OnlyAFrameThatDrawsHasRenderEvents) {
    TestEngine engine;
    const auto view = engine.addBareView();
    EngineEvents events(*engine.get());
    EXPECT_TRUE(engine.frame());
    // The numbers are in order of arrival. The first frame has a new view to draw and so includes
    // 4 and 5; the second has nothing new and sends just 6, 0 and 1.
    EXPECT_THAT(events.take(), ElementsAre(6, 0, 4, 5, 1));
    EXPECT_FALSE(engine.frame());
    EXPECT_THAT(events.take(), ElementsAre(6, 0, 1));

    engine->needDrawing();
    EXPECT_TRUE(engine.frame());
    // Updating the camera's transform is enough to make the next frame draw, without needDrawing.
    view->getSceneManager()->getCamera()->updateTransform();
    EXPECT_TRUE(engine.frame());
    events.take();

    engine->pause();
    engine->needDrawing();
    // A paused engine neither draws on request nor sends events, yet the view reports the 40 ms
    // that this frame was given.
    EXPECT_FALSE(engine.frame(40ms));
    EXPECT_THAT(events.take(), IsEmpty());
    EXPECT_EQ(view->getTickMilliseconds(), 40u);
}

TEST(AppEngine, TicksAddUpToTheTimeAtAnyFrameRate) {
    TestEngine engine;
    for (const int framesPerSecond : {60, 144, 2000}) {
        std::uint32_t total = 0;
        for (int i = 0; i < framesPerSecond; ++i) {
            // The division rounds down, and the extra nanosecond makes up for it: 60 frames of
            // 16666666 ns are 40 ns short of a second and would add up to 999 ms, while 60 of
            // 16666667 ns pass it by 20 ns.
            engine.frame(std::chrono::nanoseconds(1s) / framesPerSecond + 1ns);
            total += engine->getElapsedTimeForCurrentFrame();
        }
        // At 2000 frames a second each frame lasts about half a millisecond. The sum of whole
        // milliseconds reaches 1000 just if the remainder of one frame is carried into the next.
        EXPECT_EQ(total, 1000u) << framesPerSecond;
    }
}

TEST(AppEngine, RunsTouchesThenCommandsWithinTheirBudget) {
    TestEngine engine;
    std::string order;
    // Makes a command that writes its mark and then moves the clock, as if it had taken `cost` to
    // run.
    const auto note = [&](char mark, std::chrono::milliseconds cost) {
        return MakeCommand([&, mark, cost] {
            order += mark;
            engine.clock().advance(cost);
        });
    };
    // The bar shows where the update falls in each frame, after the commands that the frame has
    // run.
    const auto update = engine->subscribe(AppEngineEventType::Update, [&] { order += '|'; });
    engine->invoke(note('a', 0ms));
    engine->invoke(note('b', 1ms));
    engine->invoke(note('c', 0ms));
    engine->invokeInputCommand(note('1', 30ms));
    engine->invokeInputCommand(note('2', 0ms));
    engine.runFor(2 * test::kFrameTime);
    // In the first frame both touches run, although the first costs 30 ms, and their time is not
    // charged to the commands. Then a and b run; the 1 ms of b ends the commands' turn, so c comes
    // in the second frame.
    EXPECT_EQ(order, "12ab|c|");

    // A pause runs the touches that wait, a resumption drops them, and commands outlast both.
    order.clear();
    engine->invoke(note('d', 0ms));
    engine->invokeInputCommand(note('3', 0ms));
    engine->pause();
    engine->invokeInputCommand(note('4', 0ms));
    engine->resume();
    engine.frame();
    // Pause ran 3, resume dropped 4, and d, though queued before both, waited for the frame.
    EXPECT_EQ(order, "3d|");
}

TEST(AppEngine, ClearsTheScreenOnceAndSkipsViewsWithoutPixels) {
    TestEngine engine({.width = 40, .height = 20});
    std::string handled;
    std::vector<base::event::Subscription> subscriptions;
    const auto add = [&](const std::string& name, const base::toolkit::RectangleI& viewport) {
        const auto view = engine.addBareView(name, viewport);
        // Each view notes its name when it is about to be drawn, so `handled` shows which views
        // got that far and in what order.
        subscriptions.push_back(
            view->subscribe(RenderViewEventType::PreDraw, [&, name] { handled += name; }));
        return view;
    };
    // With a width of 0 the view has no pixels, and on its own it gives the frame nothing to draw.
    const auto empty = add("empty ", {0, 0, 0, 20});
    EXPECT_FALSE(engine.frame());

    // The left view paints everything green; the hidden one then clears its own half to red.
    const auto left = add("left ", {0, 0, 20, 20});
    add("hidden ", {20, 0, 20, 20})->setVisible(false);
    const auto context = left->getGraphicsDevice()->getRenderingContext();
    subscriptions.push_back(left->subscribe(RenderViewEventType::PostDraw, [&] {
        context->setColorBuffer({0, 1, 0, 1});
        context->clearBuffers(graphics::ClearMaskType::Color);
        // Sets the colour without clearing. The context keeps it, so the next clear paints red,
        // whichever view makes it.
        context->setColorBuffer({1, 0, 0, 1});
    }));
    EXPECT_TRUE(engine.frame());
    // The hidden view is still handled, since its area has to be cleared; the empty one is
    // skipped.
    EXPECT_EQ(handled, "left hidden ");
    // Still green: the hidden view's clear kept to its own half, and the whole screen was not
    // cleared again between the two views.
    EXPECT_THAT(engine.surface().picture().at(10, 10), test::IsColor(0x00FF00FF));
    EXPECT_THAT(engine.surface().picture().at(30, 10), test::IsColor(0xFF0000FF));

    engine->removeRenderView("left ");
    EXPECT_TRUE(engine.frame());
    // Nothing paints green any more. The hidden view clears just its own half, so the red here
    // comes from the clear of the whole screen at the start of the frame, with the colour left
    // from the frame before.
    EXPECT_THAT(engine.surface().picture().at(10, 10), test::IsColor(0xFF0000FF));
}

TEST(AppEngine, KeepsViewsAndTheirManagersByName) {
    test::LogCapture log;
    TestEngine engine;
    const auto view = engine->createRenderView("map", {0, 0, 100, 100}, {});
    // A name in use returns the existing view and ignores the new rectangle, so the width stays
    // 100.
    EXPECT_EQ(engine->createRenderView("map", {0, 0, 5, 5}, {}), view);
    EXPECT_EQ(view->getViewport().getRectangle().width, 100);
    // A view from createRenderView alone has no manager. The first makeView gives it one, and a
    // second returns that same one.
    EXPECT_EQ(engine->getViewManager(*view), nullptr);

    const auto manager = engine->makeView(view.get(), test::makeBareViewInfo());
    EXPECT_EQ(engine->makeView(view.get(), test::makeBareViewInfo()), manager);
    EXPECT_EQ(engine->getViewManager(*view), manager);
    // Null is answered with null, whereas a view that the engine has removed makes the same call
    // throw, as checked below.
    EXPECT_EQ(engine->getTouchEventManager(nullptr), nullptr);
    const std::weak_ptr touches = engine->getTouchEventManager(view.get());

    engine->removeRenderView("map");
    EXPECT_TRUE(view->isReleasing());
    EXPECT_TRUE(touches.expired());
    EXPECT_EQ(engine->getViewManager(*view), nullptr);
    EXPECT_THAT([&] { engine->getTouchEventManager(view.get()); },
                test::ThrowsText<std::logic_error>("invalid render view"));
    // Removing an unknown name does not throw but logs that there is no such view. The count of 1
    // also shows that the first removal logged nothing of the kind.
    engine->removeRenderView("map");
    EXPECT_EQ(log.count("없는 render view를 지우려 함. map"), 1u);
}

TEST(AppEngine, AViewMayGoInTheMiddleOfItsOwnFrame) {
    TestEngine engine;
    // One moment lies before the drawing and one after it, both inside the view's own frame.
    for (const auto moment : {RenderViewEventType::SceneUpdated, RenderViewEventType::PostDraw}) {
        // The handler removes the view that is sending the event and adds another while the engine
        // is still busy with its views, so the frame has to go on with a changed set.
        auto removal = engine.addBareView("a")->subscribe(moment, [&] {
            engine->removeRenderView("a");
            engine.addBareView("b");
        });
        engine.frame();
        EXPECT_EQ(engine->getRenderView("a"), nullptr);

        // The assignment replaces the subscription to the removed view. This time the handler
        // takes away all views and stops the engine in the middle of the frame.
        removal = engine->getRenderView("b")->subscribe(moment, [&] { engine->stop(); });
        // PostDraw comes just in a frame that draws, so one is asked for.
        engine->needDrawing();
        engine.frame();
        EXPECT_THAT(engine->getRenderViews(), IsEmpty());
        // The stop left the engine without views; the next round needs it running again.
        engine->start();
    }
}

TEST(AppEngine, ReportsItsState) {
    TestEngine engine({.screenScale = 3, .editAppInfo = [](AppInfo& info) {
                           info.systemInfo.deviceName = "bench";
                           info.systemInfo.deviceVersion = "1.2";
                           info.paths.documentDirectoryPath = "documents/";
                       }});
    engine->createRenderView("bare", {0, 0, 10, 20}, {});
    // The report cuts the fraction off towards zero: 12.9 becomes 12 and -7.9 becomes -7. At this
    // height the level is 0.
    engine.addBareView()->getSceneManager()->getCamera()->setPosition({12.9, -7.9, 1e9});
    // Compares the whole text, line by line. The first view has no manager, and so shows empty
    // names and "not created".
    EXPECT_EQ(engine->getEngineState(), R"(DeviceInfo
DeviceName : bench
DeviceVersion : 1.2
OSType : 1
OSVersion : 0.0.0
SDKVersion : 0.0.0
DocumentPath : documents/
ViewSize : 800, 600
density : 3, ppi : 254
AppName : orvex_map
========================
RenderView Infos
appName : , viewInfoName : , size : 10, 20, State : not created
- - - - - - - - - - - - - - -
appName : orvexmap, viewInfoName : default, size : 800, 600, State : created
Graphics Operations
-------------------
Collector : Renderables
----------------------------
position : 12, -7, level : 0
- - - - - - - - - - - - - - -
========================
Engine state : running
)");
    engine->pause();
    EXPECT_THAT(engine->getEngineState(), HasSubstr("Engine state : paused\n"));
}

/// A request whose functions count their runs and hold something that can be seen to go.
struct Probe {
    explicit Probe(
        IAppEngine& engine, std::function<void()> work = [] {}) {
        // The task and the completion each hold a share of the token, and the local one ends with
        // the constructor. `captured` therefore expires once both functions have been destroyed.
        const auto token = std::make_shared<int>();
        captured = token;
        // Both functions hold `this`, so a Probe must stay in place until they have run or been
        // dropped.
        handle = engine.requestProcessing(
            [this, token, work] {
                ++tasks;
                work();
            },
            [this, token] { ++completions; }, "probe");
    }

    // Atomic because the task runs on another thread. `completions` can be a plain int, as
    // completions run on the thread that drives the frames, which is the test's own.
    std::atomic<int> tasks = 0;
    int completions = 0;
    std::weak_ptr<int> captured;
    std::shared_ptr<base::command::ICommand> handle;
};

#if defined(__GLIBC__) && !defined(ORVEX_OTHER_ALLOCATOR)
TEST(AppEngine, GivesTheHeapsFreePagesBackOnceTheBudgetsHaveLetGoOfEnough) {
    TestEngine engine;
    // As a tile's labels hold their room while they live, and leave room between the blocks that
    // stay once they go.
    auto labels = image::LabelMemory::process().hold(base::toolkit::kFreedBytesToGiveBack, nullptr);
    engine.frame(test::kFrameTime);
    const test::FragmentedHeap heap;
    labels = {};
    // Measured after the labels' hold is gone, so that letting go of it does not itself count as
    // the fall waited for below.
    const std::uint64_t before = test::residentBytes();
    EXPECT_TRUE(engine.runUntil([&] { return test::FragmentedHeap::wentBackSince(before); }));
}
#endif

TEST(Processing, TaskRunsOffTheFrameThreadAndCompletionOnIt) {
    TestEngine engine;
    std::thread::id taskThread;
    std::thread::id completionThread;
    // The two ids are written without a lock, which is sound because they are read after
    // finishProcessing.
    engine->requestProcessing([&] { taskThread = std::this_thread::get_id(); },
                              [&] { completionThread = std::this_thread::get_id(); }, "test");
    const Probe probe(*engine.get());
    engine.finishProcessing();
    // A default id belongs to no thread, so this shows that the task ran at all.
    EXPECT_NE(taskThread, std::thread::id());
    EXPECT_NE(taskThread, std::this_thread::get_id());
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    EXPECT_EQ(probe.completions, 1);
    // The functions are gone after the completion, even though the probe still holds the request's
    // handle.
    EXPECT_TRUE(probe.captured.expired());
}

TEST(Processing, CancelledEarlyNothingRunsAndNothingIsKept) {
    TestEngine engine;
    std::promise<void> gate;
    // Occupies the processing until the gate opens, so the probe's task is still queued behind it
    // when it is cancelled.
    const Probe blocker(*engine.get(), [&] { gate.get_future().wait(); });
    Probe probe(*engine.get());
    probe.handle->cancel();
    // Cancelling destroys the functions at once, not when their turn in the queue would have come.
    EXPECT_TRUE(probe.captured.expired());
    gate.set_value();
    engine.finishProcessing();
    EXPECT_EQ(probe.tasks + probe.completions, 0);
    // The probe's own handle is the last one; the queue has let go of the command too.
    EXPECT_EQ(probe.handle.use_count(), 1);
}

TEST(Processing, CancelWaitsForARunningTaskAndSuppressesItsCompletion) {
    TestEngine engine;
    std::atomic<bool> cancelling = false;
    std::atomic<bool> finished = false;
    Probe probe(*engine.get(),
                [&] { finished = test::waitUntil([&] { return cancelling.load(); }); });
    // Makes sure that the task has started. A cancel that came sooner would just drop it from the
    // queue.
    ASSERT_TRUE(test::waitUntil([&] { return probe.tasks == 1; }));
    // Must be set before cancel is called: cancel waits for the task, and the task waits for this
    // flag.
    cancelling = true;
    probe.handle->cancel();
    // Already true when cancel returns, which shows that it waited for the task to end.
    EXPECT_TRUE(finished);
    engine.finishProcessing();
    EXPECT_EQ(probe.completions, 0);
    EXPECT_TRUE(probe.captured.expired());
    EXPECT_TRUE(probe.handle->isCancelled());
}

TEST(Processing, IsIdleOnlyOnceEachRequestHasCompletedOrBeenCancelled) {
    TestEngine engine;
    const auto& base = dynamic_cast<const AppEngineBase&>(*engine.get());
    EXPECT_TRUE(base.isProcessingIdle());
    // Keeps both requests in the queue until `release` is called, so that the cancel meets one
    // that has not started.
    const auto release = engine.holdProcessing();
    const Probe kept(*engine.get());
    Probe cancelled(*engine.get());
    EXPECT_FALSE(base.isProcessingIdle()) << "queued";
    cancelled.handle->cancel();
    release();
    ASSERT_TRUE(test::waitUntil([&] { return kept.tasks == 1; }));
    // No frame has run since the release, so the completion is still waiting; a finished task
    // alone does not make the processing idle.
    EXPECT_FALSE(base.isProcessingIdle()) << "the completion is still to run";
    ASSERT_TRUE(engine.runUntil([&] { return kept.completions == 1; }));
    EXPECT_TRUE(base.isProcessingIdle());
}

TEST(Processing, StopDropsTheCompletionsOfTheLastTasks) {
    TestEngine engine;
    // The task ends only once the stop has begun. Its completion may still slip into the commands
    // that the stop runs first, while the views are there, but must not be left for later.
    const Probe probe(*engine.get(),
                      [&] { EXPECT_TRUE(test::waitUntil([&] { return !engine->isActive(); })); });
    // The engine has to turn inactive before it waits for the task, since the task waits for
    // exactly that.
    engine->stop();
    // May be 0 or 1, depending on whether the completion was in time; what counts is that it does
    // not grow later.
    const int completionsAtStop = probe.completions;
    EXPECT_TRUE(probe.captured.expired());

    // A request made to a stopped engine never runs, and its functions are gone after the release.
    const Probe late(*engine.get());
    engine->release();
    EXPECT_EQ(probe.completions, completionsAtStop);
    EXPECT_EQ(late.tasks + late.completions, 0);
    EXPECT_TRUE(late.captured.expired());
}

TEST(Processing, StopWaitsForTheRunningTaskAloneAndDropsTheQueuedOnes) {
    TestEngine engine;
    const auto release = engine.holdProcessing();
    // The probes are built in place in the array: their atomic member rules out copying and
    // moving, and their callbacks hold their addresses.
    const Probe queued[3] = {Probe(*engine.get()), Probe(*engine.get()), Probe(*engine.get())};
    // The held task ends only once the stop has begun, so that the stop meets a queue behind it.
    std::thread letGo([&] {
        // Needs a thread of its own, because the test's thread is by then inside stop, waiting for
        // the held task.
        EXPECT_TRUE(test::waitUntil([&] { return !engine->isActive(); }));
        release();
    });
    engine->stop();
    letGo.join();
    for (const Probe& probe : queued) {
        EXPECT_EQ(probe.tasks + probe.completions, 0);
        EXPECT_TRUE(probe.captured.expired());
    }
}

}  // namespace
}  // namespace orvex::app
