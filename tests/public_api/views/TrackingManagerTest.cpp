/*
 * Checks that the tracking manager follows one POI at a time, passes on roll settings and outlives
 * its map, by comparing its calls with what the mocked bridge receives.
 */
#include <orvex/maps/LabelManager.h>
#include <orvex/maps/OrvexMap.h>

#include "public_api/views/LanInterface.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;

TEST(TrackingManager, FollowsOnePoiUntilStoppedAndTellsEveryRollSetting) {
    const auto bridge = std::make_shared<test::MockBridge>();
    auto map = LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
    const auto tracking = map->getTrackingManager();
    EXPECT_EQ(map->getTrackingManager(), tracking);
    const auto first = std::make_shared<Poi>("L", "a", map);
    const auto second = std::make_shared<Poi>("L", "b", map);

    EXPECT_CALL(bridge->tracking, setTrackingRoll(true, "main")).Times(2);
    tracking->setIsTrackingRoll(true);
    // A repeated value is sent again, hence the two expected calls.
    tracking->setIsTrackingRoll(true);
    EXPECT_TRUE(tracking->isTrackingRoll());

    EXPECT_CALL(bridge->tracking, startTrackingPoi("a", "L", "main"));
    tracking->startTrackingPoi(first);
    // Ignored while the first POI is followed; the bridge expects just "a".
    tracking->startTrackingPoi(second);
    EXPECT_TRUE(tracking->isTracking());
    EXPECT_CALL(bridge->tracking, stopTracking("main"));
    tracking->stopTracking();
    // Nothing is being followed any more, so no second stop is sent.
    tracking->stopTracking();
    EXPECT_FALSE(tracking->isTracking());

    // The manager does not keep the map alive.
    map.reset();
    tracking->startTrackingPoi(first);
    EXPECT_FALSE(tracking->isTracking()) << "a map that has gone has nothing to move";
}

}  // namespace
}  // namespace orvex::maps
