/*
 * Exercises the controller through which a host adds, resizes and removes map views and starts and
 * stops the engine. A test host supplies the container, the controller and a delegate, whose
 * callbacks are written down in `heard`. The controller keeps the names and the host's views,
 * while the engine has views of its own, so tests often check both sides after a frame has passed.
 * The engine must be initialized and have a size before it starts, and it asks the delegate for
 * views during the start. Further tests cover lack of memory, handlers that destroy what called
 * them, and the end of a controller.
 */
#include <gmock/gmock.h>
#include <orvex/maps.h>

#include <optional>
#include <set>

#include "app/IAppEngine.h"
#include "bridge/host/GLMapContainer.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/host/TestHost.h"
#include "support/platform/Pixels.h"
#include "view/IRenderView.h"

namespace orvex::maps {
namespace {

using enum AddViewResult;
using testing::ElementsAre;

constexpr Size kSize{320, 240};

class ControllerTest : public testing::Test {
protected:
    // Asks the engine and not the controller, whose record of names can differ. The engine has to
    // exist.
    std::size_t engineViewCount() const {
        return host.container->getEngine()->getRenderViews().size();
    }

    test::TestApplication application;
    test::TestHost host{application};
    // These two refer into `host` and so have to be declared after it.
    OXController& controller = host.controller;
    std::vector<std::string>& heard = host.delegate->heard;
    test::LogCapture log;
};

// Where memory is too short for them, the settings, the cache and the reports answer as the
// header says, and nothing is thrown into the host.
TEST_F(ControllerTest, CallsThatMemoryIsTooShortForAnswerAsTheHeaderSays) {
    controller.initEngine();
    application.window.resize(320, 240);
    // Run from within startEngine(), so that the calls below meet a running engine with a view in
    // it.
    host.delegate->onAddViews = [&] { EXPECT_EQ(controller.addView(application.town()), Ready); };
    ASSERT_TRUE(controller.startEngine());
    const ServiceSettings settings{.viewPrefix = "https://a-service-of-the-old-town.example/v"};
    // If a call threw, its text would still be "not asked". An empty one shows that the call
    // returned and had nothing to give.
    std::string report = "not asked";
    std::string digest = "not asked";
    std::optional<platform::Bundle> bundle;
    {
        // No allocation is let through, and the count of failures is too large to run out within
        // the block.
        const test::FailingAllocation failing(0, 1L << 40);
        EXPECT_NO_THROW({
            controller.setServiceSettings(settings);
            controller.clearDiskCache();
            report = controller.getStateDescMessage();
            digest = OXController::createMD5("a text of the old town, longer than a short string");
            bundle = APIResources::resourceBundle();
            host.container->setPreferredFPS(30);
        });
    }
    EXPECT_EQ(report, "");
    EXPECT_EQ(digest, "");
    EXPECT_FALSE(bundle);
    // With memory back the same call works: an MD5 digest has 16 bytes, hence 32 hexadecimal
    // digits, even for an empty text.
    EXPECT_EQ(OXController::createMD5("").size(), 32u);
    EXPECT_TRUE(APIResources::resourceBundle());
}

TEST_F(ControllerTest, WaitsForASizeAndIsStartedOnlyAfterTheHostHasAddedItsViews) {
    EXPECT_EQ(controller.getStateDescMessage(), "RenderMode : GL\nEngine has not created.");
    controller.initEngine();
    application.window.resize(320, 0);
    // A height of 0 makes the start answer false, not throw, and it can be tried again once there
    // is a size.
    EXPECT_FALSE(controller.startEngine());

    application.window.resize(320, 240);
    // Runs inside startEngine(), at the moment when the engine is initialized but does not yet
    // count as started.
    host.delegate->onAddViews = [&] {
        EXPECT_TRUE(controller.isInitialized());
        EXPECT_FALSE(controller.engineStarted());
        EXPECT_EQ(controller.addView(application.town()), Ready);
    };
    EXPECT_TRUE(controller.startEngine());
    EXPECT_TRUE(controller.engineStarted());
    // Added without a size, the view takes the whole container.
    EXPECT_EQ(controller.getView("main")->viewRect(), (Rect{0, 0, 320, 240}));
}

TEST_F(ControllerTest, AddingRecordsANameOnlyOnceTheEngineHasBeenAskedForIt) {
    EXPECT_EQ(controller.addView(application.town(), kSize), NotReady);
    host.start();
    // This kind is refused before the engine is asked for a view, so "main" stays free and the
    // town can be added under it afterwards.
    const ViewInfo unknownKind("orvexmap", "main", ViewInfoType(7), "map", true, false);
    EXPECT_EQ(controller.addView(unknownKind, kSize), NotReady);
    EXPECT_EQ(engineViewCount(), 0);
    EXPECT_THROW(controller.resizeSubView(nullptr, {}), OXInitializeException);

    EXPECT_EQ(controller.addView(application.town(), kSize), Ready);
    EXPECT_EQ(controller.addView(application.town(), kSize), Duplicate);
    EXPECT_EQ(log.count("Warning! - Already exist"), 1);
}

TEST_F(ControllerTest, AViewThatFailedKeepsItsNameUntilItIsRemoved) {
    host.start();
    // Here the engine is asked and fails. The name stays taken although getView() finds nothing,
    // so the next attempt is a Duplicate until removeView() is called.
    const MapviewInfo unknown("main", "orvexmap", "nonesuch", std::nullopt, 15);
    EXPECT_EQ(controller.addView(unknown, kSize), NotReady);
    EXPECT_EQ(log.count("Failed to create RenderView(main) viewInfo(nonesuch)"), 1);
    EXPECT_FALSE(controller.getView("main"));
    application.frame();
    EXPECT_EQ(controller.addView(application.town(), kSize), Duplicate);

    controller.removeView("main");
    EXPECT_EQ(controller.addView(application.town(), kSize), Ready);

    // With the server stopped and the cache empty no configuration can be had. The answer is
    // NotReady and not Duplicate, though "main" is in use.
    application.service.server().stop();
    controller.clearDiskCache();
    EXPECT_EQ(controller.addView(unknown), NotReady);
}

TEST_F(ControllerTest, AMapStartsWhereItsInfoSaysAtALevelThatItHas) {
    host.start();
    const MapPoint place(127, 37.5);
    // One ordinary level, one below the range and one far above it. The map must be made in each
    // case, and is enabled for 15 alone, as its info says.
    for (const std::int64_t level : {15L, -3L, 1L << 40}) {
        const std::string name = std::to_string(level);
        controller.addView(MapviewInfo(name, "orvexmap", "map", place, level, level == 15), kSize);
        application.frame();
        const auto map = controller.getView<OrvexMap>(name);
        EXPECT_EQ(map->isEnabled(), level == 15);
        if (level >= 15) {
            // Compared as a ratio, so the tolerance does not depend on how high the camera is. The
            // point (160, 120) is the middle of the 320 by 240 view, where the starting place must
            // lie.
            EXPECT_NEAR(map->cameraHeight() / map->heightAtLevel(level), 1, 1e-6) << level;
            EXPECT_NEAR(map->getPosition({160, 120}).wgsCoord().latitude, 37.5, 1e-6) << level;
        }
    }
    EXPECT_EQ(controller.getView<OrvexMap>("15")->zoomLevel(), 15);
}

TEST_F(ControllerTest, AResizeBeforeAnyViewIsReportedOnceAfterTheNextAddViews) {
    host.start();
    application.window.resize(200, 100);
    application.frame();
    // The resize was not reported when it came, as there was no view. The first restart reports it
    // after addViews and the second no longer does.
    for (int run = 0; run < 2; ++run) {
        controller.stopEngine();
        controller.startEngine();
    }
    EXPECT_THAT(heard, ElementsAre("addViews", "addViews", "resized 200x100", "addViews"));

    controller.addView(application.town());
    application.window.resize(300, 100);
    application.frame();
    EXPECT_EQ(heard.back(), "resized 300x100");

    const auto map = controller.getView("main");
    // A width of 0 is raised to 1, both in the host's view and in the engine's viewport.
    controller.resizeSubView(map, {10, 20, 0, 50});
    application.frame();
    EXPECT_EQ(map->viewRect(), (Rect{10, 20, 1, 50}));
    EXPECT_EQ(host.container->getEngine()->getRenderView("main")->getViewport().getRectangle(),
              base::toolkit::RectangleI(10, 20, 1, 50));
}

TEST_F(ControllerTest, AResizeThatMemoryWasTooShortForThrowsNothingAndIsMadeByTheSameCall) {
    host.start();
    controller.addView(application.town());
    const auto map = controller.getView("main");
    const Rect before = map->viewRect();
    const auto viewport = [&] {
        return host.container->getEngine()->getRenderView("main")->getViewport().getRectangle();
    };
    const base::toolkit::RectangleI moved(10, 20, 100, 50);
    // Each round lets one more allocation through before memory fails, until the resize gets by
    // without a failure.
    for (long allowed = 0;; ++allowed) {
        bool failed = false;
        {
            const test::FailingAllocation failing(allowed, 1L << 40);
            EXPECT_NO_THROW(controller.resizeSubView(map, {10, 20, 100, 50}));
            // Read while the guard is still alive, and used after the checks to end the loop.
            failed = test::FailingAllocation::hasFailed();
        }
        application.frame();
        // The host's view never takes a rectangle that the engine's view was not sent.
        if (map->viewRect() == Rect{10, 20, 100, 50}) {
            EXPECT_EQ(viewport(), moved) << allowed;
        }
        // The same call with memory back has to bring both sides to the new rectangle, whatever
        // the failed one left undone.
        controller.resizeSubView(map, {10, 20, 100, 50});
        application.frame();
        EXPECT_EQ(map->viewRect(), (Rect{10, 20, 100, 50})) << allowed;
        EXPECT_EQ(viewport(), moved) << allowed;
        if (!failed) {
            break;
        }
        // Back to the old rectangle, or the next round would ask for a size that the view already
        // has.
        controller.resizeSubView(map, before);
        application.frame();
    }
}

TEST_F(ControllerTest, AChangeOfConfigurationIsReportedAndTapsStillArrive) {
    struct Listener : OrvexMapEventDelegate {
        void onViewInfoChangedWithOrvexMap(OrvexMap&, const std::string& name) override {
            heard.push_back("now " + name);
        }
        void onViewInfoChangeFailureWithOrvexMap(OrvexMap&, const std::string& name) override {
            heard.push_back("not " + name);
        }
        void orvexMapDidTappedWithOrvexMap(OrvexMap&, const Point&) override {
            heard.emplace_back("tap");
        }
        // Separate from the fixture's list, which holds what the controller's delegate heard.
        std::vector<std::string> heard;
    };
    const auto map = host.startWithTown();
    const auto listener = std::make_shared<Listener>();
    map->setEventDelegate(listener);
    // The unknown name comes first, so its failure must leave the map fit both for a tap and for
    // the change that succeeds.
    for (const char* name : {"nonesuch", "raster"}) {
        map->changeViewInfo("orvexmap", name);
        // Time for the answer to arrive, about four frames at 60 a second, before the tap is sent.
        application.runFor(std::chrono::milliseconds(64));
        application.tap({100, 100});
    }
    EXPECT_THAT(listener->heard, ElementsAre("not nonesuch", "tap", "now raster", "tap"));
}

TEST_F(ControllerTest, StoppingWithAMoveQueuedDestroysEveryViewAndAllowsARestart) {
    const auto map = host.startWithTown();
    controller.addView(application.town("second"));
    application.frame();
    bool calledBack = false;
    map->moveCamera(CameraUpdate::make(12, *map), [&] { calledBack = true; });
    // No frame runs after moveCamera(), so the move is still queued. It is dropped and its
    // callback is not called.
    controller.stopEngine();

    EXPECT_THAT(heard, ElementsAre("addViews", "destroyed main", "destroyed second"));
    EXPECT_EQ(engineViewCount(), 0);
    EXPECT_FALSE(calledBack || controller.isInitialized() || controller.getView("main"));
    // The test still holds the map, but its engine view is gone, so using it throws.
    EXPECT_THROW(map->refresh(), OXInitializeException);
    // Both calls have to be harmless when the engine is stopped and the name is gone.
    controller.removeView("main");
    controller.clearDiskCache();

    const auto again = host.startWithTown();
    application.frame();
    // The new map has the town's own level, not the 12 of the move that was dropped.
    EXPECT_EQ(again->zoomLevel(), 16);
    EXPECT_THROW(map->zoomLevel(), OXInitializeException) << "it belongs to the former run";
}

TEST_F(ControllerTest, ANameThatIsRemovedAndAddedWithinAFrameIsANewView) {
    // Held weakly, so that the controller is the owner and expired() shows whether the removal let
    // the map go at once.
    const std::weak_ptr<OrvexMap> first = host.startWithTown();
    application.frame();
    controller.removeView(first.lock()->viewName());
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(heard.back(), "destroyed main");
    ASSERT_EQ(controller.addView(application.town("main", 13), kSize), Ready);
    // The engine must end with one view at level 13: the old one is gone, and its removal has not
    // taken the new one of the same name with it.
    application.frame();
    application.frame();
    EXPECT_EQ(engineViewCount(), 1);
    EXPECT_EQ(controller.getView<OrvexMap>("main")->zoomLevel(), 13);
}

TEST(Controller, ATapHandlerMayDoAnythingToTheMapThatWasTapped) {
    using Host = std::unique_ptr<test::TestHost>;
    // The deeds take the owning pointer by reference, because the last of them destroys the host,
    // and the controller with it, during the tap.
    const std::function<void(Host&)> deeds[] = {
        [](Host& host) { host->controller.removeView("main"); },
        [](Host& host) {
            host->controller.removeView("main");
            host->controller.addView(host->application.town(), kSize);
        },
        [](Host& host) { host->controller.stopRendering(); },
        [](Host& host) { host->controller.stopEngine(); },
        [](Host& host) { host.reset(); },
    };
    test::TestApplication application;
    const auto target = std::make_shared<int>();
    for (const auto& deed : deeds) {
        for (const bool onTerrain : {false, true}) {
            SCOPED_TRACE(testing::Message() << "deed " << &deed - deeds << ", " << onTerrain);
            Host host = std::make_unique<test::TestHost>(application);
            int taps = 0;
            // The deed runs while the tap is still being delivered, so the caller must not touch a
            // map, controller or host that may be gone when the handler returns.
            const auto handler = [&](const auto&) {
                ++taps;
                deed(host);
            };
            // The map pointer ends with the `if`, so the test does not keep alive what a deed
            // removes.
            if (const auto map = host->startWithTown(); onTerrain) {
                map->setPoiClickable(false);
                map->addTerrainTappedEventHandler(target, handler);
            } else {
                map->addMapTappedEventHandler(target, handler);
            }
            application.settle(*host->container);  // only loaded ground answers a tap
            application.tap({100, 100});
            // Asked of the application, since the host may no longer exist. Work that was queued
            // before the deed has to cope with that too.
            application.frame();
            EXPECT_EQ(taps, 1);
        }
    }
}

TEST(Controller, TheLastViewRemovedLeavesTheScreenWithTheNextFrame) {
    const auto blackPixels = [](const platform::Image& picture) {
        int count = 0;
        for (std::uint32_t y = 0; y < picture.height(); ++y) {
            for (std::uint32_t x = 0; x < picture.width(); ++x) {
                // The value is red, green, blue and alpha from the highest byte down, so this is
                // opaque black.
                count += test::pixelAt(picture, x, y) == 0x000000FF;
            }
        }
        return count;
    };
    test::TestApplication application;
    for (const bool metal : {false, true}) {
        SCOPED_TRACE(metal ? "Metal" : "OpenGL ES");
        // The choice is static and applies to containers made later, so it is set before the host
        // and put back at the end of the round.
        OXViewContainer::setUseMetal(metal);
        test::TestHost host(application);
        host.startWithTown();
        host.settle();
        const int pixels = 320 * 240;
        ASSERT_LT(blackPixels(*application.window.snapshot()), pixels / 2) << "the town shows";

        host.controller.removeView("main");
        application.frame();
        // All 76800 pixels have to be black after a single frame, so no part of the last picture
        // may remain.
        EXPECT_EQ(blackPixels(*application.window.snapshot()), pixels);
        const auto cleared = application.window.lastPresentTime();
        application.runFor(std::chrono::milliseconds(100));
        EXPECT_EQ(application.window.lastPresentTime(), cleared) << "a screen without views rests";
        OXViewContainer::setUseMetal(false);
    }
}

TEST(Controller, ItsEndStopsTheEngineOnlyIfThatWasGivenAView) {
    test::TestApplication application;
    const auto container = std::make_shared<OXViewContainer>(Rect{0, 0, 64, 64});
    container->setServiceSettings(application.settings());
    // Both rounds use one container. The round with a view comes first and leaves the engine
    // stopped, and the second leaves it running.
    for (const bool withView : {true, false}) {
        {
            OXController controller(container);
            controller.initEngine();
            controller.startEngine();
            controller.startRendering();
            if (withView) {
                controller.addView(application.town());
            }
        }
        // The controller is gone by now, and the container has to get through a frame without it.
        application.frame();
        EXPECT_EQ(container->engineStarted(), !withView);
        EXPECT_EQ(container->rendering(), !withView);
    }
}

// Making a container or a controller is what a short memory answers with `std::bad_alloc`, and
// nothing else: what the half-made one had begun is gone with it (a controller's observers of the
// container among it), and the container that outlived its controller takes a new one whole.
TEST(Controller, MakingItOrItsContainerWhereMemoryIsTooShortThrowsBadAllocAndLeavesNothing) {
    struct Delegate : MapControllerDelegate {
        void addViews() override { added = controller->addView(application->town()); }
        test::TestApplication* application = nullptr;
        OXController* controller = nullptr;
        // Stays empty if addViews() is not called, which differs from any of the results.
        std::optional<AddViewResult> added;
    };
    test::TestApplication application;
    // Puts a container through a whole run: into the window, start, the town's view, a settled
    // picture, and out again so that it does not cover the next one.
    const auto drawsTheTown = [&](const std::shared_ptr<OXViewContainer>& container) {
        application.window.addFillingSubview(container);
        OXController controller(container);
        const auto delegate = std::make_shared<Delegate>();
        delegate->application = &application;
        delegate->controller = &controller;
        controller.setDelegate(delegate);
        controller.setServiceSettings(application.settings());
        controller.initEngine();
        EXPECT_TRUE(controller.startEngine());
        controller.startRendering();
        EXPECT_EQ(delegate->added, Ready);
        application.settle(*container);
        const auto picture = application.window.snapshot();
        std::set<std::uint32_t> colours;
        // Every fourth pixel in both directions is enough to tell a drawn town from a blank
        // screen.
        for (std::uint32_t y = 0; y < picture->height(); y += 4) {
            for (std::uint32_t x = 0; x < picture->width(); x += 4) {
                colours.insert(test::pixelAt(*picture, x, y));
            }
        }
        EXPECT_GT(colours.size(), 8u) << "the town shows";
        container->removeFromSuperview();
    };
    int containersRefused = 0;
    int controllersRefused = 0;
    // The failure moves on by one allocation a round: first the container cannot be made, then the
    // container stands and the controller fails, and at last both are made.
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(testing::Message() << "allocation " << allowed);
        std::shared_ptr<OXViewContainer> container;
        // Declared after the container, so that it is destroyed first.
        std::optional<OXController> controller;
        try {
            const test::FailingAllocation failing(allowed, 1L << 40);
            container = std::make_shared<OXViewContainer>(Rect{0, 0, 320, 240});
            controller.emplace(container);
        } catch (const std::bad_alloc&) {
            // Anything else fails the test.
        }
        if (controller) {
            break;
        }
        // A null container means that its own making failed. Otherwise it has outlived a half-made
        // controller, and the first three such containers must still draw the town.
        if (!container) {
            ++containersRefused;
        } else if (++controllersRefused <= 3) {
            drawsTheTown(container);
        }
    }
    // Shows that the loop met failures in both stages and did not pass for want of any.
    EXPECT_GT(containersRefused, 10);
    EXPECT_GT(controllersRefused, 0);
    drawsTheTown(std::make_shared<OXViewContainer>());
}

TEST(Controller, AsksForTheScreensOwnRateOnlyOfAFastScreen) {
    test::TestApplication application;
    // A screen of 60 gets 60 even when enabled, and one of 120 gets 60 while disabled. Enabled on
    // the fast screen the value is 0, which leaves the rate to the screen.
    for (const auto& [screenRate, enable, expected] :
         {std::tuple(60, true, 60), {120, false, 60}, {120, true, 0}}) {
        platform::Screen::Main().maximumFramesPerSecond = screenRate;
        test::TestHost host(application);
        host.controller.enableProMotionSupport(enable);
        EXPECT_EQ(dynamic_cast<bridge::MapContainer&>(*host.container->renderView())
                      .preferredFramesPerSecond(),
                  expected);
    }
}

TEST(Controller, WithoutItsBundleItAddsNoView) {
    test::TestApplication application;
    const auto container = std::make_shared<OXViewContainer>();
    // Replaces the container's own render view before the engine is initialized, so the engine is
    // started with this one.
    container->setRenderView(std::make_shared<bridge::GLMapContainer>(Rect{0, 0, 9, 9}, "", false));
    OXController controller(container);
    controller.setServiceSettings(application.settings());
    controller.initEngine();
    controller.startEngine();
    controller.startRendering();
    // The engine has been initialized, started and set to render, so NotReady does not come from a
    // step left out. The frame after it has to run without a view.
    EXPECT_EQ(controller.addView(application.town()), NotReady);
    application.frame();
}

}  // namespace
}  // namespace orvex::maps
