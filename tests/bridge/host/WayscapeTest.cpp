/*
 * Drives a panorama view against a sample town and a local test server, and checks what its
 * delegate and handlers hear, where it looks and how a linked map turns. `Heard` turns the
 * delegate's calls into strings in the order they come, so a test can compare whole sequences.
 * Requests are answered later, so a test settles the host before it looks at results. Links to a
 * map are made in a frame, while unlinking shows at once. Angles are in radians, with a pan of 0
 * to the north and a quarter turn to the east.
 */
#include <gmock/gmock.h>
#include <orvex/maps.h>

#include <numbers>

#include "app/IAppEngine.h"
#include "app/IAppPlatformInterface.h"
#include "app/api/gui/Logo.h"
#include "app/event/PanoramaEvent.h"
#include "math/coords/GeoCoords2.h"
#include "panorama/app/api/WayscapeSystemGuiManager.h"
#include "support/host/TestHost.h"
#include "support/platform/Pixels.h"

namespace orvex::maps {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

constexpr double kPi = std::numbers::pi;

/// Writes down what it hears, as "result 101" and the like.
struct Heard final : WayscapeEventDelegate {
    void wayscapeResultDidReceivedWithWayscape(Wayscape&, const std::string& panoID,
                                               const MapPoint& position) override {
        heard.push_back("result " + panoID);
        lastPosition = position;
    }
    void panoramaUpdated(const std::string& panoID) override {
        heard.push_back("updated " + panoID);
    }
    void noWayscapeResult(Wayscape&) override { heard.emplace_back("none"); }
    void wayscapeRequestDidFailed(Wayscape&) override { heard.emplace_back("failed"); }
    void invalidWayscapeRequest(Wayscape&) override { heard.emplace_back("invalid"); }
    void wayscapeFocusDidChangedWithWayscape(Wayscape&, bool focus) override {
        heard.push_back(focus ? "focus" : "unfocus");
    }
    void wayscapeDidResized(Wayscape&) override { heard.emplace_back("resized"); }
    void wayscapeDidTappedWithWayscape(Wayscape&, const Point& point) override {
        heard.push_back("tapped " + std::to_string(int(point.x)) + "," +
                        std::to_string(int(point.y)));
    }

    /// Only those of one kind.
    std::vector<std::string> of(const std::string& kind) const {
        // Matches by prefix: "focus" finds "focus" but not "unfocus", and "updated 101" narrows
        // the search to one panorama.
        std::vector<std::string> found;
        for (const std::string& each : heard) {
            if (each.starts_with(kind)) {
                found.push_back(each);
            }
        }
        return found;
    }

    std::vector<std::string> heard;
    MapPoint lastPosition;
};

/// A panorama view that fills the window, as a host makes it.
class WayscapeHost : public testing::Test {
protected:
    // Done here and not in a constructor because the ASSERT macros return from the function, and a
    // fatal failure in SetUp keeps the test body from running.
    void SetUp() override {
        host.start();
        ASSERT_EQ(host.controller.addView(WayscapeInfo("pano", "orvex_wayscape"),
                                          host.container->bounds().size()),
                  AddViewResult::Ready);
        wayscape = host.controller.getView<Wayscape>("pano");
        ASSERT_TRUE(wayscape);
        wayscape->setEventDelegate(delegate);
    }

    MapPoint placeOf(const std::string& id) const {
        // The id must be one of the sample town's, as the result of `find` is dereferenced
        // unchecked. The town keeps places in projected coordinates; they are turned into degrees,
        // longitude first, to suit `MapPoint`.
        const service::Panorama& panorama = *application.service.panoramas().find(id);
        math::coords::GeoCoords2 place;
        place.from5181({panorama.place.x, panorama.place.y});
        const math::Vector2d degrees = place.toDegreeLonLat();
        return {degrees.x, degrees.y};
    }

    std::uint32_t centreColour() const {
        const auto picture = application.window.snapshot();
        // The middle of the 320 by 240 window at scale 1. Without a picture the answer is 0.
        return picture ? test::pixelAt(*picture, 160, 120) : 0;
    }

