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

}  // namespace
}  // namespace orvex::maps
