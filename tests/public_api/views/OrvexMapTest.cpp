/*
 * Tests the map from both sides: what host calls send to the mocked bridge, and what native
 * callbacks tell the host. The fixture creates a map named "main" on a MockBridge and makes Host
 * its delegate, then plays the native side through two references to the map's own callback
 * interfaces. Host writes down what it hears as short strings, so the order of handlers and
 * delegate can be compared as one list. The last two tests leave the map aside and cover the
 * search for the resource bundle.
 */
#include <orvex/maps/OrvexMap.h>

#include <orvex/maps/APIResources.h>

#include "public_api/views/LanInterface.h"
#include "support/Paths.h"
#include "support/base/ShortCalls.h"
#include "support/platform/IsolatedApplication.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::Return;

/// Is both the delegate and the target of handlers, and writes down who was told what.
struct Host : OrvexMapEventDelegate {
    using Text = const std::string&;

    void orvexMapFocusDidChangedWithOrvexMap(OrvexMap&, bool focus) override {
        say(focus ? "focus" : "blur");
    }
    void orvexMapDidResized(OrvexMap&) override { say("resized"); }
    void orvexMapMarginDidUpdated(OrvexMap&) override { say("margins"); }
    void orvexMapDidTappedWithOrvexMap(OrvexMap&, const Point&) override { say("tap"); }
    void terrainDidTappedWithOrvexMap(OrvexMap&, const MapPoint&) override { say("ground"); }
    void terrainDidLongPressedWithOrvexMap(OrvexMap&, const MapPoint&) override { say("press"); }
    void poiDidTappedWithOrvexMap(OrvexMap&, Text layer, Text poi, const MapPoint&) override {
        say(layer + "/" + poi);
    }
    void compassDidTappedWithOrvexMap(OrvexMap&) override { say("compass"); }
    void cameraWillMoveWithOrvexMap(OrvexMap&, MoveBy) override { say("moving"); }
    void cameraDidStoppedWithOrvexMap(OrvexMap&, MoveBy) override { say("stopped"); }
    void onViewInfoChangedWithOrvexMap(OrvexMap&, Text name) override { say("now " + name); }
    void onViewInfoChangeFailureWithOrvexMap(OrvexMap&, Text name) override { say("not " + name); }

    void say(Text what) { heard.push_back(what); }
    // Empties the record as it returns it, so that each case in a table starts from nothing.
    std::vector<std::string> take() { return std::exchange(heard, {}); }

    std::vector<std::string> heard;
};

// The generic second parameter lets one helper serve events with different parameter types. The
// pointer is captured as it is, so the text must outlive the handler; the callers pass literals.
auto saying(const char* what) {
    return [what](Host& host, const auto&) { host.say(what); };
}

class OrvexMapTest : public testing::Test {
protected:
    // The members below are initialised before this body runs, so the map and the host both exist
    // here.
    OrvexMapTest() { map->setEventDelegate(host); }

    std::shared_ptr<test::MockBridge> bridge = std::make_shared<test::MockBridge>();
    std::shared_ptr<OrvexMap> map =
        LanInterface::createMapviewWithName("main", {10, 20, 300, 200}, bridge);
    // These references do not keep the map alive and must not be used once the last owner lets go
    // of it. They must also stay declared after the map they bind to.
    bridge::NativeEventDelegate& native = *map;
    bridge::ViewChangeDelegate& changes = *map;
    std::shared_ptr<Host> host = std::make_shared<Host>();
    const CameraUpdate anyMove = CameraUpdate::make(CameraTransform());
};

