// The allocations of this program can be made to fail, as memory that runs short would.
#define ORVEX_REPLACES_OPERATOR_NEW

#include <orvex/maps/LabelLayer.h>
#include <orvex/maps/LabelManager.h>
#include <orvex/maps/OrvexMap.h>

#include <optional>
#include <string>
#include <vector>

#include "public_api/views/LanInterface.h"
#include "support/base/FailingAllocation.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;
using testing::AtLeast;
using testing::Matcher;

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

// A batch of POIs whose making ran short after it was sent would have been taken back from the
// layer while the map made it: drawn, and never to be shown, hidden or removed by the host.
TEST(LabelLayerShortOfMemory, HoldsEveryPoiOfABatchThatReachedTheMap) {
    const std::string name = "a map of the old town";
    const std::vector<PoiOptions> named{{.styleID = "s", .itemID = "north"},
                                        {.styleID = "s", .itemID = "south"}};
    const PoiOptions unnamed{.styleID = "s"};
    const std::vector<MapPoint> places{{127.0, 37.5}, {127.001, 37.5}};
    std::shared_ptr<test::MockBridge> bridge;
    std::shared_ptr<OrvexMap> map;
    std::shared_ptr<LabelLayer> layer;
    bool namedSent = false;
    bool unnamedSent = false;
    std::optional<std::vector<std::shared_ptr<Poi>>> namedAnswer;
    std::vector<std::shared_ptr<Poi>> unnamedAnswer;
    FailingFromEachAllocation(
        [&](auto failing) {
            bridge = std::make_shared<test::MockBridge>();
            map = LanInterface::createMapviewWithName(name, {0, 0, 300, 200}, bridge);
            EXPECT_CALL(bridge->labels, createLabelLayer(_, name, _));
            layer = map->getLabelManager()->addLabelLayer({.layerID = "L"});
            namedSent = unnamedSent = false;
            EXPECT_CALL(bridge->labels, createPois(_, Matcher<const std::vector<PoiOptions>&>(_), _,
                                                   "L", _, name, _))
                .WillRepeatedly([&](auto&&...) { namedSent = true; });
            EXPECT_CALL(bridge->labels,
                        createPois(_, Matcher<const PoiOptions&>(_), _, "L", _, name, _))
                .WillRepeatedly([&](auto&&...) { unnamedSent = true; });
            failing([&] { namedAnswer = layer->addPois(named, places); });
            failing([&] { unnamedAnswer = layer->addPois(unnamed, places); });
        },
        [&] {
            // What reached the map is the layer's and the answer's; what did not is neither.
            EXPECT_EQ(layer->getPoi("north") != nullptr, namedSent);
            EXPECT_EQ(layer->getPoi("south") != nullptr, namedSent);
            EXPECT_EQ(namedAnswer.has_value(), namedSent);
            EXPECT_EQ(unnamedAnswer.size(), unnamedSent ? 2u : 0u);
            EXPECT_EQ(layer->getAllPois().size(), (namedSent ? 2u : 0u) + unnamedAnswer.size());
            testing::Mock::VerifyAndClearExpectations(&bridge->labels);
        });
}

}  // namespace
}  // namespace orvex::maps
