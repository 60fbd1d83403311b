/*
 * Follows touches, scrolls and mouse input on their way into the engine, at three depths. The
 * converter is first driven directly on a bare view, then through a window and a container, and
 * last by a mouse on a real map. In the first two a listener writes each event down as text, so a
 * test compares the whole sequence, numbers and pixels included. The mouse tests look at the
 * camera instead: what moved it, and where the ground ended up. Input is handed on in frames, so
 * the tests run one before they read a result.
 */
#include <gmock/gmock.h>
#include <orvex/maps.h>

#include <numbers>
#include <set>
#include <sstream>

#include "app/ITouchEventListeningUi.h"
#include "app/api/ApiManagerBase.h"
#include "app/input/touch/ITouchEventReceiver.h"
#include "bridge/host/TouchEventConverter.h"
#include "platform/MouseTouches.h"
#include "platform/TouchRouter.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/engine/TestEngine.h"
#include "support/host/TestHost.h"

namespace orvex::maps {
namespace {

using namespace std::chrono_literals;
using app::input::touch::TouchEventPhase;
using platform::MouseButton;
using platform::Touch;
using platform::TouchPhase;
using testing::ElementsAre;

/// Writes down what the engine offers a view, as "began 0:30,60".
class TouchLog final
    : public app::api::NamedApiManager<TouchLog, app::api::ITouchEventListeningUi> {
public:
    static constexpr std::string_view _Name = "touch_log";
    using NamedApiManager::NamedApiManager;

    // A move lists all fingers that are down, as one event may move several, while the other
    // phases list just the finger they are about. The word is picked by the phase's number, so the
    // array must keep the order of the enum. Time is taken from the points written, in
    // milliseconds.
    bool onTouchEvent(TouchEventPhase phase, app::input::touch::TouchId id,
                      const app::input::touch::TouchPoints& points) override {
        std::ostringstream line;
        line << std::array{"began", "moved", "ended", "cancelled"}.at(std::size_t(phase));
        for (const auto& [key, point] : points) {
            if (key == id || phase == TouchEventPhase::Moved) {
                line << ' ' << key << ':' << point->x << ',' << point->y;
                lastTime = point->time;
            }
        }
        lines.push_back(line.str());
        return false;
    }

    void resetTouchEvents() override { lines.emplace_back("reset"); }

    std::vector<std::string> lines;
    double lastTime = 0;
};

class TouchEventConverterTest : public testing::Test {
protected:
    static std::shared_ptr<Touch> finger(const Point& location) {
        return std::make_shared<Touch>(Touch{TouchPhase::Began, location, 2.5});
    }

    // The same set serves as both of the converter's arguments. The frame then delivers what was
    // posted, so heard is up to date on return.
    void send(TouchEventPhase phase, const platform::Touches& touches) {
        converter.dispatchConvertEvent(touches, touches, phase);
        engine.frame();
    }

