// The allocations of this program can be made to fail, as memory that runs short would.
#define ORVEX_REPLACES_OPERATOR_NEW

#include <orvex/maps/OrvexMap.h>

#include <string>

#include "public_api/views/LanInterface.h"
#include "support/base/FailingAllocation.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::AtLeast;

/// Runs `call` with every allocation failing from the first, then from the second, and so on,
/// until one run meets no failure: `check` runs after each, memory back.
template <class Call, class Check>
void FailingFromEachAllocation(Call call, Check check) {
    for (long allowed = 0;; ++allowed) {
        bool failed = false;
        call([&](auto&& step) {
            const test::FailingAllocation failing(allowed, 1 << 20);
            step();
            failed = failed || test::FailingAllocation::hasFailed();
        });
        check();
        if (!failed) {
            return;
        }
    }
}

TEST(MapShortOfMemory, ACompassShownOrHiddenWhereMemoryRanShortIsSentOnceMemoryIsBack) {
    // A name past the short string's room, so that the call allocates before it sends.
    const std::string name = "a map of the old town";
    std::shared_ptr<test::MockBridge> bridge;
    FailingFromEachAllocation(
        [&](auto failing) {
            bridge = std::make_shared<test::MockBridge>();
            const auto map = LanInterface::createMapviewWithName(name, {0, 0, 300, 200}, bridge);
            EXPECT_CALL(bridge->gui, showCompass(name)).Times(AtLeast(1));
            EXPECT_CALL(bridge->gui, hideCompass(name)).Times(AtLeast(1));
            failing([&] { map->showCompass(); });
            map->showCompass();
            failing([&] { map->hideCompass(); });
            map->hideCompass();
        },
        [&] { testing::Mock::VerifyAndClearExpectations(&bridge->gui); });
}

}  // namespace
}  // namespace orvex::maps
