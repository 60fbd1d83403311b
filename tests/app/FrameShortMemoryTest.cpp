// This program's operator new, which lets an allocation fail.
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

#include <gmock/gmock.h>

#include <optional>

#include "app/IAppEngine.h"
#include "base/toolkit/Allocator.h"
#include "image/LabelMemory.h"
#include "support/base/ErrorLines.h"
#include "support/base/FragmentedHeap.h"
#include "support/base/SanitizedAllocator.h"
#include "support/base/WaitUntil.h"
#include "support/engine/TestEngine.h"

namespace orvex::app {
namespace {

using test::TestEngine;

#if defined(__GLIBC__) && !defined(ORVEX_OTHER_ALLOCATOR)
TEST(AppEngine, FramesTooShortOfMemoryToQueueTheHeapsGiveBackDrawAndItIsQueuedOnceMemoryIsBack) {
    TestEngine engine;
    engine.addBareView();
    auto labels = image::LabelMemory::process().hold(base::toolkit::kFreedBytesToGiveBack, nullptr);
    engine.frame(test::kFrameTime);
    const test::FragmentedHeap heap;
    labels = {};
    const std::uint64_t before = test::residentBytes();

    // From the frame's end on, every allocation of the frame thread fails, so that the give-back
    // that the budgets' fall calls for cannot be queued, in this frame or the next.
    const test::ErrorLines errors("");
    {
        std::optional<test::FailingAllocation> failing;
        const auto subscription = engine->subscribe(AppEngineEventType::PostUpdate,
                                                    [&] { failing.emplace(0, 1L << 40); });
        for (int frame = 0; frame < 5; ++frame) {
            engine->needDrawing();
            bool drew = false;
            EXPECT_NO_THROW(drew = engine.frame(test::kFrameTime)) << frame;
            const bool failed = failing.has_value() && test::FailingAllocation::hasFailed();
            failing.reset();
            ASSERT_TRUE(failed || frame > 0) << "the frame's end ran short";
            EXPECT_TRUE(drew) << "the frame's picture is kept, frame " << frame;
        }
    }
    EXPECT_LE(errors.count(), 1) << "no line on every frame";

    // Memory is back: the give-back that could not be queued comes without the budgets letting go
    // of more.
    const long lines = errors.count();
    engine->needDrawing();
    EXPECT_TRUE(engine.runUntil([&] { return test::FragmentedHeap::wentBackSince(before); }));
    EXPECT_EQ(errors.count(), lines);
}
#endif

}  // namespace
}  // namespace orvex::app