    // Declared in the order of need: the log is added to the engine, and the converter is built
    // from the view and the engine.
    test::TestEngine engine{{.screenScale = 3}};
    std::shared_ptr<TouchLog> heard = engine.addManager<TouchLog>(*engine.addBareView());
    platform::View view;
    app::input::touch::ios::TouchEventConverter converter{view, engine.shared()};
};

TEST_F(TouchEventConverterTest, NumbersFingersOnceAndScalesThemToPixels) {
    const auto first = finger({10, 20});
    const auto second = finger({50, 20});
    send(TouchEventPhase::Began, {first, second});
    // Checked before the assignment below, which leaves out the time. 2.5 seconds on the touch
    // arrive as 2500 milliseconds.
    EXPECT_EQ(heard->lastTime, 2500);

    const test::LogCapture log;
    const auto stranger = finger({1, 1});
    *first = *stranger = {TouchPhase::Moved, {11, 21}};
    // This finger gets a new location but keeps the phase Began, so the move must report it where
    // it was, at 150,60. The first one goes from {10, 20} to {11, 21}, three pixels each way at
    // scale 3.
    second->location = {99, 99};
    send(TouchEventPhase::Moved, {first, second, stranger});
    EXPECT_EQ(log.count("unreachable code touch/TouchEventConverter _dispatchMoveEvent 97"), 1);

    send(TouchEventPhase::Ended, {first});
    // The same touch object comes down again after its lift and gets a new number, 2, and not its
    // old 0.
    send(TouchEventPhase::Began, {first});
    send(TouchEventPhase::Cancelled, {first});
    EXPECT_THAT(heard->lines,
                ElementsAre("began 0:30,60", "began 1:150,60", "moved 0:33,63 1:150,60",
                            "ended 0:33,63", "began 2:33,63", "cancelled 2:33,63", "reset"));
}

TEST_F(TouchEventConverterTest, AFingerWhoseLiftWasMissedResetsTheEngineFirst) {
    const auto missed = finger({10, 20});
    send(TouchEventPhase::Began, {missed});
    // The touch says it has ended, but no Ended event is sent. The converter finds that out at the
    // next touch and resets the engine before it reports the new finger. The third finger brings
    // no second reset, since the one before it is still down.
    missed->phase = TouchPhase::Ended;
    send(TouchEventPhase::Began, {finger({20, 20})});
    send(TouchEventPhase::Began, {finger({30, 20})});
    EXPECT_THAT(heard->lines,
                ElementsAre("began 0:30,60", "reset", "began 1:60,60", "began 2:90,60"));
}

// A lift or a scroll's end that memory was too short to post leaves no finger down in the engine:
// it is reset before the next touch.
TEST_F(TouchEventConverterTest, ALiftThatCouldNotBePostedResetsTheEngineFirst) {
    const auto lifted = finger({10, 20});
    send(TouchEventPhase::Began, {lifted});
    lifted->phase = TouchPhase::Ended;
    // Built outside the block below, so that the shortage hits the converter and not the making of
    // the set.
    const platform::Touches lift{lifted};
    // Memory runs short past the batch, in the posting.
    {
        const test::FailingAllocation failing(1, 1L << 40);
        converter.dispatchConvertEvent(lift, lift, TouchEventPhase::Ended);
    }
    engine.frame();
    send(TouchEventPhase::Began, {finger({20, 20})});

    std::uint32_t scroll = 0;
    // A scroll takes its finger number from the same run as the touches: it is 2 here, after 0 and
    // 1, and the next touch is 3. Its point {5, 5} becomes 15,15.
    converter.dispatchPanRecognizerEvent({5, 5}, scroll, TouchEventPhase::Began);
    engine.frame();
    {
        // Here not one allocation succeeds, and the error reaches the caller, while the lift above
        // came back quietly. The next touch must find the engine reset in both cases.
        const test::FailingAllocation failing(0, 1L << 40);
        EXPECT_THROW(converter.dispatchPanRecognizerEvent({5, 5}, scroll, TouchEventPhase::Ended),
                     std::bad_alloc);
    }
    send(TouchEventPhase::Began, {finger({30, 20})});
    EXPECT_THAT(heard->lines, ElementsAre("began 0:30,60", "reset", "began 1:60,60",
                                          "began 2:15,15", "reset", "began 3:90,60"));
}

TEST(ContainerInput, TouchesAndScrollsReachTheEngineInTheContainersPixels) {
    struct Watcher : ZelMapContainerDelegate {
        void touchesBegan(const platform::Touches& touches) override { count += touches.size(); }
        std::size_t count = 0;
    };
    // The container's corner is at {50, 40}, so the window's {60, 60} is {10, 20} inside it and
    // 30,60 in pixels at scale 3.
    test::TestApplication application(600, 600, 3);
    test::TestHost host(application, Rect{50, 40, 100, 120});
    const auto watcher = std::make_shared<Watcher>();
    host.container->setDelegate(watcher);
    host.startWithTown();
    const auto engine = host.container->getEngine();
    const auto heard =
        std::make_shared<TouchLog>(engine.get(), engine->getRenderView("main").get());
    engine->getTouchEventReceiver()->addListeningUi("main", heard);

    platform::Window& window = application.window;
    window.sendTouches(TouchPhase::Began, {{9, {60, 60}}});
    window.sendTouches(TouchPhase::Ended, {{9, {60, 60}}});
    application.frame();
    EXPECT_THAT(heard->lines, ElementsAre("began 0:30,60", "ended 0:30,60"));
    EXPECT_EQ(watcher->count, 1);

    using enum platform::ScrollGesture::State;
    heard->lines.clear();
    application.frame(484ms);
    // A scroll starts at the container's middle, {50, 60} or 150,180 in pixels, wherever the
    // pointer is. Offsets count from the start: {5, -10} gives 165,150 and {10, -10} gives
    // 180,150. The end lies 48 pixels further right, which is 16 points, or 16 milliseconds at a
    // speed of 1000 points a second.
    window.sendScroll({60, 60}, {Began});
    window.sendScroll({}, {Changed, {5, -10}});
    window.sendScroll({}, {Ended, {10, -10}, {1000, 0}});
    window.sendScroll({60, 60}, {Began});
    window.sendScroll({}, {Cancelled});
    application.frame();
    EXPECT_THAT(heard->lines, ElementsAre("began 1:150,180", "moved 1:165,150", "ended 1:228,150",
                                          "began 2:150,180", "cancelled 2:150,180", "reset"));
    EXPECT_DOUBLE_EQ(heard->lastTime, 3600500);

    // A scroll that memory is too short for is dropped.
    heard->lines.clear();
    {
        const test::FailingAllocation failing(0, 1L << 40);
        // The converter lets the error out, as the test above shows, but it must not get past the
        // window.
        EXPECT_NO_THROW(window.sendScroll({60, 60}, {Began}));
    }
    application.frame();
    EXPECT_THAT(heard->lines, testing::IsEmpty());
}

/// The mouse's fingers against the real recognisers and camera controllers.
class MouseOnAMapTest : public testing::Test {
protected:
    // Causes gather in a set, so it says which kinds of movement happened and not how often. Those
    // from the map's start are cleared away before a test begins.
    MouseOnAMapTest() {
        map->addCameraWillMovedEventHandler(
            map, [this](const CameraActionEventParam& move) { causes.insert(move.by); });
        // Nothing is drawn that these tests look at.
        application.service.server().stop();
        turns(2);
        causes.clear();
    }

