/*
 * Checks which listeners an event reaches, and in what order, by letting each listener add its
 * letter to a shared string, so that "aba" reads as three calls in turn. Many tests change the
 * dispatcher from inside a listener and then compare that event with the next one. Additions and
 * removals for a type under delivery wait until the delivery ends, while clearing or destroying
 * the dispatcher ends it at once. Later tests cover subscriptions, which remove their listener
 * when they are reset, replaced or destroyed.
 */
#include <gtest/gtest.h>

#include "base/event/EventDispatcherBase.h"
#include "support/base/Throws.h"

namespace orvex::base::event {
namespace {

using Dispatcher = EventDispatcherBase<IEventDispatcher>;
using Parameter = std::shared_ptr<object::IObject>;

enum Type : EventType { Moved, Tapped };

class EventDispatcherTest : public testing::Test {
protected:
    /// A listener that notes its name, and on its first call also does `once`.
    EventListener listener(char name, std::function<void()> once = {}) {
        return std::make_shared<EventDelegate>([this, name, once](const Event&) mutable {
            calls += name;
            // The action is taken out before it runs, so a nested event that reaches this listener
            // again adds the letter but does not repeat the action.
            if (const auto action = std::exchange(once, {})) {
                action();
            }
        });
    }

    void add(Type type, const EventListener& added) { dispatcher->addEventListener(type, added); }
    void remove(Type type, const EventListener& gone) {
        dispatcher->removeEventListener(type, gone);
    }
    void raise(Type type) { dispatcher->dispatch(Event(nullptr, type)); }

    /// The names of the listeners that one event reaches.
    std::string heard(Type type) {
        calls.clear();
        raise(type);
        return calls;
    }

