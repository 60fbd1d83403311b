#include "support/base/FailingAllocation.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "base/event/EventDispatcherBase.h"

namespace orvex::base::event {
namespace {

using Dispatcher = EventDispatcherBase<IEventDispatcher>;

enum Type : EventType { Moved, Tapped };

// A listener that subscribes another to the event under delivery, as a button that draws its panel
// again does, with every allocation failing from the N-th on in turn: the subscription fails at
// once or is heard from the next event, and the end of the delivery, which applies it, never ends
// the program. It did where memory ran out as the waiting addition was applied.
TEST(EventDispatcherShortMemory, AnAdditionThatWaitsForItsDeliveryFailsAtOnceOrIsApplied) {
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        Dispatcher dispatcher;
        std::string calls;
        bool failed = false;
        std::shared_ptr<EventDelegate> added;
        // Armed by the listener, and still armed as the delivery ends.
        std::optional<test::FailingAllocation> failing;
        const auto adding = std::make_shared<EventDelegate>([&](const Event&) {
            calls += 'a';
            if (added) {
                return;
            }
            added = std::make_shared<EventDelegate>([&](const Event&) { calls += 'b'; });
            failing.emplace(allowed, 1000);
            try {
                dispatcher.addEventListener(Moved, added);
                dispatcher.addEventListener(Tapped, added);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        });
        dispatcher.addEventListener(Moved, adding);
        dispatcher.dispatch(Event(nullptr, Moved));
        failing.reset();
        calls.clear();
        dispatcher.dispatch(Event(nullptr, Moved));
        dispatcher.dispatch(Event(nullptr, Tapped));
        if (!failed) {
            EXPECT_EQ(calls, "abb");
            break;
        }
        EXPECT_TRUE(calls == "a" || calls == "ab") << calls;
    }
}

}  // namespace
}  // namespace orvex::base::event
