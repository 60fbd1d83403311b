/*
 * Checks how the receiver hands touches to views and their listeners. Screen positions go in
 * through send() or pointMoved(), and the listeners made by listen() write what they are offered
 * into heard, in the coordinates of their view. The tests compare these lines, or ask a view
 * whether it has the focus, which depends on the fingers down anywhere and not just on that view.
 */
#include "app/input/touch/TouchEventReceiver.h"

#include <gmock/gmock.h>

#include <sstream>

#include "app/input/touch/TouchListener.h"
#include "support/engine/TestEngine.h"
#include "support/math/Matchers.h"
#include "view/IRenderViewTouchManager.h"

namespace orvex::app::input::touch {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using enum TouchEventPhase;

/// Two views side by side, with a strip below them that belongs to neither.
class TouchRouting : public testing::Test {
protected:
    /// Logs such as "right began 1: 1=50,60": the phase, the id, and every point of the view.
    std::shared_ptr<test::TouchListener> listen(const std::string& viewName,
                                                const std::string& label, bool consumes = false) {
        auto listener = listeners.emplace_back(std::make_shared<test::TouchListener>());
        // Copies the label and the flag, since the function outlives this call. The names in
        // kPhases are picked by the number of the phase and have to stay in the order of the enum.
        listener->onTouch = [=, this](TouchEventPhase phase, TouchId id,
                                      const TouchPoints& points) {
            constexpr const char* kPhases[] = {"began", "moved", "ended", "cancelled"};
            std::ostringstream line;
            line << label << ' ' << kPhases[static_cast<int>(phase)] << ' ' << id << ':';
            for (const auto& [pointId, point] : points) {
                line << ' ' << pointId << '=' << point->x << ',' << point->y;
            }
            heard.push_back(line.str());
            return consumes;
        };
        receiver.addListeningUi(viewName, listener);
        return listener;
    }

    void send(TouchEventPhase phase, TouchId id, float x, float y) {
        receiver.eventOccured(phase, id, x, y, 0);
    }

