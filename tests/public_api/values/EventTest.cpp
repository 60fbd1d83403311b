/*
 * Drives an OXEvent<char> by adding handlers with targets, raising letters and removing handlers
 * by token or all at once. The Listener string records which handlers ran and in what order.
 */
#include <orvex/maps/Event.h>

#include <gtest/gtest.h>

#include <string>

namespace orvex::maps {
namespace {

struct Listener {
    void hear(const char& letter) { heard += letter; }
    std::string heard;
};

class EventTest : public testing::Test {
protected:
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::unique_ptr<OXEvent<char>> event = std::make_unique<OXEvent<char>>();
};

TEST_F(EventTest, CallsEveryKindOfHandlerInOrderAndSkipsThoseWhoseTargetIsGone) {
    event->addHandler(listener, &Listener::hear);
    // The temporary int has no other owner, so this target dies with the statement and its handler
    // is skipped.
    event->addHandler(std::make_shared<int>(), [&](char) { listener->heard += "gone"; });
    event->addHandler(listener, [](Listener& target, char) { target.heard += '2'; });
    event->addHandler(listener, [&](char) { listener->heard += '3'; });
    event->addHandler(listener, &Listener::hear);
    event->raise('x');
    EXPECT_EQ(listener->heard, "x23x");
    // The event holds its targets weakly, so the fixture stays the sole owner.
    EXPECT_EQ(listener.use_count(), 1);
}

TEST_F(EventTest, ChangesMadeByAHandlerCountFromTheNextRaising) {
    DisposableEventHandler own;
    DisposableEventHandler later;
    own = event->addHandler(listener, [&](Listener& target, char) {
        own.dispose();
        // Disposing during a raising does not cut it short: '1' still gives "own later ", and the
        // handler added here first hears '2'.
        later.dispose();
        event->addHandler(listener, &Listener::hear);
        target.heard += "own ";
    });
    later = event->addHandler(listener, [](Listener& target, char) { target.heard += "later "; });
    event->raise('1');
    event->raise('2');
    EXPECT_EQ(listener->heard, "own later 2");
}

TEST_F(EventTest, ATokenOutlivesItsHandlerAndItsEvent) {
    const DisposableEventHandler removed = event->addHandler(listener, &Listener::hear);
    event->removeAllHandlers();
    // The event is destroyed in mid-raise, yet the next handler must still get 'x'.
    const DisposableEventHandler kept = event->addHandler(listener, [&](char) { event.reset(); });
    event->addHandler(listener, &Listener::hear);
    removed.dispose();
    event->raise('x');
    kept.dispose();
    DisposableEventHandler().dispose();
    EXPECT_EQ(listener->heard, "x");
}

}  // namespace
}  // namespace orvex::maps