TEST_F(OrvexMapTest, SettersSendOnlyWhatTheyShould) {
    // The expectations must be met in the order they are written, even across the different parts
    // of the bridge.
    const testing::InSequence order;
    EXPECT_CALL(bridge->viewInfo, setViewport("main", Rect{0, 0, 1, 200}, _));
    // This is the rectangle the map was created with, so nothing is sent. The next one is, with
    // its width of 0.5 raised to 1.
    map->setViewRect({10, 20, 300, 200});
    map->setViewRect({0, 0, 0.5, 200});

    EXPECT_CALL(bridge->camera, setAnimationEnabled(false, "main"));
    // Animation starts enabled, so true sends nothing, the first false is sent, and the repeated
    // false is dropped.
    for (const bool enabled : {true, false, false}) {
        map->setCameraAnimationEnabled(enabled);
    }

    EXPECT_CALL(bridge->systemLayers, setLabelLayersClickable(true, "main"));
    EXPECT_CALL(bridge->systemLayers, setLabelScale(PoiScaleType::Regular, "main"));
    // Unlike the animation switch, these setters send even when the value is the current one.
    map->setPoiClickable(map->poiClickable());
    map->setPoiScale(map->poiScale());

    EXPECT_CALL(bridge->attributes, setBuildingScale(1, "main"));
    EXPECT_CALL(bridge->attributes, setBuildingScale(-2, "main"));
    // 3.5 arrives as 1, while -2 passes through unchanged.
    map->setBuildingScale(3.5);
    map->setBuildingScale(-2);

    EXPECT_CALL(bridge->viewInfo, setVirtualViewport(EdgeInsets{1, 2, 3, 4}, _, "main"));
    EXPECT_CALL(bridge->viewInfo, setVirtualViewport(EdgeInsets(), _, "main"));
    map->setMargins({1, 2, 3, 4});
    EXPECT_EQ(map->margins().bottom, 3);
    map->resetMargins();

    EXPECT_CALL(bridge->viewInfo, changeViewInfoWithAppName("app", "night", "main", false));
    EXPECT_CALL(bridge->viewInfo, showOverlay("traffic", "main"));
    EXPECT_CALL(bridge->systemLayers, setLabelLanguage("ko", "main"));
    EXPECT_CALL(bridge->systemLayers, hideTileLabelLayers("main"));
    EXPECT_CALL(bridge->navigation, setGestureEnable(false, GestureType::Tilt, "main"));
    map->changeViewInfo("app", "night");
    map->showOverlay("traffic");
    map->setLanguage(LanguageCode("ko"));
    map->setPoiEnabled(false);
    // The host names the gesture first, but the bridge takes the flag first.
    map->setGestureEnable(GestureType::Tilt, false);
}

TEST_F(OrvexMapTest, APositionIsAskedForOnlyInsideTheViewAndAtItsCorners) {
    // The fake camera echoes the coordinates it is given, so the answer shows what was sent:
    // (299.9, 0.9) arrives as (299, 0), the fractions cut off.
    EXPECT_CALL(bridge->camera, getMapPoint("main", _, _)).WillRepeatedly([](auto, auto x, auto y) {
        return MapPoint(double(x), double(y));
    });
    // Points count from the view's own corner, not from its position at (10, 20). The right and
    // bottom edges are outside, so (300, 100) and (100, 200) give an empty MapPoint, yet the
    // corners (300, 200) and (0, 200) are let through. NaN gives the empty point too.
    const std::pair<Point, MapPoint> cases[] = {
        {{0, 0}, {0, 0}},     {{299.9, 0.9}, {299, 0}}, {{300, 200}, {300, 200}},
        {{0, 200}, {0, 200}}, {{300, 100}, {}},         {{100, 200}, {}},
        {{-0.5, 5}, {}},      {{std::nan(""), 5}, {}},
    };
    for (const auto& [point, expected] : cases) {
        EXPECT_EQ(map->getPosition(point), expected) << point.x << ", " << point.y;
    }
}

TEST_F(OrvexMapTest, OnePointAlwaysFitsAndMoreAreTriedAgainstTheView) {
    // A single point is answered without the camera: the mock would have returned false by
    // default.
    EXPECT_TRUE(map->canShow({{127, 37}}, 99));
    // What the shorter call leaves out is filled in with the map's view rectangle, 0 and 1.
    EXPECT_CALL(bridge->camera, canShowArea(_, map->viewRect(), 12, 0, 1, "main"));
    EXPECT_CALL(bridge->camera, canShowArea(_, Rect{0, 0, 5, 5}, 12, 0.5, 2, "main"));
    // False is the mock's default answer; these calls check the arguments that are passed on.
    EXPECT_FALSE(map->canShow({{127, 37}, {128, 38}}, 12));
    EXPECT_FALSE(map->canShow({{127, 37}, {128, 38}}, 12, Rect{0, 0, 5, 5}, 0.5, 2));
}

