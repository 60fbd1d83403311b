/*
 * Sends application events into a test engine and checks which calls reach the host's view, with
 * which arguments and in what order. The fixture joins an event mediator, the iOS platform
 * interface and a native connector under one view name. A strict mock stands at the far end, so an
 * event that should stay silent fails its test if it is heard. Expected calls are set before the
 * event is dispatched to the dispatcher of its category. Other tests break the chain at one link
 * after another, let memory run out, or ask the platform interface for bitmaps.
 */
#include <orvex/platform/Screen.h>

#include <limits>

#include "app/event/AppEventDispatchers.h"
#include "bridge/event/AppPlatformInterfaceIos.h"
#include "bridge/event/EventMediator.h"
#include "bridge/event/NativeConnector.h"
#include "image/ImageData.h"
#include "support/base/FailingAllocation.h"
#include "support/content/Assets.h"
#include "support/engine/TestEngine.h"
#include "support/platform/IsolatedApplication.h"
#include "view/IRenderViewTouchManager.h"

namespace orvex::test {
namespace {

namespace event = app::event;
using Category = event::AppEventCategory;
using maps::ClickType;
using maps::MapPoint;
using testing::ElementsAre;
using Text = const std::string&;
using Texts = const std::vector<std::string>&;

/// 127 E, 37.5 N, by cs2cs.
const math::Vector3d kPlace{14137575.3307, 4509031.3931, 0};

// Compares in degrees, because the point arrives converted back from the projected metres of
// kPlace. The tolerance of 1e-7 degrees, about a centimetre on the ground, leaves room for
// rounding in that conversion.
MATCHER(IsThePlace, "") {
    return std::abs(arg.wgsCoord().longitude - 127) < 1e-7 &&
           std::abs(arg.wgsCoord().latitude - 37.5) < 1e-7;
}

struct MockView : bridge::NativeEventDelegate {
    MOCK_METHOD(void, onLabelItem, (Text, Text, ClickType, const MapPoint&));
    MOCK_METHOD(void, onTerrainClicked, (ClickType, const MapPoint&));
    MOCK_METHOD(void, onViewClicked, (ClickType, const maps::Point&));
    MOCK_METHOD(void, onGuiClicked, (Text, Text));
    MOCK_METHOD(void, onGui, (Text, Text, maps::AnimationState));
    MOCK_METHOD(void, onGuiMoveEvent, (Text, const MapPoint&));
    MOCK_METHOD(void, onMoveStarted, (maps::MoveBy));
    MOCK_METHOD(void, onCameraCallback, (bool));
    MOCK_METHOD(void, onWayscapeRequestResultReceived, (Text, const MapPoint&, Texts, Texts));
    MOCK_METHOD(void, onNoResult, ());
    MOCK_METHOD(void, onRequestFailed, ());
    MOCK_METHOD(void, onInvalidRequest, ());
};

/// From the engine's dispatchers, through mediator, platform interface and connector, to a view.
class EventPath : public testing::Test {
protected:
    EventPath() {
        // dispatch() dereferences the dispatcher it finds without a check, so the category has to
        // exist for this view before a map object event is sent.
        engine->getViewManager(*renderView)
            ->getAppEventManager()
            ->addEventCategory(Category::MapObject);
        // The mediator and the delegate below must be given the same name, since the name is what
        // ties an event of the view to its host delegate.
        mediator.emplace(engine.get(), "map");
        connector->setDelegate(view, "map");
        engine->setAppPlatformInterface(std::make_shared<app::AppPlatformInterfaceIos>(connector));
    }

    // Looks the dispatcher up again at each call and keeps nothing, so it goes on working after a
    // test has destroyed or remade the mediator.
    void dispatch(Category category, const base::event::Event& event) {
        event::FindEventDispatcher(*engine.get(), *renderView, category)->dispatch(event);
    }

    // With the whole chain in place this arrives as onCameraCallback(true), which makes it the
    // probe for whether the chain is joined.
    void finishCameraMove() {
        dispatch(Category::Camera, event::CameraApplicationEvent(
                                       nullptr, event::CameraApplicationEventType::Callback));
    }