    // Held by pointer so that a listener can destroy it in the middle of a delivery.
    std::unique_ptr<IEventDispatcher> dispatcher = std::make_unique<Dispatcher>();
    std::string calls;
};

TEST(ObjectBase, HasNoTextAndNoCopyByDefault) {
    EXPECT_THAT([] { Event().toString(); }, test::ThrowsText<std::logic_error>("not implemented"));
    EXPECT_EQ(Event().memberwiseClone(), nullptr);
}

TEST_F(EventDispatcherTest, CallsEachRegistrationOfTheTypeInOrder) {
    const auto a = listener('a');
    add(Moved, a);
    add(Moved, listener('b'));
    add(Moved, nullptr);
    add(Moved, a);
    add(Tapped, listener('t'));
    EXPECT_EQ(heard(Moved), "aba");

    // One removal takes out both registrations of a. The next line removes a listener that the
    // type does not have, which changes nothing.
    remove(Moved, a);
    remove(Tapped, a);
    EXPECT_EQ(heard(Moved), "b");
    EXPECT_EQ(heard(Tapped), "t");
}

TEST_F(EventDispatcherTest, ChangesToTheDeliveredTypeWaitAndOthersDoNot) {
    const auto removed = listener('r');
    add(Moved, listener('a', [&] {
            remove(Moved, removed);
            add(Moved, listener('n'));
            add(Tapped, listener('t'));
            raise(Tapped);
        }));
    add(Moved, removed);
    // Tapped is not under delivery, so t is added and heard at once, between a and r. The removal
    // of r and the addition of n wait, which gives "an" on the next event.
    EXPECT_EQ(heard(Moved), "atr");
    EXPECT_EQ(heard(Moved), "an");
}

TEST_F(EventDispatcherTest, QueuedChangesApplyInCallOrder) {
    const auto fleeting = listener('f');
    const auto moved = listener('m');
    add(Moved, moved);
    add(Moved, listener('a', [&] {
            add(Moved, fleeting);
            remove(Moved, fleeting);
            remove(Moved, moved);
            add(Moved, moved);
        }));
    raise(Moved);
    // The listener m was first; being removed and added again puts it behind a. The fleeting one
    // is added and then removed, so it is never heard.
    EXPECT_EQ(heard(Moved), "am");
}

TEST_F(EventDispatcherTest, ARemovalDoesNotOvertakeAnAdditionQueuedByAnInnerDelivery) {
    const auto fleeting = listener('f');
    add(Tapped, listener('t', [&] { add(Tapped, fleeting); }));
    add(Moved, listener('a', [&] {
            raise(Tapped);
            // If this removal ran before the addition queued by the Tapped delivery, it would find
            // nothing to remove, and the next Tapped event would give "tf".
            remove(Tapped, fleeting);
        }));
    raise(Moved);
    EXPECT_EQ(heard(Tapped), "t");
}

TEST_F(EventDispatcherTest, ANestedDeliveryLeavesTheOuterWalkIntact) {
    EventListener self = listener('a', [&] {
        // The exchange leaves the test without a reference to the listener, so the dispatcher must
        // keep it alive while it is still running.
        remove(Moved, std::exchange(self, nullptr));
        raise(Moved);
        add(Moved, listener('n'));
    });
    add(Moved, self);
    add(Moved, listener('b'));
    // The outer event calls a, whose nested event calls a and b before the outer one goes on to b.
    // Neither the removal of a nor the addition of n shows until both deliveries are over.
    EXPECT_EQ(heard(Moved), "aabb");
    EXPECT_EQ(heard(Moved), "bn");
}

TEST_F(EventDispatcherTest, ClearInsideAListenerEndsTheDelivery) {
    add(Moved, listener('a', [&] {
            add(Moved, listener('x'));
            // Clearing drops the queued x along with the registered listeners, but n, added
            // afterwards in the same call, is kept for the next event.
            dispatcher->clear();
            add(Moved, listener('n'));
        }));
    add(Moved, listener('b'));
    EXPECT_EQ(heard(Moved), "a");
    EXPECT_EQ(heard(Moved), "n");
}

TEST_F(EventDispatcherTest, AListenerMayDestroyTheDispatcher) {
    // Once this listener returns, the delivery must stop without touching the dispatcher, which is
    // gone.
    add(Moved, listener('a', [&] { dispatcher.reset(); }));
    add(Moved, listener('b'));
    EXPECT_EQ(heard(Moved), "a");
}

TEST_F(EventDispatcherTest, AThrowingListenerStillEndsItsDelivery) {
    add(Moved, listener('a', [&] {
            add(Moved, listener('q'));
            throw std::runtime_error("listener");
        }));
    add(Moved, listener('b'));
    EXPECT_THROW(raise(Moved), std::runtime_error);
    EXPECT_EQ(calls, "a");

    add(Moved, listener('n'));
    // The failed delivery must still be closed and its queue applied: q is in place, and n goes in
    // behind it instead of waiting. The action of a is spent, so it does not throw again.
    EXPECT_EQ(heard(Moved), "abqn");
}

TEST_F(EventDispatcherTest, TheTwoFormsAreIndependent) {
    const Parameter result = std::make_shared<Event>();
    Parameter received;
    const auto withResult = std::make_shared<OneParameterEventDelegate>(
        [&](const Event&, const Parameter& parameter) { received = parameter; });
    // A delivery without a parameter does not hold up changes to the form with one, so withResult
    // is added at once and receives the result inside the same call.
    add(Moved, listener('a', [&] {
            dispatcher->addEventListener(Moved, withResult);
            dispatcher->dispatch(Event(nullptr, Moved), result);
        }));
    EXPECT_EQ(heard(Moved), "a");
    EXPECT_EQ(received, result);

    dispatcher->removeEventListener(Moved, withResult);
    // Were withResult still registered, this null would replace the received value.
    dispatcher->dispatch(Event(nullptr, Moved), nullptr);
    EXPECT_EQ(received, result);
}

TEST_F(EventDispatcherTest, DeactivationLetsTheDeliveryFinishAndLosesLaterEvents) {
    add(Moved, listener('a', [&] { dispatcher->deactivateDispatch(); }));
    add(Moved, listener('b'));
    EXPECT_EQ(heard(Moved), "ab");
    EXPECT_EQ(heard(Moved), "");
    dispatcher->activateDispatch();
    EXPECT_EQ(heard(Moved), "ab");
}

TEST_F(EventDispatcherTest, HandsOutTheLiveListOnlyForATypeThatHasOne) {
    // Tapped or Moved, a type without listeners gives a list that is not connected to the
    // dispatcher, so x is never heard.
    dispatcher->getEventListeners(Moved)->push_back(listener('x'));
    add(Moved, listener('a'));
    const auto live = dispatcher->getEventListeners(Moved);
    add(Moved, listener('b'));
    EXPECT_EQ(heard(Moved), "ab");
    EXPECT_EQ(live->size(), 2u);
    dispatcher->clear();
    EXPECT_TRUE(live->empty());
}

TEST_F(EventDispatcherTest, AnOwnerDestroyedDuringADeliveryIsNotCalled) {
    struct Owner {
        int calls = 0;
        Subscription subscription;
    };
    auto first = std::make_unique<Owner>();
    auto second = std::make_unique<Owner>();
    first->subscription = dispatcher->subscribe(Moved, [&] {
        // This ends the subscription whose callback is running, and the next line ends one that
        // the delivery has yet to reach. The second callback holds a bare pointer to its owner, so
        // calling it would read freed memory.
        first.reset();
        second.reset();
    });
    second->subscription = dispatcher->subscribe(Moved, [owner = second.get()] {
        ++owner->calls;
        ADD_FAILURE() << "called after its owner died";
    });
    add(Moved, listener('c'));
    EXPECT_EQ(heard(Moved), "c");
    EXPECT_EQ(dispatcher->getEventListeners(Moved)->size(), 1u);
}

TEST_F(EventDispatcherTest, ASubscriptionMovesIsReplacedAndOutlivesItsDispatcher) {
    Subscription held;
    {
        Subscription local = dispatcher->subscribe(Moved, [&] { calls += 'a'; });
        // Moving hands the registration over, so the end of local's scope does not remove the
        // listener.
        held = std::move(local);
    }
    EXPECT_EQ(heard(Moved), "a");

    // Assigning over a live subscription ends the one it held, so Moved reaches nobody.
    held = dispatcher->subscribe(Tapped, [&] { calls += 't'; });
    EXPECT_EQ(heard(Moved), "");
    EXPECT_EQ(heard(Tapped), "t");

    dispatcher.reset();
    // Resetting after the dispatcher is gone must do nothing but empty the subscription.
    held.reset();
    EXPECT_FALSE(held);
}

TEST_F(EventDispatcherTest, AMethodReceivesItsOwnEventClass) {
    enum class Gesture { Pinch = 7 };
    struct PinchEvent : Event {
        int scale = 3;
    };
    struct Owner {
        void onAny() { sum += 100; }
        void onPinch(const PinchEvent& event) { sum += event.scale; }
        void onResult(const PinchEvent& event, const Parameter&) { sum += event.scale * 10; }
        int sum = 0;
    } owner;
    Subscription subscriptions[] = {
        dispatcher->subscribe(Gesture::Pinch, &owner, &Owner::onAny),
        dispatcher->subscribe(Gesture::Pinch, &owner, &Owner::onPinch),
        dispatcher->subscribe(Gesture::Pinch, &owner, &Owner::onResult)};
    PinchEvent event;
    event.setType(Gesture::Pinch);
    dispatcher->dispatch(event);
    // Without a parameter the event reaches onAny and onPinch, giving 100 + 3. With one, even a
    // null one, it reaches only onResult, which adds 3 * 10 and makes 133.
    EXPECT_EQ(owner.sum, 103);
    dispatcher->dispatch(event, nullptr);
    EXPECT_EQ(owner.sum, 133);

    subscriptions[2].reset();
    dispatcher->dispatch(event, nullptr);
    EXPECT_EQ(owner.sum, 133);
}

TEST_F(EventDispatcherTest, EndedSubscriptionsLeaveInBulkAndKeepTheOthersInOrder) {
    std::vector<Subscription> subscriptions;
    for (char name = 'a'; name <= 'h'; ++name) {
        subscriptions.push_back(dispatcher->subscribe(Moved, [this, name] { calls += name; }));
    }
    // These are b, e and g, which leaves five of the eight in their old order.
    for (const std::size_t gone : {1u, 4u, 6u}) {
        subscriptions[gone].reset();
    }
    EXPECT_EQ(heard(Moved), "acdfh");
    EXPECT_EQ(dispatcher->getEventListeners(Moved)->size(), 5u) << "gone by the next delivery";

    add(Moved, listener('x'));
    // Resetting a subscription that has already ended has no effect, so the loop can run over the
    // whole vector.
    for (auto& subscription : subscriptions) {
        subscription.reset();
    }
    EXPECT_EQ(dispatcher->getEventListeners(Moved)->size(), 1u)
        << "the last ones leave at once, delivered or not";
    EXPECT_EQ(heard(Moved), "x");
}

}  // namespace
}  // namespace orvex::base::event