TEST_F(OrvexMapTest, FactoriesFillInFromTheCamera) {
    using bridge::Vector3;
    EXPECT_CALL(bridge->camera, getTargetPoint("main")).WillRepeatedly(Return(Vector3{0, 0, 500}));
    EXPECT_CALL(bridge->camera, getCameraPosition(_)).WillRepeatedly(Return(Vector3{9, 9, 500}));
    EXPECT_CALL(bridge->camera, getCameraOrientation("main"))
        .WillRepeatedly(Return(bridge::EulerAngle{0, 0.25, -1}));
    // Factories given level 15 take the height 1500 from here, while the others keep the current
    // 500.
    EXPECT_CALL(bridge->camera, getHeightAtLevel(15, true, "main")).WillRepeatedly(Return(1500));

    // The expected point comes from the factory itself, because turning the target into
    // coordinates may round; the latitude is checked on its own with a tolerance.
    const MapPoint here = CameraUpdate::make(*map).cameraPosition()->targetPoint();
    EXPECT_NEAR(here.wgsCoord().latitude, 0, 1e-9);
    const MapPoint there(127, 37.5);
    // Each pair holds a factory's result and the same update written out. Values that are not
    // passed come from the camera, with the orientation's -1 placed before its 0.25. The final
    // flag is true just for the factory that changes the two angles alone.
    const std::pair<CameraUpdate, CameraUpdate> cases[] = {
        {CameraUpdate::make(*map), {{here, 500, -1, 0.25}, false}},
        {CameraUpdate::make(there, *map), {{there, 500, -1, 0.25}, false}},
        {CameraUpdate::make(15, *map), {{here, 1500, -1, 0.25}, false}},
        {CameraUpdate::make(there, 15, *map), {{there, 1500, -1, 0.25}, false}},
        {CameraUpdate::make(there, 15, 2, 0.5, *map), {{there, 1500, 2, 0.5}, false}},
        {CameraUpdate::make(2, 0.5, *map), {{here, 500, 2, 0.5}, true}},
    };
    for (const auto& pair : cases) {
        // The loop variable refers into the array, so subtracting the array's start gives the
        // index of the case.
        EXPECT_EQ(pair.first, pair.second) << "case " << &pair - cases;
    }

    const CameraAnimationOptions slowly{.durationInMillis = 900};
    // A reset keeps the current point and height and sets both angles to 0, with the same true
    // flag as the factory for angles alone.
    EXPECT_CALL(bridge->camera, animateCameraWithCameraUpdate(CameraUpdate({here, 500, 0, 0}, true),
                                                              slowly, "main", false, _));
    map->resetCameraOrientation(slowly);
}

TEST_F(OrvexMapTest, CameraCallbacksAreOneQueueThatTheyMayAddTo) {
    // The flag before the last argument tells the bridge whether a callback was given: true for
    // three of the requests, false for the animation without one.
    EXPECT_CALL(bridge->camera, moveCameraWithCameraUpdate(anyMove, "main", true, _)).Times(2);
    EXPECT_CALL(bridge->camera, animateCameraWithCameraUpdate(_, _, "main", true, _));
    EXPECT_CALL(bridge->camera, animateCameraWithCameraUpdate(_, _, "main", false, _));
    map->moveCamera(anyMove, [&] {
        host->say("first");
        // This request is made while "first" is running and "second" already waits, so "third"
        // goes behind it. The queue must allow adding from inside a callback.
        map->moveCamera(anyMove, [&] { host->say("third"); });
    });
    map->animateCamera(anyMove);
    map->animateCamera(anyMove, {}, [&] { host->say("second"); });
    for (int i = 0; i < 4; ++i) {
        native.onCameraCallback(true);
    }
    EXPECT_THAT(host->heard, ElementsAre("first", "second", "third"));
}

// A request that failed before the camera took it on carries its own callback, which leaves the
// queue from where it stands: the callbacks of the requests around it keep their turns.
TEST_F(OrvexMapTest, ARequestThatTheCameraDidNotTakeOnCallsBackItsOwnCallbackAndNoOther) {
    std::vector<bridge::CameraUntaken> untaken(3);
    EXPECT_CALL(bridge->camera, moveCameraWithCameraUpdate(anyMove, "main", true, _))
        .WillOnce(testing::SaveArg<3>(&untaken[0]))
        .WillOnce(testing::SaveArg<3>(&untaken[1]))
        .WillOnce(testing::SaveArg<3>(&untaken[2]));
    for (const char* name : {"first", "second", "third"}) {
        map->moveCamera(anyMove, [&, name] { host->say(name); });
    }
    // Runs "second" from the middle of the queue, although "first" was asked for earlier and still
    // waits.
    untaken[1]();
    EXPECT_THAT(host->take(), ElementsAre("second"));
    untaken[1]();  // It is no longer waiting.
    native.onCameraCallback(true);
    native.onCameraCallback(true);
    EXPECT_THAT(host->take(), ElementsAre("first", "third"));
}

