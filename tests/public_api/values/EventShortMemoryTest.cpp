// This program's operator new lets an allocation fail (GuiComponentsShortMemoryTest.cpp).
#include <gtest/gtest.h>
#include <orvex/maps/Event.h>

#include <memory>
#include <string>
#include <utility>

#include "support/base/FailingAllocation.h"

namespace orvex::maps {
namespace {

struct Listener {
    void hear(const char& letter) { heard += letter; }
    std::string heard;
};

TEST(EventShortOfMemory, AHandlerThatMemoryIsTooShortForIsNotAddedAndTheSameCallAddsItLater) {
    // A handler that holds a string of its own, which moves into the event without a copy.
    std::string tail(64, '!');
    for (long allowed = 0;; ++allowed) {
        const auto listener = std::make_shared<Listener>();
        OXEvent<char> event;
        // One handler is in already, so that the list of handlers may have to grow.
        event.addHandler(listener, &Listener::hear);
        DisposableEventHandler token;
        // The host's own handler, made before anything fails.
        auto handler = [tail](Listener& target, const char&) { target.heard += tail; };
        bool failed = false;
        {
            const test::FailingAllocation failing(allowed);
            EXPECT_NO_THROW(token = event.addHandler(listener, std::move(handler)))
                << "point " << allowed;
            failed = test::FailingAllocation::hasFailed();
        }
        event.raise('a');
        if (!failed) {
            EXPECT_EQ(listener->heard, "a" + tail);
            token.dispose();
            listener->heard.clear();
            event.raise('b');
            EXPECT_EQ(listener->heard, "b");
            return;
        }
        // Either it is in whole, or it is not in at all.
        EXPECT_TRUE(listener->heard == "a" || listener->heard == "a" + tail)
            << "point " << allowed << ": " << listener->heard;
        listener->heard.clear();
        token.dispose();
        event.raise('c');
        EXPECT_EQ(listener->heard, "c") << "point " << allowed;
        // The same call made again, memory back, adds it.
        event.addHandler(listener, [tail](Listener& target, const char&) { target.heard += tail; });
        listener->heard.clear();
        event.raise('d');
        EXPECT_EQ(listener->heard, "d" + tail) << "point " << allowed;
    }
}

TEST(EventShortOfMemory, ARaisingCallsEachHandlerOnceWhereMemoryIsShortWhateverTheyDo) {
    // Handlers that count their calls without allocating, and do what a handler may: remove a
    // later one and themselves, add one, allocate for themselves, raise the event again.
    const auto listener = std::make_shared<Listener>();
    OXEvent<char> event;
    int calls[4] = {};
    DisposableEventHandler later;
    DisposableEventHandler own;
    bool nested = false;
    event.addHandler(listener, [&](const char&) {
        ++calls[0];
        later.dispose();
    });
    event.addHandler(listener, [&](Listener& target, const char&) {
        ++calls[1];
        event.addHandler(listener, &Listener::hear);
        target.heard += std::string(64, '!');
    });
    later = event.addHandler(listener, [&](const char&) {
        ++calls[2];
        own.dispose();
    });
    own = event.addHandler(listener, [&](const char& letter) {
        ++calls[3];
        if (!std::exchange(nested, true)) {
            event.raise(letter);
        }
    });
    {
        // Every allocation fails while it runs.
        const test::FailingAllocation failing(0, 1 << 20);
        EXPECT_NO_THROW(event.raise('a'));
    }
    // Those removed during the first raising are still called in it, and not in the raising
    // within, which began after they went.
    EXPECT_EQ(calls[0], 2);
    EXPECT_EQ(calls[1], 2);
    EXPECT_EQ(calls[2], 1);
    EXPECT_EQ(calls[3], 1);
    EXPECT_EQ(listener->heard, "") << "memory was too short for what the handler adds";

    // Memory back, the removed handlers stay removed, and the one added now is called next time.
    event.raise('b');
    EXPECT_EQ(calls[0], 3);
    EXPECT_EQ(calls[1], 3);
    EXPECT_EQ(calls[2], 1);
    EXPECT_EQ(calls[3], 1);
    EXPECT_EQ(listener->heard, std::string(64, '!'));
    event.raise('c');
    EXPECT_EQ(listener->heard, std::string(128, '!') + 'c');
}

TEST(EventShortOfMemory, ADisposalAllocatesNothingDuringARaisingOrOutsideOne) {
    const auto listener = std::make_shared<Listener>();
    OXEvent<char> event;
    DisposableEventHandler first;
    DisposableEventHandler second = event.addHandler(listener, &Listener::hear);
    first = event.addHandler(listener, [&](const char&) {
        second.dispose();
        first.dispose();
        DisposableEventHandler().dispose();
    });
    {
        const test::FailingAllocation failing(0, 1 << 20);
        EXPECT_NO_THROW(event.raise('a'));
    }
    EXPECT_EQ(listener->heard, "a");
    event.raise('b');
    EXPECT_EQ(listener->heard, "a") << "both were removed";
    {
        const test::FailingAllocation failing(0, 1 << 20);
        second.dispose();
        EXPECT_FALSE(test::FailingAllocation::hasFailed());
    }
}

}  // namespace
}  // namespace orvex::maps
