#include "support/base/LogCapture.h"
#include "support/host/Lakeside.h"
#include "support/platform/Pixels.h"

namespace orvex::test {
namespace {

using maps::MapPoint;
using maps::PerLevelRouteStyle;
using maps::Route;
using maps::RouteOptions;
using maps::RoutePattern;
using maps::RouteSegment;
using maps::RouteStyle;
using maps::RouteStyleSet;

constexpr std::uint32_t kRed = 0xE01010FFu;
constexpr std::uint32_t kBlue = 0x1030E0FFu;
constexpr std::uint32_t kBlack = 0x000000FFu;
constexpr std::uint32_t kGreen = 0x10E010FFu;

platform::Color ColorOf(std::uint32_t rgba) {
    return platform::Color::Hex(rgba >> 8);
}

/// A square of one colour.
platform::ImagePtr Square(std::uint32_t rgba, std::uint32_t side) {
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t i = 0; i < side * side; ++i) {
        pixels.insert(pixels.end(),
                      {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                       static_cast<std::uint8_t>(rgba >> 8), 0xFF});
    }
    return platform::Image::FromPixels(side, side, std::move(pixels));
}

/// A look that is `color`, 12 points wide with an outline of 3, from level 0.
RouteStyle Look(std::uint32_t color, std::int64_t patternIndex = -1) {
    return {{PerLevelRouteStyle{.width = 12,
                                .color = ColorOf(color),
                                .strokeWidth = 3,
                                .strokeColor = ColorOf(kBlack),
                                .patternIndex = patternIndex,
                                .level = 0}}};
}

/// Degrees of longitude east of the cafe, on its latitude.
MapPoint East(double degrees) {
    return {kCafe.wgsCoord().longitude + degrees, kCafe.wgsCoord().latitude};
}

class HostedRoute : public testing::Test {
protected:
    HostedRoute() {
        host.start();
        map = addMap(host, kCafe);
    }

    std::shared_ptr<maps::RouteLayer> twoColourLayer() {
        RouteStyleSet set("two", {Look(kRed), Look(kBlue, 0)});
        set.addPattern(RoutePattern{.pattern = Square(kGreen, 6), .distance = 10});
        map->getRouteManager()->addRouteStyleSet(set);
        return map->getRouteManager()->addRouteLayer("L", 0);
    }

    /// How many points of the cafe's row, from `west` to `east` degrees east of it, have the
    /// colour.
    int countAlong(double west, double east, std::uint32_t color) {
        int count = 0;
        for (double x = toX(west); x <= toX(east); x += 1) {
            count += world.colorAt({x, 150}) == color;
        }
        return count;
    }

    /// 400 points show about 0.012 degrees at level 15 on this latitude.
    static double toX(double eastDegrees) { return 200 + eastDegrees / 0.012 * 400; }

    Lakeside world;
    TestHost host{world};
    std::shared_ptr<maps::OrvexMap> map;
};

TEST_F(HostedRoute, ARouteOfTwoSegmentsAppearsInItsStylesAndTheCallbackGetsIt) {
    ASSERT_TRUE(map);
    const auto layer = twoColourLayer();
    RouteOptions options{.styleID = "two"};
    options.segments = {RouteSegment{{East(-0.002), East(0)}, 0},
                        RouteSegment{{East(0), East(0.002)}, 1}};
    std::shared_ptr<Route> heard;
    const auto route =
        layer->addRoute(options, [&](const std::shared_ptr<Route>& r) { heard = r; });
    ASSERT_TRUE(route);
    EXPECT_EQ(route->routeID(), "agrL0");
    host.settle();

    EXPECT_EQ(heard, route);
    EXPECT_TRUE(route->isShow());
    EXPECT_GT(countAlong(-0.0018, -0.0005, kRed), 30);
    EXPECT_EQ(countAlong(-0.0018, -0.0005, kGreen), 0);
    // The second look has the pattern.
    EXPECT_GT(countAlong(0.0005, 0.0018, kBlue), 15);
    EXPECT_GT(countAlong(0.0005, 0.0018, kGreen), 3);
    EXPECT_EQ(countAlong(0.0025, 0.005, kBlue), 0);
}

TEST_F(HostedRoute, RemovingRoutesCallsBackOnceForEachAndChangesReachTheEngineInALaterFrame) {
    ASSERT_TRUE(map);
    const auto layer = twoColourLayer();
    RouteOptions options{.styleID = "two"};
    options.segments = {RouteSegment{{East(-0.002), East(0.002)}, 0}};
    const auto first = layer->addRoute(options);
    const auto second = layer->addRoute(options);
    host.settle();
    ASSERT_TRUE(first && second);
    EXPECT_GT(countAlong(-0.0018, 0.0018, kRed), 30);

    // A query answers what the engine holds now: the hiding is taken in the next frame.
    first->hide();
    second->hide();
    EXPECT_TRUE(first->isShow());
    host.settle();
    EXPECT_FALSE(first->isShow());
    EXPECT_EQ(countAlong(-0.0018, 0.0018, kRed), 0);

    second->setZOrder(7);
    host.settle();
    EXPECT_EQ(second->zOrder(), 7);

    int removed = 0;
    layer->removeRoutes({first->routeID(), "unknown", second->routeID()}, [&] { ++removed; });
    host.settle();
    EXPECT_EQ(removed, 2);
    EXPECT_FALSE(first->isShow()) << "a removed route has no map";
}

TEST_F(HostedRoute, AMapRemovedWhileItsRoutesAreBeingBuiltCallsNothingBack) {
    ASSERT_TRUE(map);
    const auto layer = twoColourLayer();
    RouteOptions options{.styleID = "two"};
    options.segments = {RouteSegment{{East(-0.002), East(0.002)}, 0}};
    int calls = 0;
    // The builds wait until the frames have asked for them all.
    const auto letGo = host.holdProcessing();
    for (int i = 0; i < 20; ++i) {
        layer->addRoute(options, [&](const std::shared_ptr<Route>&) { ++calls; });
    }
    world.runFor(std::chrono::milliseconds(100));
    letGo();
    // The builds are done and their completions queued, ahead of the map's release; so is a
    // removal.
    host.awaitProcessing();
    layer->removeRoutes({"agrL0"}, [&] { ++calls; });
    std::optional<int> callsAtRemoval;
    host.delegate->onViewWillDestroyed = [&](maps::ViewBase&) { callsAtRemoval = calls; };
    // The host may keep its map after removing it.
    host.controller.removeView(map->viewName());
    host.settle();
    ASSERT_TRUE(callsAtRemoval.has_value());
    EXPECT_EQ(calls, *callsAtRemoval) << "no completion after the map has gone";
}

}  // namespace
}  // namespace orvex::test