    test::TestApplication application{320, 240, 1, service::makeSampleTown(), 64};
    // Refers to `application`, so it must be declared after it and is destroyed before it.
    test::TestHost host{application};
    std::shared_ptr<Wayscape> wayscape;
    std::shared_ptr<Heard> delegate = std::make_shared<Heard>();
};

TEST_F(WayscapeHost, ARequestByPositionShowsAPanoramaAndTellsItsIdAndPlace) {
    ASSERT_EQ(wayscape->mapType(), MapType::Wayscape);
    // Taken before the first request, so that a different colour later shows that the panorama was
    // drawn.
    const std::uint32_t empty = centreColour();
    wayscape->requestWayscape(placeOf("101"), std::nullopt, WayscapeLookAt(kPi / 2, 0));
    host.settle();
    EXPECT_THAT(delegate->of("result"), ElementsAre("result 101"));
    EXPECT_NEAR(delegate->lastPosition.wgsCoord().longitude, placeOf("101").wgsCoord().longitude,
                1e-6);
    EXPECT_NEAR(delegate->lastPosition.wgsCoord().latitude, placeOf("101").wgsCoord().latitude,
                1e-6);
    // Unlike the result, an update is not held to a single call, so it is enough that one came.
    EXPECT_FALSE(delegate->of("updated 101").empty());
    EXPECT_NE(centreColour(), empty) << "the picture is drawn";
    EXPECT_NEAR(wayscape->pan(), kPi / 2, 0.01);
    EXPECT_NEAR(wayscape->tilt(), 0, 0.01);

    // By id, with a look-at towards a place: due east of 102 lies 103.
    wayscape->requestWayscape(placeOf("102"), "102", std::nullopt, WayscapeLookAt(placeOf("103")));
    host.settle();
    // The list grows over the test; the first entry is still the one from the request by position.
    EXPECT_THAT(delegate->of("result"), ElementsAre("result 101", "result 102"));
    EXPECT_NEAR(wayscape->pan(), kPi / 2, 0.02);
}

TEST_F(WayscapeHost, NoResultAFailureAndAnInvalidRequestEachHaveTheirOwnCall) {
    wayscape->requestWayscape(MapPoint(127.9, 36.1));  // far from every panorama
    host.settle();
    // Compares the whole list and not one kind, so a stray call of another kind would fail here
    // too.
    EXPECT_THAT(delegate->heard, ElementsAre("none"));

    application.service.server().setFault("/", {.status = 500});
    wayscape->requestWayscape(placeOf("101"));
    host.settle();
    // The fault stays in force until it is cleared, so the host settles first and the request
    // meets it.
    application.service.server().clearFaults();
    EXPECT_THAT(delegate->heard, ElementsAre("none", "failed"));

    // The engine's word for a request it could not take.
    host.container->getEngine()->getAppPlatformInterface()->onWayscapeRequestResultReceived(
        "pano", app::event::PanoramaRequestEventActionType::InvalidRequest, "", {}, {}, {});
    // No frame runs between the engine's call and this check, so the delegate must have been told
    // before that call returned.
    EXPECT_THAT(delegate->heard, ElementsAre("none", "failed", "invalid"));
}

TEST_F(WayscapeHost, ADragTurnsItUnlessPansAreSwitchedOff) {
    wayscape->requestWayscape(placeOf("101"), std::nullopt, WayscapeLookAt(0, 0));
    host.settle();
    const auto drag = [&] {
        application.window.sendTouches(platform::TouchPhase::Began, {{1, {100, 120}}});
        application.frame();
        // Twenty moves of 4 points, each in a frame of its own, carry the finger from x = 100 to
        // 180.
        for (int step = 1; step <= 20; ++step) {
            application.window.sendTouches(platform::TouchPhase::Moved,
                                           {{1, {100.0 + step * 4, 120}}});
            application.frame();
        }
        // The finger rests before it lifts, which keeps a fling out of the turn that is measured.
        application.runFor(200ms);
        application.window.sendTouches(platform::TouchPhase::Ended, {{1, {180, 120}}});
        application.frame();
        host.settle();
    };
    wayscape->setGestureEnable(GestureType::Pan, false);
    drag();
    // `std::remainder` folds the angle into the range from -π to π, so a small turn to the west
    // reads as a small negative number: 6.0 becomes about -0.28.
    EXPECT_NEAR(std::remainder(wayscape->pan(), 2 * kPi), 0, 1e-3);
    wayscape->setGestureEnable(GestureType::Pan, true);
    // Starts from the pan of 0 that the first drag left unchanged, so the bounds below measure
    // this drag alone.
    drag();
    // To the right the picture follows the finger, and the view turns to the west.
    EXPECT_LT(std::remainder(wayscape->pan(), 2 * kPi), -0.2);
    EXPECT_GT(std::remainder(wayscape->pan(), 2 * kPi), -kPi / 2);
}

TEST_F(WayscapeHost, TapResizeAndFocusReachTheHandlersAndThenTheDelegate) {
    // Handlers write here how many calls the delegate had at that moment. A 0 shows that the
    // handler ran first.
    std::vector<std::string> order;
    const auto target = std::make_shared<int>(0);
    auto tapped =
        wayscape->addWayscapeTappedEventHandler(target, [&](const ViewInteractionEventParam& tap) {
            EXPECT_EQ(tap.view.get(), wayscape.get());
            order.push_back("handler tapped " + std::to_string(int(tap.point.x)));
            order.push_back("delegate had " + std::to_string(delegate->of("tapped").size()));
        });
    auto resized =
        wayscape->addViewResizedEventHandler(target, [&](const std::shared_ptr<Wayscape>&) {
            order.push_back("handler resized, delegate had " +
                            std::to_string(delegate->of("resized").size()));
        });
    auto focused = wayscape->addFocusChangedEventHandler(target, [&](const bool& focus) {
        order.push_back(focus ? "handler focus" : "handler unfocus");
    });

    application.tap({40, 50});
    EXPECT_THAT(delegate->of("tapped"), ElementsAre("tapped 40,50"));
    EXPECT_THAT(order, testing::Contains("handler tapped 40"));
    EXPECT_THAT(order, testing::Contains("delegate had 0"));
    // The one tap also gives the view the focus, which was not asked for separately.
    EXPECT_THAT(delegate->of("focus"), ElementsAre("focus"));
    EXPECT_THAT(order, testing::Contains("handler focus"));

    host.controller.resizeSubView(wayscape, Rect{0, 0, 200, 150});
    application.frame();
    application.frame();
    // Exactly one call over both frames: the second must not report the same size again.
    EXPECT_THAT(delegate->of("resized"), ElementsAre("resized"));
    EXPECT_THAT(order, testing::Contains("handler resized, delegate had 0"));
    // The view belongs to the fixture and outlives this body, while the handlers hold `order` by
    // reference, so they are taken off before it goes.
    tapped.dispose();
    resized.dispose();
    focused.dispose();
}

TEST_F(WayscapeHost, ALinkedMapFollowsAndRemovingEitherViewIsClean) {
    ASSERT_EQ(host.controller.addView(application.town("map"), Size{100, 80}),
              AddViewResult::Ready);
    const auto map = host.controller.getView<OrvexMap>("map");
    wayscape->linkMapView("map");
    application.frame();
    EXPECT_EQ(wayscape->linkedMapViewName(), "map");
    wayscape->requestWayscape(placeOf("101"), std::nullopt, WayscapeLookAt(kPi / 2, 0));
    host.settle();
    // The map turns with the panorama, to have east up: a three-quarter turn anticlockwise.
    EXPECT_NEAR(std::remainder(map->rotationAngle() - 3 * kPi / 2, 2 * kPi), 0, 0.01);
    wayscape->unlinkMapView();
    // No frame is needed here, unlike after `linkMapView`.
    EXPECT_EQ(wayscape->linkedMapViewName(), std::nullopt);

    wayscape->linkMapView("map");
    // No frame has run since the link was asked for, so the map goes while the link is still
    // waiting to be made.
    host.controller.removeView("map");
    application.runFor(100ms);
    // The panorama must still answer a request after the map it was to lead has gone.
    wayscape->requestWayscape(placeOf("102"));
    host.settle();
    host.controller.removeView("pano");
    application.runFor(100ms);
}

TEST_F(WayscapeHost, ALinkReachesOnlyAMapThatExistsAndSaysSo) {
    wayscape->requestWayscape(placeOf("101"), std::nullopt, WayscapeLookAt(kPi / 2, 0));
    host.settle();
    // Called twice with the same name, to tell a link to a map from a link to whatever bears its
    // name.
    const auto addMap = [&] {
        EXPECT_EQ(host.controller.addView(application.town("map"), Size{100, 80}),
                  AddViewResult::Ready);
        application.frame();
        return host.controller.getView<OrvexMap>("map");
    };
    // The map turns with the panorama, to have east up: a three-quarter turn anticlockwise.
    const auto turned = [](const OrvexMap& map) {
        // The difference is folded before it is compared, so angles a full turn apart count as
        // equal: -π/2 less 3π/2 is -2π, which folds to 0.
        return std::abs(std::remainder(map.rotationAngle() - 3 * kPi / 2, 2 * kPi)) < 0.01;
    };

    wayscape->linkMapView("map");
    // The link is tried in this frame, finds no map and is dropped; the map added next does not
    // take it up.
    application.frame();
    EXPECT_EQ(wayscape->linkedMapViewName(), std::nullopt) << "there is no such map yet";
    auto map = addMap();
    // Asks for another panorama than the one on show, looking east, so a linked map would have
    // turned.
    wayscape->requestWayscape(placeOf("102"), std::nullopt, WayscapeLookAt(kPi / 2, 0));
    host.settle();
    EXPECT_FALSE(turned(*map));
    EXPECT_EQ(wayscape->linkedMapViewName(), std::nullopt);

    wayscape->linkMapView("map");
    EXPECT_EQ(wayscape->linkedMapViewName(), std::nullopt) << "the link is made in a frame";
    application.frame();
    EXPECT_EQ(wayscape->linkedMapViewName(), "map");
    wayscape->requestWayscape(placeOf("101"), std::nullopt, WayscapeLookAt(kPi / 2, 0));
    host.settle();
    EXPECT_TRUE(turned(*map));

    host.controller.removeView("map");
    application.frame();
    EXPECT_EQ(wayscape->linkedMapViewName(), std::nullopt) << "the map has gone";
    // Takes the place of the handle to the removed map. The new map has the same name but was
    // never linked.
    map = addMap();
    EXPECT_EQ(wayscape->linkedMapViewName(), std::nullopt) << "a new map of the name";
    wayscape->requestWayscape(placeOf("102"), std::nullopt, WayscapeLookAt(kPi / 2, 0));
    host.settle();
    EXPECT_FALSE(turned(*map));
}

TEST_F(WayscapeHost, ALinkToANameThatNoMapHasLeavesTheMapLinkedBeforeFollowingAndNamed) {
    // Looks north to begin with, so the turn to the east later can be told from the starting
    // state.
    wayscape->requestWayscape(placeOf("102"), std::nullopt, WayscapeLookAt(0, 0));
    host.settle();
    ASSERT_EQ(host.controller.addView(application.town("map"), Size{100, 80}),
              AddViewResult::Ready);
    const auto map = host.controller.getView<OrvexMap>("map");
    const auto turned = [&] {
        return std::abs(std::remainder(map->rotationAngle() - 3 * kPi / 2, 2 * kPi)) < 0.01;
    };
    wayscape->linkMapView("map");
    application.frame();
    // The name is looked up in the next frame; when nothing bears it, the link already made stays.
    wayscape->linkMapView("nothing");
    application.frame();
    EXPECT_EQ(wayscape->linkedMapViewName(), "map") << "it still follows";
    wayscape->requestWayscape(placeOf("101"), std::nullopt, WayscapeLookAt(kPi / 2, 0));
    host.settle();
    EXPECT_TRUE(turned());

    wayscape->unlinkMapView();
    EXPECT_EQ(wayscape->linkedMapViewName(), std::nullopt);
    // The panorama turns back to the north. The map keeping its east-up angle is what shows that
    // the link has ended.
    wayscape->requestWayscape(placeOf("102"), std::nullopt, WayscapeLookAt(0, 0));
    host.settle();
    EXPECT_TRUE(turned()) << "it follows no more";
}

TEST_F(WayscapeHost, TheLogoTakesItsOriginAsItIsAndItsOffsetInHalfPointsAsTheMapsDoes) {
    wayscape->requestWayscape(placeOf("101"));
    host.settle();
    // Origin {2, 1} arrives in the engine as bottom and centre, vertical first. The offset is
    // doubled on the way: {8, 12} becomes (16, 24).
    wayscape->setLogoPosition({2, 1}, {8, 12});
    host.settle();
    const auto engine = host.container->getEngine();
    // Looks up the engine's own object for the view by name, as the check is on what the engine
    // holds and not on what the bridge was given.
    const auto system =
        app::api::WayscapeSystemGuiManager::Get(engine.get(), engine->getRenderView("pano").get());
    ASSERT_TRUE(system);
    ASSERT_TRUE(system->getLogoGui());
    const auto& transform = system->getLogoGui()->getViewTransform();
    EXPECT_EQ(transform.positionOrigin,
              (app::api::gui::LayoutInfo{app::api::gui::Vertical::Bottom,
                                         app::api::gui::Horizontal::Center}));
    EXPECT_EQ(transform.position, math::Vector2f(16, 24));
}

TEST_F(WayscapeHost, AViewThatHasGoneDoesNothingAndAnswersZero) {
    // A pan of 1 and the enabled state checked below differ from the answers expected at the end,
    // so those cannot be left-over values.
    wayscape->requestWayscape(placeOf("101"), std::nullopt, WayscapeLookAt(1, 0));
    host.settle();
    EXPECT_TRUE(wayscape->isEnabled());
    // The fixture's `wayscape` still holds the object, so the calls below reach one whose view has
    // gone.
    host.controller.removeView("pano");
    application.runFor(100ms);
    // Drops what was heard while the view lived; the half second below gives a late answer time to
    // show up.
    delegate->heard.clear();
    wayscape->requestWayscape(placeOf("102"));
    wayscape->linkMapView("nowhere");
    wayscape->setLogoPosition({2, 2}, {10, 10});
    wayscape->refresh();
    wayscape->setIsEnabled(true);
    application.runFor(500ms);
    EXPECT_EQ(wayscape->pan(), 0);
    EXPECT_EQ(wayscape->tilt(), 0);
    EXPECT_FALSE(wayscape->isEnabled());
    EXPECT_TRUE(delegate->heard.empty());
}

}  // namespace
}  // namespace orvex::maps
