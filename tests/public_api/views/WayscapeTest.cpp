/*
 * Drives a panorama view against a mocked bridge in both directions: calls on the view must reach
 * the bridge with the expected arguments, and events sent in through its native interface must
 * come out at a delegate or an event handler. The view and that native interface are one object,
 * created under the name "pano", which the expected bridge calls carry. The delegate hears nothing
 * until a test sets it on the view.
 */
#include <orvex/maps/Wayscape.h>

#include <gmock/gmock.h>

#include "public_api/views/LanInterface.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::Eq;
using testing::Optional;
using testing::Property;
using testing::Return;

// Writes each notice down as text, with the panorama id where one is passed, so one ordered list
// shows which methods ran and how often. The place of a result and the tapped point are not kept,
// so comparing entries cannot notice a wrong one.
struct Heard final : WayscapeEventDelegate {
    void wayscapeResultDidReceivedWithWayscape(Wayscape&, const std::string& panoID,
                                               const MapPoint&) override {
        heard.push_back("result " + panoID);
    }
    void panoramaUpdated(const std::string& panoID) override {
        heard.push_back("updated " + panoID);
    }
    void noWayscapeResult(Wayscape&) override { heard.emplace_back("none"); }
    void wayscapeRequestDidFailed(Wayscape&) override { heard.emplace_back("failed"); }
    void invalidWayscapeRequest(Wayscape&) override { heard.emplace_back("invalid"); }
    void wayscapeDidTappedWithWayscape(Wayscape&, const Point&) override {
        heard.emplace_back("tapped");
    }
    std::vector<std::string> heard;
};

class WayscapeView : public testing::Test {
protected:
    std::shared_ptr<test::MockBridge> bridge = std::make_shared<test::MockBridge>();
    std::shared_ptr<Wayscape> wayscape =
        LanInterface::createWayscapeWithName("pano", {0, 0, 300, 200}, bridge);
    // Refers to the object that `wayscape` owns, so it has to stay declared after it: members are
    // initialised in order of declaration.
    bridge::NativeEventDelegate& native = *wayscape;
    std::shared_ptr<Heard> delegate = std::make_shared<Heard>();
};

TEST_F(WayscapeView, ARequestSendsWhatItIsGivenAsGiven) {
    const MapPoint place(127.0, 37.5);
    EXPECT_CALL(bridge->panorama, requestWayscapeWithPanoViewName("pano", Eq(std::nullopt), place,
                                                                  Eq(std::nullopt), _));
    wayscape->requestWayscape(place);

    // An empty list stays a list; a look-at and an id go as they are.
    EXPECT_CALL(bridge->panorama,
                requestWayscapeWithPanoViewName(
                    "pano", Optional(std::string("7")), place, Optional(testing::IsEmpty()),
                    Optional(Property(&WayscapeLookAt::lookAtType, WayscapeLookAtType::PanTilt))));
    wayscape->requestWayscape(place, "7", std::vector<PanoramaMarker>{},
                              WayscapeLookAt(1.25, -0.5));
}

TEST_F(WayscapeView, PanAndTiltAreThoseOfTheMiddleOfTheView) {
    // The view is 300 by 200, so its middle is (150, 100); a question about another point would
    // not match.
    EXPECT_CALL(bridge->panorama, getPanoramaCameraOrientation(Point{150, 100}, "pano"))
        .WillRepeatedly(Return(bridge::EulerAngle{1.5, -0.25, 0}));
    EXPECT_DOUBLE_EQ(wayscape->pan(), 1.5);
    EXPECT_DOUBLE_EQ(wayscape->tilt(), -0.25);
}

TEST_F(WayscapeView, LinkingNamesTheMapThatTheBridgeSaysFollowsAndUnlinkingAlwaysSends) {
    EXPECT_CALL(bridge->panorama, unbindMinimap("pano"));
    wayscape->unlinkMapView();
    EXPECT_CALL(bridge->panorama, getMinimapName("pano")).WillRepeatedly(Return("map"));
    // The bridge would already answer "map" here, so the missing name shows that the view reports
    // none before it has been linked itself.
    EXPECT_EQ(wayscape->linkedMapViewName(), std::nullopt) << "nothing was linked";
    EXPECT_CALL(bridge->panorama, bindMinimapWithMapViewName("map", "pano"));
    wayscape->linkMapView("map");
    EXPECT_EQ(wayscape->linkedMapViewName(), "map");

    // gMock tries the newest matching expectation first, so this answer takes over from "map". The
    // view has to ask the bridge again and not repeat the name it was linked with.
    EXPECT_CALL(bridge->panorama, getMinimapName("pano")).WillRepeatedly(Return("other"));
    EXPECT_EQ(wayscape->linkedMapViewName(), "other") << "linked before, it still follows";
    EXPECT_CALL(bridge->panorama, getMinimapName("pano")).WillRepeatedly(Return(""));
    EXPECT_EQ(wayscape->linkedMapViewName(), std::nullopt);
}

TEST_F(WayscapeView, NativeEventsReachTheDelegateEachByItsOwnMethod) {
    wayscape->setEventDelegate(delegate);
    native.onWayscapeRequestResultReceived("101", MapPoint(127, 37.5), {}, {});
    native.onPanoramaUpdated("101");
    native.onNoResult();
    native.onRequestFailed();
    native.onInvalidRequest();
    native.onViewClicked(ClickType::DoubleTap, {1, 2});  // only single taps count
    native.onViewClicked(ClickType::Tap, {1, 2});
    EXPECT_THAT(delegate->heard,
                ElementsAre("result 101", "updated 101", "none", "failed", "invalid", "tapped"));

    // Without a delegate the notices are dropped, and the events still fire.
    wayscape->setEventDelegate(nullptr);
    const auto target = std::make_shared<int>(0);
    int taps = 0;
    auto token = wayscape->addWayscapeTappedEventHandler(
        target, [&](const ViewInteractionEventParam&) { ++taps; });
    // The handler was added after the earlier clicks, so the count of one comes from this tap
    // alone.
    native.onViewClicked(ClickType::Tap, {1, 2});
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace orvex::maps
