// Views and engines that go at awkward moments. Much of what these tests protect shows only under
// the address sanitiser.

#include <algorithm>

#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/host/Lakeside.h"

namespace orvex::test {
namespace {

using maps::OrvexMap;
using namespace std::chrono_literals;

/// Runs frames until the service has been asked for a tile. It answers when it gets to it.
void awaitTilesInFlight(Lakeside& world) {
    // Requests logged before this point would satisfy the wait at once, so they are cleared and
    // only a tile asked for from now on counts. The assertion leaves this helper alone: on a
    // timeout the failure is recorded, but the caller carries on.
    world.service.server().clearRequests();
    ASSERT_TRUE(waitUntil([&] {
        world.frame(0ms);
        return std::ranges::any_of(world.service.server().requests(),
                                   [](const service::Request& request) {
                                       return request.path.find("/tiles/") != std::string::npos;
                                   });
    }));
}

// Each test body begins with a started host whose map at kLake still has tile requests
// outstanding. Whatever it then stops, removes or destroys therefore goes while loading is under
// way.
class Teardown : public testing::Test {
protected:
    Teardown() {
        host->start();
        map = addMap(*host, kLake);
        awaitTilesInFlight(world);
    }

    // This body runs before any member of this class is destroyed, so it judges what was logged up
    // to the end of the test, not the destruction of a remaining host that follows.
    ~Teardown() override { EXPECT_FALSE(log.contains("A command failed")); }

    maps::OXController& controller() { return host->controller; }

    // Settles first, because a freshly added map has not yet drawn the colour looked for.
    void expectToShow(std::uint32_t color) {
        host->settle();
        EXPECT_EQ(world.colorAt({200, 150}), color);
    }

