/*
 * Runs the map library as an application would, against a local map service, an off-screen window
 * and a clock that the test moves. `TestApplication` owns the time: its waits and gestures come
 * down to `frame`, which advances the clock and ticks the run loop. `TestHost` puts a container
 * and controller into that window, records what the delegate hears, and can wait for or hold the
 * engine's processing thread. Loading happens in real time, so waiting for rest has to watch both
 * kinds of time.
 */
#include "support/host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "app/AppEngineBase.h"
#include "content/AsyncContentManager.h"
#include "support/Paths.h"
#include "support/base/WaitUntil.h"
#include "support/content/TestServer.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"

namespace orvex::test {

using namespace std::chrono_literals;

namespace {

/// Whether a view loads, or the processing thread has work of the engine's still to finish.
bool isBusy(const maps::OXViewContainer& container) {
    // The engine must exist by now, and a reference cast throws `std::bad_cast` if it is of
    // another type.
    const auto& engine = dynamic_cast<const app::AppEngineBase&>(*container.getEngine());
    return !engine.isProcessingIdle() ||
           std::ranges::any_of(engine.getRenderViews(), [](const auto& view) {
               return !dynamic_cast<content::AsyncContentManager&>(*view->getContentManager())
                           .isIdle();
           });
}

std::uint64_t presentCount(const maps::OXViewContainer& container) {
    return container.renderView()->layer()->presentCount();
}

}  // namespace

TestApplication::TestApplication(unsigned width, unsigned height, double scale,
                                 std::vector<service::Feature> features, int panoramaTileSide)
    : service(std::move(features), {.fontDirectory = bundlePath() + "/svc/fonts",
                                    .logRequests = true,
                                    .panoramaTileSide = panoramaTileSide}),
      window({.width = width, .height = height, .scale = scale, .offscreen = true}) {
    exemptLoopbackFromProxy();
}

void TestApplication::frame(std::chrono::milliseconds time) {
    // The clock moves first, so that whatever the tick runs sees the new time.
    clock.advance(time);
    platform::RunLoop::Current().tick();
}

void TestApplication::runFor(std::chrono::milliseconds time) {
    // The last step is cut to what is left: if `kFrame` were 16 ms, 40 ms would run as 16, 16 and
    // 8. A time of zero runs no frame.
    for (; time > 0ms; time -= kFrame) {
        frame(std::min(time, kFrame));
    }
}

bool TestApplication::runUntil(const std::function<bool()>& condition) {
    return waitUntil([&] {
        // A frame comes before each check, so even a condition that already holds costs one frame.
        frame();
        return condition();
    });
}

void TestApplication::settle(const maps::OXViewContainer& container) {
    EXPECT_TRUE(comeToRest(container, kGenerousDeadline)) << "the map never came to rest";
}

bool TestApplication::comeToRest(const maps::OXViewContainer& container,
                                 std::chrono::milliseconds deadline) {
    int quietFrames = 0;
    return waitUntil(
        [&] {
            // Time stands still while anything loads or is worked out, so that nothing expires on
            // a slow machine.
            const std::uint64_t before = presentCount(container);
            frame(isBusy(container) ? 0ms : 100ms);
            // Busyness is asked again because the frame itself may have started a load.
            const bool isQuiet = presentCount(container) == before && !isBusy(container);
            quietFrames = isQuiet ? quietFrames + 1 : 0;
            // A frame that began busy ran with the clock standing still, yet counts as quiet if
            // the work ended during it and nothing was presented. Asking for a second quiet frame
            // in a row gives time a chance to move and bring out a late redraw. Any present or new
            // work starts the count over.
            return quietFrames >= 2;
        },
        deadline);
}

void TestApplication::tap(const maps::Point& point) {
    for (const auto phase : {platform::TouchPhase::Began, platform::TouchPhase::Ended}) {
        window.sendTouches(phase, {{1, point}});
        frame();
    }
    // The jump of 500 ms makes timers pending after the lift come due, and the extra frame lets
    // their effects show.
    frame(500ms);
    frame();
}

maps::ServiceSettings TestApplication::settings() {
    const std::string address = service.server().baseAddress();
    // Each call writes the server's certificate to the isolated home again, and the settings refer
    // to that copy.
    return {.viewPrefix = service::MapService::ViewPrefix(address),
            .fontEndpoint = service::MapService::FontEndpoint(address),
            .trustFile = isolated.home().write("trust.pem", service.server().certificate())};
}

maps::MapviewInfo TestApplication::town(const std::string& viewName, int level) const {
    const auto [longitude, latitude] = service.centre();
    return {viewName, "orvexmap", "map", maps::MapPoint(longitude, latitude), level};
}

void TestHost::Delegate::addViews() {
    // Recorded before the callback runs, so events that the callback causes come later in `heard`.
    heard.emplace_back("addViews");
    if (onAddViews) {
        onAddViews();
    }
}

void TestHost::Delegate::containerDidResized(const maps::Size& size) {
    // Fractions are cut off: 400.9 x 300 is recorded as "resized 400x300".
    heard.push_back("resized " + std::to_string(int(size.width)) + "x" +
                    std::to_string(int(size.height)));
}

void TestHost::Delegate::viewWillDestroyed(maps::ViewBase& view) {
    heard.push_back("destroyed " + view.viewName());
    if (onViewWillDestroyed) {
        onViewWillDestroyed(view);
    }
}

TestHost::TestHost(TestApplication& application, std::optional<maps::Rect> frame)
    : application(application),
      container(std::make_shared<maps::OXViewContainer>(frame.value_or(maps::Rect()))),
      controller(container) {
    // Without a frame the container starts from an empty rectangle and fills the window; with one
    // it keeps the place it was given.
    if (frame) {
        application.window.addSubview(container);
    } else {
        application.window.addFillingSubview(container);
    }
    controller.setDelegate(delegate);
    controller.setServiceSettings(application.settings());
}

TestHost::~TestHost() {
    // Holds still in force are let go before the container is removed, so that teardown does not
    // wait on a stopped thread. A test may have called its copy already, so a release must bear
    // being called twice.
    for (const auto& release : _holds) {
        release();
    }
    container->removeFromSuperview();
}

void TestHost::start() {
    controller.initEngine();
    EXPECT_TRUE(controller.startEngine());
    controller.startRendering();
}

void TestHost::awaitProcessing() {
    // The promise is shared with the task because the task may still run after the wait below has
    // given up and thrown, when this stack frame is gone.
    const auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    container->getEngine()->requestProcessing([done] { done->set_value(); }, {}, "await");
    if (finished.wait_for(60s) != std::future_status::ready) {
        throw std::runtime_error("the processing thread never got this far");
    }
}

std::function<void()> TestHost::holdProcessing() {
    auto release = HoldProcessing(*container->getEngine());
    _holds.push_back(release);
    return release;
}

std::shared_ptr<maps::OrvexMap> TestHost::startWithTown() {
    start();
    EXPECT_EQ(controller.addView(application.town(), container->bounds().size()),
              maps::AddViewResult::Ready);
    // The lookup relies on "main" being the name that `town` uses when given none.
    return controller.getView<maps::OrvexMap>("main");
}

}  // namespace orvex::test