TEST_F(OrvexMapTest, EachKindOfClickReachesItsHandlersAndThenTheDelegate) {
    map->addMapTappedEventHandler(host, saying("T"));
    map->addTerrainTappedEventHandler(host, saying("G"));
    map->addTerrainLongPressedEventHandler(host, saying("P"));
    map->addPoisTappedEventHandler(
        host, [&](const PoisInteractionEventParam& tap) { host->say(tap.poiID); });
    // A double tap reaches the terrain and label listeners but not the map's tap, and a long press
    // reaches just the terrain's. In each kind the handler speaks before the delegate.
    const std::pair<ClickType, std::vector<std::string>> cases[] = {
        {ClickType::Tap, {"T", "tap", "G", "ground", "api_7", "shops/api_7"}},
        {ClickType::DoubleTap, {"G", "ground", "api_7", "shops/api_7"}},
        {ClickType::LongPress, {"P", "press"}},
        {ClickType::Other, {}},
    };
    for (const auto& [type, expected] : cases) {
        native.onViewClicked(type, {});
        native.onTerrainClicked(type, {});
        // One leading "api_" is taken off the item's id, so "api_api_7" becomes "api_7" and keeps
        // its second one.
        native.onLabelItem("api_api_7", "shops", type, {});
        EXPECT_EQ(host->take(), expected) << int(type);
    }
    // The prefix counts only at the start, so this id stays whole.
    native.onLabelItem("my_api_7", "shops", ClickType::Tap, {});
    EXPECT_EQ(host->take().back(), "shops/my_api_7");
}

TEST_F(OrvexMapTest, OtherHappeningsReachTheirHandlersAndThenTheDelegate) {
    map->addCameraWillMovedEventHandler(host, saying("W"));
    map->addCameraStoppedEventHandler(host, saying("S"));
    map->addFocusChangedEventHandler(host, saying("F"));
    map->addViewResizedEventHandler(host, saying("R"));
    map->addMarginUpdatedEventHandler(host, saying("M"));
    map->addCompassTappedEventHandler(host, saying("C"));
    // The first answer serves the change and the second the failure, where a missing name reaches
    // the delegate as an empty string: "not ".
    EXPECT_CALL(bridge->viewInfo, getViewInfoName("main"))
        .WillOnce(Return("night"))
        .WillOnce(Return(std::nullopt));

    native.onMoveStarted(MoveBy::Pan);
    native.onMoveEnded(MoveBy::Pan);
    native.onFocusChanged(false, {});
    // A click on another GUI leaves no trace in the list; the compass is recognised by the name
    // "system_compass".
    native.onGuiClicked("sg_other", "");
    native.onGuiClicked("system_compass", "");
    changes.resizeCallback();
    changes.onMarginUpdated();
    changes.onViewInfoChanged();
    changes.onViewInfoChangeFailure();
    EXPECT_THAT(host->heard, ElementsAre("W", "moving", "S", "stopped", "F", "blur", "C", "compass",
                                         "R", "resized", "M", "margins", "now night", "not "));
}

TEST_F(OrvexMapTest, AHandlerMayLetGoOfTheMapAndOfTheDelegate) {
    // The target is separate from the host, because the handler lets go of the host while it runs.
    const auto target = std::make_shared<int>();
    const std::weak_ptr<OrvexMap> watched = map;
    map->addMapTappedEventHandler(target, [&](const ViewInteractionEventParam&) {
        // This drops the fixture's hold on the map in the middle of the map's own callback, which
        // still has the delegate's turn ahead. The map must last until that call returns and must
        // be gone after it.
        map.reset();
        host.reset();
    });
    native.onViewClicked(ClickType::Tap, {});
    EXPECT_TRUE(watched.expired());
}

TEST(APIResources, TheApplicationsOwnBundleComesFirstAndTheFrameworksLast) {
    const test::IsolatedApplication isolated;
    const test::TempDirectory& resources = isolated.home();
    platform::Application::Shared().setMainBundle({.path = resources.path()});
    // The main bundle is an empty directory at this point, so the search falls through to the
    // framework's bundle. With false that last step is left out and nothing is found.
    EXPECT_EQ(APIResources::resourceBundle(true)->path + "/assets", test::bundlePath());
    EXPECT_FALSE(APIResources::resourceBundle(false));

    // The names go from weaker to stronger: "bundle" beats the framework's, and then the second
    // name beats "bundle", which is still there. In the reverse order the loop's second check
    // would fail.
    for (const std::string name : {"bundle", "OrvexMapsOpenApiBundle.bundle"}) {
        resources.write(name + "/file", "");
        EXPECT_EQ(APIResources::resourceBundle(true)->path, resources.path(name));
    }
}

TEST(APIResources, ABundleThatMemoryRunsOutForIsNothingWithOneLineAndTheNextCallFindsIt) {
    const test::IsolatedApplication isolated;
    std::optional<platform::Bundle> bundle;
    test::SweepShortCalls({"resourceBundle", false,
                           [&] { bundle = APIResources::resourceBundle(); },
                           [&] { return std::string(bundle ? "found" : "nothing"); }});
    // Holds the answer of the sweep's last call, which must have found the bundle; stopping here
    // keeps the next line from reading an empty optional.
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->path + "/assets", test::bundlePath());
}

}  // namespace
}  // namespace orvex::maps