    // The order of these members matters. The log is built first, so it hears everything the
    // others do, and in reverse the map handle goes before the host, and the host before the world
    // it was given.
    LogCapture log;
    Lakeside world;
    // Optional so that a test can destroy the host midway with reset() and build another in the
    // same world with emplace().
    std::optional<TestHost> host{world};
    std::shared_ptr<OrvexMap> map;
};

TEST_F(Teardown, AMoveThatIsStillQueuedAtTheStopIsDroppedAndTheEngineStartsAgain) {
    int callbacks = 0;
    map->moveCamera(goTo(kPark, *map), [&] { ++callbacks; });
    // No frame has run since the move was asked for, so it is still waiting when the engine stops.
    // Its callback must then be dropped, not called late by the frame that follows.
    controller().stopEngine();
    world.frame();
    controller().stopRendering();
    EXPECT_EQ(callbacks, 0);
    EXPECT_THROW(map->zoomLevel(), maps::OXInitializeException);

    host->start();
    ASSERT_TRUE(addMap(*host, kPark));
    expectToShow(kParkColor);
    // The old map belongs to the old run, whatever its name.
    EXPECT_THROW(map->refresh(), maps::OXInitializeException);
}

TEST_F(Teardown, TheStopCallsNoHandlerThatCouldThrowIntoIt) {
    // The handler would throw if it ran during the stop, since a map of a stopped engine answers
    // refresh() with OXInitializeException. After 50 of its 1000 ms the animation is still
    // running, so the stop has to discard it without calling back.
    map->animateCamera(goTo(kPark, *map), {.durationInMillis = 1000}, [&] { map->refresh(); });
    world.runFor(50ms);
    controller().stopEngine();
    EXPECT_FALSE(log.contains("Error while stop"));

    host->start();
    ASSERT_TRUE(addMap(*host, kPark));
    expectToShow(kParkColor);
}

TEST_F(Teardown, ANameCanBeRemovedAndAddedAgainWithinAFrame) {
    map->moveCamera(goTo(kCafe, *map));
    // No frame runs between the move, the two removals and the new map, so all of it is still
    // pending together. The second removal finds the name already given up and must not hit the
    // map added next.
    controller().removeView("map");
    controller().removeView("map");
    const auto second = addMap(*host, kPark);
    ASSERT_TRUE(second);

    // Neither the old map's move nor its removal befalls the new one.
    expectToShow(kParkColor);
    // Had the old move been matched by name alone, the new map would stand at kCafe.
    EXPECT_THAT(centreOf(*second), IsAt(kPark));
}

// The engine keeps running here, so the orphaned handle answers with zero, false or empty. After a
// stopped engine the same handle throws instead.
TEST_F(Teardown, ARemovedMapIsSilentAnswersZeroAndIgnoresChanges) {
    map->animateCamera(goTo(kPark, *map), {.durationInMillis = 1000},
                       [] { ADD_FAILURE() << "called back"; });
    world.frame();
    controller().removeView("map");
    // One change comes before the removal has seen a frame, the others after it. Both must be
    // ignored, and neither may set off the animation's callback.
    map->setMargins({.top = 10});
    world.frame();

    map->moveCamera(goTo(kPark, *map));
    map->setPoiEnabled(false);
    map->changeViewInfo("orvexmap", "raster");
    world.frame();
    EXPECT_EQ(map->zoomLevel(), 0);
    EXPECT_EQ(map->cameraHeight(), 0);
    EXPECT_EQ(map->buildingScale(), 0);
    EXPECT_FALSE(map->isEnabled());
    EXPECT_FALSE(map->canShow({kLake, kPark}, 10));
    EXPECT_TRUE(map->getSupportedLanguages().empty());
}

TEST_F(Teardown, AHandlerMayRemoveTheMapWhileANewStyleStopsItsMove) {
    // Taking on a style stops a running move, whose end the host hears mid-way.
    for (const bool stops : {false, true}) {
        map->animateCamera(goTo(kPark, *map), {.durationInMillis = 5000});
        world.runFor(50ms);
        int ends = 0;
        // The handler takes away the view or the whole engine while the style change that called
        // it is still under way. The 5000 ms animation has barely begun, so it is the new style
        // that ends it, and the end must be heard exactly once.
        map->addCameraStoppedEventHandler(map, [&, stops](const auto&) {
            ++ends;
            stops ? controller().stopEngine() : controller().removeView("map");
        });
        map->changeViewInfo("orvexmap", "raster");
        world.runFor(100ms);
        EXPECT_EQ(ends, 1) << stops;
        EXPECT_EQ(controller().getView("map"), nullptr) << stops;

        // Called in both rounds, although after a mere removeView the engine has not been stopped.
        host->start();
        map = addMap(*host, kPark);
        ASSERT_TRUE(map);
        expectToShow(kParkColor);
    }
}

TEST_F(Teardown, AHandlerMayStopTheEngineAtTheFirstOfTwoFingers) {
    // The first finger to come down moves the focus, and the host hears of that before the
    // engine has seen the second.
    int heard = 0;
    map->addFocusChangedEventHandler(map, [&](const auto&) {
        ++heard;
        controller().stopEngine();
    });
    // Both fingers arrive in one call, so the engine stops between the first contact and the
    // second. The rest of that call, and the later end of both touches, then meet a stopped
    // engine.
    world.window.sendTouches(platform::TouchPhase::Began, {{1, {150, 150}}, {2, {250, 150}}});
    world.frame();
    world.window.sendTouches(platform::TouchPhase::Ended, {{1, {150, 150}}, {2, {250, 150}}});
    world.frame();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(controller().engineStarted());

    host->start();
    ASSERT_TRUE(addMap(*host, kPark));
    expectToShow(kParkColor);
}

TEST_F(Teardown, AHandlerMayLetTheEngineGoWhenHidingTheMapStopsItsMove) {
    for (const bool destroys : {false, true}) {
        // The callback belongs to the move, so it runs while the engine is still busy hiding the
        // map. In the second round it destroys the whole host from there.
        map->animateCamera(goTo(kPark, *map), {.durationInMillis = 5000},
                           [&, destroys] { destroys ? host.reset() : controller().stopEngine(); });
        world.runFor(50ms);
        map->setIsEnabled(false);
        world.frame();
        // Throws in both rounds, which also proves that the callback ran: had it not, the engine
        // would still be up and the map would answer.
        EXPECT_THROW(map->zoomLevel(), maps::OXInitializeException) << destroys;

        if (!host) {
            host.emplace(world);
        }
        host->start();
        map = addMap(*host, kPark);
        ASSERT_TRUE(map);
        expectToShow(kParkColor);
    }
}

TEST_F(Teardown, ACallbackThatWillNeverRunDoesNotKeepItsMap) {
    for (const bool stops : {false, true}) {
        const std::weak_ptr<OrvexMap> weak = map;
        // The callback holds the very map that holds the callback, a ring that only dropping the
        // callback can break. Once the test lets go of its own handle, the weak pointer shows
        // whether that happened.
        map->animateCamera(goTo(kPark, *map), {.durationInMillis = 1000}, [held = map] {});
        map.reset();
        world.frame();
        stops ? controller().stopEngine() : controller().removeView("map");
        world.frame();
        EXPECT_TRUE(weak.expired()) << stops;
        // The first round only removed the view, so the engine can take a new map for the second.
        // After the stop no further round needs one.
        map = stops ? nullptr : addMap(*host, kLake);
    }
}

TEST_F(Teardown, TheDelegateStillFindsAViewThatIsAboutToGo) {
    int found = 0;
    host->delegate->onViewWillDestroyed = [&](maps::ViewBase& view) {
        // Adds one only if the name still leads to this very view. The two expected are "other",
        // through its removal, and "map", through the engine's stop.
        found += controller().getView(view.viewName()).get() == &view;
    };
    addMap(*host, kPark, 15, "other");
    controller().removeView("other");
    controller().stopEngine();
    EXPECT_EQ(found, 2);
    EXPECT_EQ(controller().getView("map"), nullptr);
}

TEST_F(Teardown, AMapMayOutliveItsContainer) {
    host.reset();
    world.frame();
    EXPECT_THROW(map->zoomLevel(), maps::OXInitializeException);
}

TEST_F(Teardown, TwoContainersComeAndGoIndependently) {
    // The left half goes to the first host and the right half to the second, so the points sampled
    // below, at x 100 and x 300, lie in the middle of each.
    host->container->setFrame({0, 0, 200, 300});
    map->setViewRect({0, 0, 200, 300});
    std::optional<TestHost> right(std::in_place, world, maps::Rect{200, 0, 200, 300});
    right->start();
    addMap(*right, kPark);
    // The second's start has paused the first.
    controller().startRendering();
    host->settle();
    right->settle();
    EXPECT_EQ(world.colorAt({100, 150}), kLakeColor);
    EXPECT_EQ(world.colorAt({300, 150}), kParkColor);

    map->moveCamera(goTo(kCafe, *map));
    // The left host is destroyed with tiles on their way, which must not disturb the right one in
    // the same world. Both maps are called "map", so each name counts only within its own
    // controller.
    awaitTilesInFlight(world);
    host.reset();
    const auto survivor = right->controller.getView<OrvexMap>("map");
    survivor->moveCamera(goTo(kLake, *survivor));
    right->settle();
    EXPECT_EQ(world.colorAt({300, 150}), kLakeColor);
}

// What a host may do from inside one of its handlers, and the happenings that call them.

enum class Deed { RemoveView, ReplaceView, StopEngine, RestartEngine, DestroyHost };
// The order here must match the words in wordFor, which are looked up by value.
enum class Happening {
    Tap,
    TerrainTap,
    Focus,
    DragStart,
    DragEnd,
    JumpStart,
    AnimationEnd,
    Resize,
    ViewInfoChange,
    Removal,
};

// The value serves as the index, so a new deed needs its word at the same place in the array, or
// the lookup goes wrong or past the end.
const char* wordFor(Deed deed) {
    const char* deeds[] = {"RemoveView", "ReplaceView", "StopEngine", "RestartEngine",
                           "DestroyHost"};
    return deeds[int(deed)];
}

const char* wordFor(Happening happening) {
    const char* happenings[] = {"Tap",       "TerrainTap",   "Focus",  "DragStart",      "DragEnd",
                                "JumpStart", "AnimationEnd", "Resize", "ViewInfoChange", "Removal"};
    return happenings[int(happening)];
}

// GoogleTest finds this by its name and prints the word in place of raw bytes when a case fails.
void PrintTo(Deed deed, std::ostream* out) {
    *out << wordFor(deed);
}

void PrintTo(Happening happening, std::ostream* out) {
    *out << wordFor(happening);
}

class TeardownInHandler : public Teardown,
                          public testing::WithParamInterface<std::tuple<Happening, Deed>> {
protected:
    // Serves both as the map's event delegate and as the owner under which handlers are
    // registered, so every happening ends in the one function `call`.
    struct Listener : maps::OrvexMapEventDelegate {
        void onViewInfoChangedWithOrvexMap(OrvexMap&, const std::string&) override { call(); }
        std::function<void()> call;
    };

    void commit(Deed deed) {
        // The fixture's handle goes first, so that it does not keep the map alive while one of the
        // map's own handlers is still running.
        map.reset();
        switch (deed) {
            case Deed::RemoveView:
                return controller().removeView("map");
            case Deed::ReplaceView:
                controller().removeView("map");
                addMap(*host, kPark);
                return;
            case Deed::StopEngine:
                return controller().stopEngine();
            case Deed::RestartEngine:
                controller().stopRendering();
                controller().stopEngine();
                host->start();
                addMap(*host, kPark);
                return;
            case Deed::DestroyHost:
                return host.reset();
        }
    }

    void bringAbout(Happening happening) {
        // Looks up `call` when the event comes, so it does whatever the test has put there.
        const auto handler = [this](const auto&) { listener->call(); };
        switch (happening) {
            case Happening::Tap:
                map->addMapTappedEventHandler(listener, handler);
                return world.tap({200, 150});
            case Happening::TerrainTap:
                // The one happening that waits for the map to settle; the others act on a map that
                // may still be loading.
                host->settle();
                map->addTerrainTappedEventHandler(listener, handler);
                return world.tap({200, 150});
            case Happening::Focus:
                map->addFocusChangedEventHandler(listener, handler);
                return world.tap({200, 150});
            case Happening::DragStart:
                map->addCameraWillMovedEventHandler(listener, handler);
                return world.drag({200, 150}, {150, 150});
            case Happening::DragEnd:
                map->addCameraStoppedEventHandler(listener, handler);
                return world.drag({200, 150}, {150, 150});
            case Happening::JumpStart:
                map->addCameraWillMovedEventHandler(listener, handler);
                return map->moveCamera(goTo(kCafe, *map));
            case Happening::AnimationEnd:
                // Here `call` itself is copied, so it must be set beforehand. The second animation
                // is handed over before the first has run its 30 ms, so the deed is done with
                // another one outstanding.
                map->animateCamera(goTo(kCafe, *map), {.durationInMillis = 30}, listener->call);
                return map->animateCamera(goTo(kLake, *map), {.consecutive = true});
            case Happening::Resize:
                map->addViewResizedEventHandler(listener, handler);
                return map->setViewRect({0, 0, 300, 300});
            case Happening::ViewInfoChange:
                map->setEventDelegate(listener);
                return map->changeViewInfo("orvexmap", "raster");
            case Happening::Removal:
                host->delegate->onViewWillDestroyed = handler;
                return controller().removeView("map");
        }
    }

    // The base class destroys the host after the listener is gone, and views that go then would
    // still be announced to a handler that uses it.
    ~TeardownInHandler() override {
        if (host) {
            host->delegate->onViewWillDestroyed = nullptr;
        }
    }

    const std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_P(TeardownInHandler, LeavesAHostThatCanShowAMap) {
    const auto [happening, deed] = GetParam();
    bool done = false;
    listener->call = [&, deed = deed] {
        // The flag is set before the deed, because a deed can bring about its own happening:
        // removing the view from within the removal handler would otherwise commit it again
        // without end.
        if (!std::exchange(done, true)) {
            commit(deed);
        }
    };
    bringAbout(happening);
    // Long enough for the 30 ms animation to end, so that each happening has had its chance.
    world.runFor(100ms);
    ASSERT_TRUE(done);

    if (!host) {
        host.emplace(world);
    }
    host->start();
    // Those two deeds have already added a map from inside the handler, and it must have survived
    // the return from it.
    if (deed != Deed::ReplaceView && deed != Deed::RestartEngine) {
        ASSERT_TRUE(addMap(*host, kPark));
    }
    ASSERT_TRUE(controller().getView("map"));
    EXPECT_EQ(controller().getView<OrvexMap>("map")->zoomLevel(), 15);
    expectToShow(kParkColor);
}

// Gives names such as StopEngineOnTap, which are unique and made of letters only, as GoogleTest
// demands.
std::string nameOf(const testing::TestParamInfo<TeardownInHandler::ParamType>& info) {
    const auto [happening, deed] = info.param;
    return std::string(wordFor(deed)) + "On" + wordFor(happening);
}

INSTANTIATE_TEST_SUITE_P(
    Each, TeardownInHandler,
    testing::Combine(testing::Values(Happening::Tap, Happening::TerrainTap, Happening::Focus,
                                     Happening::DragStart, Happening::DragEnd, Happening::JumpStart,
                                     Happening::AnimationEnd, Happening::Resize,
                                     Happening::ViewInfoChange),
                     testing::Values(Deed::RemoveView, Deed::ReplaceView, Deed::StopEngine,
                                     Deed::RestartEngine, Deed::DestroyHost)),
    nameOf);

// A controller is not destroyed from inside one of its own calls.
INSTANTIATE_TEST_SUITE_P(Farewell, TeardownInHandler,
                         testing::Combine(testing::Values(Happening::Removal),
                                          testing::Values(Deed::RemoveView, Deed::ReplaceView,
                                                          Deed::StopEngine, Deed::RestartEngine)),
                         nameOf);

TEST(TeardownRounds, FiftyHostsLeaveNothingBehind) {
    Lakeside world({160, 120});
    for (int round = 0; round < 50; ++round) {
        // Pointers to const void can watch both objects without naming their types, and being weak
        // they keep neither alive.
        std::weak_ptr<const void> engine;
        std::weak_ptr<const void> map;
        {
            TestHost host(world);
            host.start();
            engine = host.container->getEngine();
            // A new place each time, so that its tiles are not in the cache.
            map = addMap(host, {126.98 + 0.05 * round, 37.5});
            // Each host dies with requests unanswered, so a request that held on to its map or
            // engine would show below as a pointer that has not expired.
            awaitTilesInFlight(world);
        }
        ASSERT_TRUE(map.expired()) << round;
        ASSERT_TRUE(engine.expired()) << round;
    }
}

}  // namespace
}  // namespace orvex::test