    // The order of these members matters: the mediator is given the engine's raw pointer, so it is
    // declared after the engine and destroyed before it.
    IsolatedApplication application;
    TestEngine engine;
    std::shared_ptr<view::IRenderView> renderView = engine.addBareView();
    std::shared_ptr<bridge::NativeConnector> connector =
        std::make_shared<bridge::NativeConnector>();
    // Strict, so a call without an expectation is a failure and not a warning. The tests of silent
    // events rest on this.
    std::shared_ptr<MockView> view = std::make_shared<testing::StrictMock<MockView>>();
    // Optional, so that a test can destroy the mediator and make another in the middle of its run.
    std::optional<app::EventMediator> mediator;
    // Lives as long as the fixture, so the expectations set in a test body must be met in the
    // order they are written.
    testing::InSequence inOrder;
};

TEST_F(EventPath, ALabelClickNamesTheNearestLabelAndHowItWasTapped) {
    // The numbers 0, 1 and 4 have a click of their own. The others tried, 2, 7 and -1, are still
    // delivered, as Other.
    const std::pair<int, ClickType> cases[] = {{0, ClickType::Tap},   {1, ClickType::DoubleTap},
                                               {2, ClickType::Other}, {4, ClickType::LongPress},
                                               {7, ClickType::Other}, {-1, ClickType::Other}};
    for (const auto& [gesture, click] : cases) {
        event::MapLabelAppEvent hits(nullptr, event::MapPickEventType::Clicked, gesture);
        // Ids, types and positions are parallel lists, and the first entry of each is the one
        // reported. Both hits have the same position, so the id and the type are what tell "near"
        // from "far".
        for (const std::string which : {"near", "far"}) {
            hits.addId(which);
            hits.addType(which + " layer");
            hits.addPosition(kPlace);
        }
        EXPECT_CALL(*view, onLabelItem("near", "near layer", click, IsThePlace()));
        dispatch(Category::MapLabel, hits);
    }
}

TEST_F(EventPath, OfMapObjectsOnlyTheTerrainIsReported) {
    // Set once for two dispatches: the terrain hit uses it up, and a report of the buildings would
    // be one call too many.
    EXPECT_CALL(*view, onTerrainClicked(ClickType::Tap, IsThePlace()));
    for (const char* layer : {"terrain", "buildings"}) {
        event::MapObjectAppEvent hits(nullptr, event::MapPickEventType::Clicked);
        hits.setLayerName(layer);
        hits.addId("1");
        hits.addImpactPosition(kPlace);
        dispatch(Category::MapObject, hits);
    }
}

TEST_F(EventPath, ACameraMoveTellsItsGesture) {
    // The index is the gesture number and the element the expected MoveBy. Gesture 1 gives 0, 5
    // gives 2 and 11 gives 8, while 0, 3, 4 and 12 share the value 9.
    const int moveByOfGesture[] = {9, 0, 1, 9, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int gesture = 0; const int moveBy : moveByOfGesture) {
        EXPECT_CALL(*view, onMoveStarted(static_cast<maps::MoveBy>(moveBy)));
        dispatch(Category::Camera,
                 event::CameraApplicationEvent(
                     nullptr, event::CameraApplicationEventType::MoveStarted, gesture++));
    }
}

TEST_F(EventPath, ATapIsCutToWholePixelsAndThenMadePoints) {
    // The cut comes before the division: 301.7 becomes 301 and then 100.33 points, where dividing
    // first would give 100.57. Likewise 99.2 becomes 99 and then 33.
    platform::Screen::Main().scale = 3;
    EXPECT_CALL(*view, onViewClicked(ClickType::Tap, maps::Point{301.0 / 3, 33}));
    renderView->getRenderViewTouchManager()->sendTapEvent({301.7f, 99.2f});
}

TEST_F(EventPath, OfGuiEventsClicksAnimationsAndTheEndsOfMovesAreReported) {
    using enum maps::AnimationState;
    const testing::InSequence order;
    EXPECT_CALL(*view, onGuiClicked("panel", "button"));
    for (const auto state : {Started, Stopped, Paused, Resumed}) {
        EXPECT_CALL(*view, onGui("panel", "button", state));
    }
    EXPECT_CALL(*view, onGuiMoveEvent("panel", IsThePlace()));
    // Nine events may cause exactly the six calls expected above, in that order. Each carries the
    // same panel, component and position, so the type alone decides what is reported.
    for (int type = 0; type <= 8; ++type) {
        event::GuiApplicationEvent gui(nullptr, type);
        gui.setGui(nullptr, "panel");
        gui.setGuiComponentId("button");
        gui.setPosition(kPlace);
        dispatch(Category::Gui, gui);
    }
}

TEST_F(EventPath, EachOutcomeOfAPanoramaRequestHasItsMessage) {
    const auto panoramas = std::make_shared<event::PanoramaEventDispatcher>();
    // A null dispatcher has to be accepted, and must not keep the real one set next from being
    // heard.
    mediator->setPanoramaEventDispatcher(nullptr);
    mediator->setPanoramaEventDispatcher(panoramas);
    // The month and the street travel as two lists of the same type, so their different contents
    // would show an exchange of the two.
    EXPECT_CALL(*view, onWayscapeRequestResultReceived("7", IsThePlace(), ElementsAre("May"),
                                                       ElementsAre("High Street")));
    EXPECT_CALL(*view, onRequestFailed());
    EXPECT_CALL(*view, onNoResult());
    EXPECT_CALL(*view, onRequestFailed());
    EXPECT_CALL(*view, onInvalidRequest());
    // Seven outcomes for five expected calls: two of them have no message.
    for (int outcome = 0; outcome <= 6; ++outcome) {
        event::PanoramaEvent result(nullptr, event::PanoramaEventType::RequestResult, outcome);
        result.setPanoramaId("7");
        result.setPosition(kPlace);
        result.setMenus({"May"});
        result.setAddressList({"High Street"});
        panoramas->dispatch(result);

        // The same result with spot type 1 must stay silent, because a second call for one outcome
        // would break the sequence of single calls.
        result.setSpotType(static_cast<panorama::PanoramaType>(1));
        panoramas->dispatch(result);
    }
}

// Where memory runs short among its listeners, none of them is left to call the mediator that
// was not made; the one made with memory back hears the view.
TEST_F(EventPath, AMediatorThatMemoryIsTooShortForLeavesNoListenerBehind) {
    // The fixture's own mediator has to go first, or it would hear the camera events meant to find
    // no listener.
    mediator.reset();
    // Each round lets one more allocation through, so the failure moves step by step through the
    // construction until a mediator is made.
    for (long allowed = 0;; ++allowed) {
        try {
            const FailingAllocation failing(allowed);
            mediator.emplace(engine.get(), "map");
            break;
        } catch (const std::bad_alloc&) {
            ASSERT_FALSE(mediator.has_value());
        }
        finishCameraMove();  // heard by nobody: the view expects no call
    }
    // Set only after the loop, so that a callback during the failed rounds counts as unexpected.
    EXPECT_CALL(*view, onCameraCallback(true));
    finishCameraMove();
}

// A camera event reaches the host while every allocation fails, for a view whose name is past the
// room of a short string: a move's end or callback lost on the way would leave the host's queue of
// camera callbacks out of step for the view's life.
TEST(EventPathOfALongName, ACameraEventReachesTheHostWithoutAllocating) {
    /// Counts the callbacks, allocating nothing as it does.
    struct CountingView : MockView {
        // An unfinished move adds nothing, so a count of 1 also shows that `finished` arrived as
        // true.
        void onCameraCallback(bool finished) override { heard += finished ? 1 : 0; }
        int heard = 0;
    };
    // These 21 characters exceed the 15 that libstdc++ keeps inside a string, so copying the name
    // there would allocate.
    const std::string name = "a map of the old town";
    TestEngine engine;
    const auto renderView = engine.addBareView(name);
    const auto connector = std::make_shared<bridge::NativeConnector>();
    const auto view = std::make_shared<CountingView>();
    const app::EventMediator mediator(engine.get(), name);
    connector->setDelegate(view, name);
    engine->setAppPlatformInterface(std::make_shared<app::AppPlatformInterfaceIos>(connector));
    // The dispatcher is looked up and the event built beforehand, so the delivery alone runs
    // without memory. The fixture's dispatch() would include the lookup.
    const auto dispatcher =
        event::FindEventDispatcher(*engine.get(), *renderView, Category::Camera);
    ASSERT_TRUE(dispatcher);
    const event::CameraApplicationEvent callback(nullptr,
                                                 event::CameraApplicationEventType::Callback);
    try {
        // No allocation is let through and the failures do not run out. The guard ends with the
        // block, so the failure message in the handler may allocate again.
        const FailingAllocation failing(0, std::numeric_limits<long>::max());
        dispatcher->dispatch(callback);
    } catch (const std::bad_alloc&) {
        ADD_FAILURE() << "the delivery allocated";
    }
    // Also catches a delivery that swallowed the bad_alloc and lost the event, since the count
    // would then be 0.
    EXPECT_EQ(view->heard, 1);
}

TEST_F(EventPath, AnEventEndsWhereALinkIsMissing) {
    EXPECT_CALL(*view, onCameraCallback(true));
    finishCameraMove();

    mediator.reset();
    finishCameraMove();
    // Joined again, so that the next gap is the view and not the mediator.
    mediator.emplace(engine.get(), "map");
    // Gives up the fixture's reference. A view kept alive elsewhere would get a second callback
    // and fail, as one is expected.
    view.reset();
    finishCameraMove();
    connector.reset();
    finishCameraMove();
    engine->setAppPlatformInterface(nullptr);
    finishCameraMove();
}

TEST_F(EventPath, TheEngineGetsTheHostsBitmapsByPath) {
    const std::string path =
        application.home().write("icon.png", makePng(3, 2, image::PixelFormat::RGBA, 0x112233FF));
    const auto host = engine->getAppPlatformInterface();
    // The file is a plain RGBA picture, and with `true` it comes back in the 16-bit format
    // RGBA4444.
    EXPECT_EQ(host->getBitmapResource(path, true)->getPixelFormat(), image::PixelFormat::RGBA4444);
    EXPECT_EQ(host->getBitmapResource(path + ".missing", false), nullptr);
    // A number in place of a path yields null, as a path without a file does.
    EXPECT_EQ(host->getBitmapResource(std::int32_t{1}, true), nullptr);
}

}  // namespace
}  // namespace orvex::test