    static bool isFocused(const std::shared_ptr<view::IRenderView>& view) {
        return view->getRenderViewTouchManager()->isFocused();
    }

    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> left = engine.addBareView("left", {{0, 0, 400, 500}});
    std::shared_ptr<view::IRenderView> right = engine.addBareView("right", {{400, 0, 400, 500}});
    ITouchEventReceiver& receiver = *engine->getTouchEventReceiver();
    std::vector<std::string> heard;
    // Keeps the listeners alive. The receiver does not: once this list is cleared, they are no
    // longer asked.
    std::vector<std::shared_ptr<test::TouchListener>> listeners;
};

TEST_F(TouchRouting, ATouchStaysWithTheViewOnWhichItCameDown) {
    listen("left", "left");
    listen("right", "right");
    send(Began, 1, 450, 60);
    send(Began, 2, 470, 80);
    // Moves are only collected here; moveEventOccured() sends them as one event with the id -1,
    // and a second call has nothing left to send. x is 100 - 400 = -300, as the touch still
    // belongs to the right view. Id 9 never came down and is left out.
    receiver.pointMoved(1, 100, 60, 0);
    receiver.pointMoved(2, 480, 80, 0);
    receiver.pointMoved(9, 100, 100, 0);
    receiver.moveEventOccured();
    receiver.moveEventOccured();
    EXPECT_THAT(receiver.getTouchPoint(1), test::IsNear(-300, 60, 1e-3));
    send(Cancelled, 1, 100, 60);
    send(Ended, 2, 480, 90);
    EXPECT_THAT(heard,
                ElementsAre("right began 1: 1=50,60", "right began 2: 1=50,60 2=70,80",
                            "right moved -1: 1=-300,60 2=80,80",
                            "right cancelled 1: 1=-300,60 2=80,80", "right ended 2: 2=80,90"));
    EXPECT_EQ(receiver.getTouchPoint(1), kNoPosition);
}

TEST_F(TouchRouting, EdgesAndHiddenViewsTakeNoTouchAndTheNewestViewIsOnTop) {
    const auto inset = engine.addBareView("inset", {{100, 100, 50, 50}});
    for (const char* name : {"left", "right", "inset"}) {
        listen(name, name);
    }
    // Lies 0.9 pixels inside the frame of the right view, which is still too close to its edge.
    send(Began, 1, 400.9f, 60);
    send(Began, 2, std::numeric_limits<float>::quiet_NaN(), 1e30f);
    send(Began, 3, 110, 110);
    inset->setVisible(false);
    send(Began, 4, 110, 110);
    EXPECT_THAT(heard, ElementsAre("inset began 3: 3=10,10", "left began 4: 4=110,110"));
}

TEST_F(TouchRouting, ListenersAreAskedInTurnUntilOneConsumes) {
    listen("left", "gone");
    listeners.clear();
    listen("left", "first");
    listen("left", "second", true);
    listen("left", "third");
    send(Began, 1, 5, 5);
    EXPECT_THAT(heard, ElementsAre("first began 1: 1=5,5", "second began 1: 1=5,5"));
}

TEST_F(TouchRouting, AnOfferEndsWhenAListenerResetsTheTouches) {
    // Adding a view resets the touches in the middle of the offer. The second listener must then
    // not hear of a touch that no longer exists, and the view must not keep the focus.
    listen("left", "first")->onTouch = [this](auto...) {
        engine.addBareView("added");
        return false;
    };
    listen("left", "second");
    send(Began, 1, 5, 5);
    EXPECT_THAT(heard, IsEmpty());
    EXPECT_FALSE(isFocused(left));
}

TEST_F(TouchRouting, StampsBecomeMilliseconds) {
    TouchPoint last;
    listen("left", "")->onTouch = [&](auto, TouchId id, const TouchPoints& points) {
        last = *points.at(id);
        return false;
    };
    // The stamp is in seconds for this engine, so 2.0 becomes 2000 ms. The lift updates the time
    // but keeps the begin time.
    receiver.eventOccured(Began, 1, 5, 5, 2.0);
    receiver.eventOccured(Ended, 1, 5, 5, 2.5);
    EXPECT_EQ(last.beginTime, 2000);
    EXPECT_EQ(last.time, 2500);

    AppEngine otherHost{AppInfo()};
    // The factor depends on the engine: with a default AppInfo it is 1, and stamps stay as they
    // are.
    EXPECT_EQ(TouchEventReceiver(&otherHost).getTimeStampToMS(), 1);
}

TEST_F(TouchRouting, TheFirstFingerGivesTheFocusAndTheLastTakesIt) {
    send(Began, 1, 5, 5);
    send(Began, 2, 405, 5);
    // Hits the strip below both views. It belongs to no view but counts as a finger, so the left
    // view keeps the focus until this one is lifted.
    send(Began, 3, 5, 550);
    send(Ended, 1, 5, 5);
    send(Ended, 2, 405, 5);
    EXPECT_TRUE(isFocused(left));
    EXPECT_FALSE(isFocused(right));
    send(Ended, 3, 5, 550);
    EXPECT_FALSE(isFocused(left));
}

TEST_F(TouchRouting, TheFingerCountDoesNotDrift) {
    // Each mishap comes between a press and its lift and could leave the count wrong. A count that
    // is too high would keep the next finger from being the first, and the left view from getting
    // the focus. Removing the right view has to come last, as the other rounds press on it.
    const std::function<void()> mishaps[] = {
        [this] { receiver.resetAll(); },
        [this] { send(Began, 1, 405, 5); },
        [this] { send(Ended, 7, 405, 5); },
        [this] { engine->removeRenderView("right"); },
    };
    for (const auto& mishap : mishaps) {
        send(Began, 1, 405, 5);
        mishap();
        send(Ended, 1, 405, 5);

        send(Began, 2, 5, 5);
        EXPECT_TRUE(isFocused(left)) << &mishap - mishaps;
        send(Ended, 2, 5, 5);
        EXPECT_FALSE(isFocused(left)) << &mishap - mishaps;
    }
}

TEST_F(TouchRouting, AFocusHandlerMayStopTheEngine) {
    // The event comes for both gain and loss. Only the loss stops the engine, so this happens
    // while the receiver is still handling the lift.
    const auto stop = left->subscribe(view::RenderViewEventType::FocusChanged, [this] {
        if (!isFocused(left)) {
            engine->stop();
        }
    });
    engine.tap({5, 5});
    EXPECT_FALSE(engine->isActive());
}

}  // namespace
}  // namespace orvex::app::input::touch