    // The mouse goes first, so that what it sends is there for the frame that follows.
    void turns(int count) {
        for (int i = 0; i < count; ++i) {
            mouse.update();
            application.frame();
        }
    }

    // Moves in ten equal steps with a frame after each, as the recognisers need to see a path and
    // not a jump. The ten turns before the release let the pointer rest, so no speed is left to
    // throw the map, and the forty after it let any movement run out.
    void drag(MouseButton button, const Point& from, const Point& by) {
        mouse.press(button, from);
        for (int step = 1; step <= 10; ++step) {
            mouse.move(from + by * (step / 10.0));
            turns(1);
        }
        turns(10);
        mouse.release(button, from + by);
        turns(40);
    }

    /// In points, from where a place should be to where it is.
    double miss(const MapPoint& place, const Point& expected) const {
        const auto orvex = [](const MapPoint& point) {
            const auto [x, y] = MapCoordConverter::fromWGS84ToOrvex(point.wgsCoord());
            return Point{x, y};
        };
        const Point here = orvex(map->getPosition(expected));
        const Point onePoint = orvex(map->getPosition(expected + Point{1, 0})) - here;
        const Point off = orvex(place) - here;
        return std::hypot(off.x, off.y) / std::hypot(onePoint.x, onePoint.y);
    }

    test::TestApplication application;
    test::TestHost host{application};
    std::shared_ptr<OrvexMap> map = host.startWithTown();
    platform::TouchRouter router{application.window};
    platform::MouseTouches mouse{application.window, router};
    std::set<MoveBy> causes;
};

TEST_F(MouseOnAMapTest, TheWheelZoomsAboutThePointer) {
    const Point pointer{240, 60};
    const MapPoint underPointer = map->getPosition(pointer);
    const double height = map->cameraHeight();
    mouse.wheel({0, 2}, pointer);
    turns(60);
    // Two notches halve the height, and two the other way bring it back, within a wider margin.
    // That Zoom is the one cause shows that keeping the pointer's ground in place is not told as a
    // pan.
    EXPECT_NEAR(map->cameraHeight() / height, 0.5, 0.05);
    EXPECT_LT(miss(underPointer, pointer), 2);

    mouse.wheel({0, -2}, pointer);
    turns(60);
    EXPECT_NEAR(map->cameraHeight() / height, 1, 0.2);
    EXPECT_THAT(causes, ElementsAre(MoveBy::Zoom));
}

TEST_F(MouseOnAMapTest, ARightDragOnlyTurnsOrOnlyTilts) {
    // The 8 points sideways stand for an unsteady hand: the larger direction decides, and the
    // smaller one must not turn the map as well.
    drag(MouseButton::Right, {160, 200}, {8, -120});
    EXPECT_THAT(causes, ElementsAre(MoveBy::Tilt));
    EXPECT_NEAR(map->tiltAngle(), 0.45, 0.05);

    causes.clear();
    drag(MouseButton::Right, {160, 120}, {-100, 8});
    EXPECT_THAT(causes, ElementsAre(MoveBy::Rotate));
    // The remainder folds the angle into the half turn either side of zero, so 5.35 counts as
    // -0.93, and a turn either way passes.
    EXPECT_NEAR(std::abs(std::remainder(map->rotationAngle(), 2 * std::numbers::pi)), 0.93, 0.1);
}

TEST_F(MouseOnAMapTest, ADragTakesTheGroundAlongAndDoesNotThrowItAfterARest) {
    const MapPoint grabbed = map->getPosition({100, 100});
    drag(MouseButton::Left, {100, 100}, {80, 50});
    EXPECT_THAT(causes, ElementsAre(MoveBy::Pan));
    // The drag ends at {100, 100} plus {80, 50}. As this is measured forty turns after the
    // release, a throw would show as a miss.
    EXPECT_LT(miss(grabbed, {180, 150}), 2);
}

}  // namespace
}  // namespace orvex::maps
