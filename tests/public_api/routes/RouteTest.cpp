/*
 * Checks how a RouteLayer names, accepts, finds and removes its routes, and what it sends to a
 * mocked bridge. The fixture adds layer "L" to a map named "main"; most tests fill it through
 * add(), which expects one createRoute and returns the route's ID. Where the engine's answer
 * matters, a test stores the completion given to the bridge and calls it later. Those completions
 * change the layer's table and reach the caller only under conditions: the map must still live,
 * and the route must still be the one asked for.
 */
#include <orvex/maps/OrvexMap.h>
#include <orvex/maps/Route.h>

#include "public_api/views/LanInterface.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Return;
using Ids = std::vector<std::string>;

// The points differ in their first value alone: Segment(3) gives 127.000, 127.001 and 127.002,
// each with 37.5. Segment(0) gives a segment without points.
RouteSegment Segment(int points) {
    RouteSegment segment;
    for (int i = 0; i < points; ++i) {
        segment.points.emplace_back(127.0 + i * 0.001, 37.5);
    }
    return segment;
}

// One segment for each number: Options({1, 2, 1}, "a") makes three segments with 1, 2 and 1
// points. Without an id the routeID stays unset and the layer makes one up.
RouteOptions Options(std::vector<int> pointsPerSegment, std::optional<std::string> id = {}) {
    RouteOptions options{.routeID = std::move(id), .styleID = "s"};
    for (const int points : pointsPerSegment) {
        options.segments.push_back(Segment(points));
    }
    return options;
}

class PublicRoutes : public testing::Test {
protected:
    PublicRoutes() {
        EXPECT_CALL(bridge->routes, createRouteLayer("L", 3, "main", _));
        layer = map->getRouteManager()->addRouteLayer("L", 3);
    }

    /// Adds a route that the bridge takes; returns its ID.
    std::string add(RouteOptions options) {
        // Expects one creation per add, with any ID. The route pointer is let go on return, so the
        // layer is left as its holder; the test that forgets routes without allocating relies on
        // this. A refused route would give "".
        EXPECT_CALL(bridge->routes, createRoute(_, "s", 0, _, "L", _, "main"));
        const auto route = layer->addRoute(options);
        return route ? route->routeID() : "";
    }

    std::shared_ptr<test::MockBridge> bridge = std::make_shared<test::MockBridge>();
    std::shared_ptr<OrvexMap> map =
        LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
    std::shared_ptr<RouteLayer> layer;
    test::LogCapture log;
};

// Names are "agr", the layer's ID and a number. The number of a removed route does not come back:
// after agrL0 is gone the next is agrL2. A name that the caller took is passed over too, so agrL4
// follows agrL3.
TEST_F(PublicRoutes, GiveRoutesWithoutIdsNamesOfTheLayerThatAreNeverUsedAgain) {
    EXPECT_EQ(add(Options({2})), "agrL0");
    EXPECT_EQ(add(Options({2})), "agrL1");
    EXPECT_CALL(bridge->routes, removeRoutes(Ids{"agrL0"}, "L", _, "main"));
    layer->removeRoute("agrL0");
    EXPECT_EQ(add(Options({2})), "agrL2");
    EXPECT_EQ(add(Options({2}, "agrL3")), "agrL3");
    EXPECT_EQ(add(Options({2})), "agrL4");
}

TEST_F(PublicRoutes, RefuseOptionsWithoutATwoPointSegmentAndTakenIds) {
    int calls = 0;
    const auto callback = [&](const std::shared_ptr<Route>& route) {
        EXPECT_FALSE(route);
        ++calls;
    };
    // One segment with two points is enough, and none has it here. {1, 2, 1} below is taken for
    // its middle segment, while options without segments are not valid.
    EXPECT_FALSE(layer->addRoute(Options({1, 1, 1}), callback));
    EXPECT_TRUE(log.contains("Invalid RouteSegment."));
    EXPECT_EQ(add(Options({1, 2, 1}, "a")), "a");
    EXPECT_FALSE(layer->addRoute(Options({2}, "a"), callback));
    EXPECT_TRUE(log.contains("Route ID already exists."));
    // One call for the bad segments and one for the taken ID; both gave the callback a null route.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(Options({}).isValid());
}

TEST_F(PublicRoutes, PassSegmentsAndCallBackWithTheRouteWhileItsMapLives) {
    RouteOptions options = Options({3, 2}, "r");
    options.segments[1].styleIndex = 1;
    bridge::MapRouteManagerProtocol::Built completion;
    EXPECT_CALL(bridge->routes, createRoute("r", "s", 0, _, "L", _, "main"))
        .WillOnce([&](auto&&, auto&&, auto, const std::vector<RouteSegment>& segments, auto&&,
                      auto callback, auto&&) {
            // A failed ASSERT leaves only this lambda and not the test. completion would then stay
            // empty, which the ASSERT_TRUE after addRoute catches.
            ASSERT_EQ(segments.size(), 2u);
            EXPECT_EQ(segments[0].points.size(), 3u);
            EXPECT_EQ(segments[1].styleIndex, 1u);
            completion = std::move(callback);
        });
    std::shared_ptr<Route> heard;
    const auto route = layer->addRoute(options, [&](const auto& r) { heard = r; });
    ASSERT_TRUE(completion);
    completion(true);
    EXPECT_EQ(heard, route);

    // Emptied first, so that a second callback could not hide behind the route heard before. This
    // completion checks for the map itself.
    heard.reset();
    map.reset();
    completion(true);
    EXPECT_FALSE(heard) << "a map that has gone calls nothing back";
}

TEST_F(PublicRoutes, ForgetARouteThatTheEngineCouldNotBuildSoThatItsIdMakesItAgain) {
    // Filled in the order of the createRoute calls: [0] answers for failed, [1] for again and [2]
    // for newer.
    std::vector<bridge::MapRouteManagerProtocol::Built> completions;
    EXPECT_CALL(bridge->routes, createRoute("r", "s", 0, _, "L", _, "main"))
        .Times(3)
        .WillRepeatedly([&](auto&&, auto&&, auto, auto&&, auto&&, auto completion, auto&&) {
            completions.push_back(std::move(completion));
        });
    int calls = 0;
    std::shared_ptr<Route> heard;
    const auto callback = [&](const std::shared_ptr<Route>& route) {
        ++calls;
        heard = route;
    };
    const auto failed = layer->addRoute(Options({2}, "r"), callback);
    ASSERT_TRUE(failed);
    ASSERT_EQ(completions.size(), 1u);
    // A build that fails gives the caller null and takes the route out of the table, which frees
    // "r" for the next addRoute.
    completions[0](false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(heard, nullptr);
    EXPECT_EQ(layer->getRoute("r"), nullptr);
    EXPECT_THAT(layer->getAllRoutes(), IsEmpty());

    const auto again = layer->addRoute(Options({2}, "r"), callback);
    ASSERT_TRUE(again);
    // A new object and not the old one revived; a caller who kept the failed route has to take the
    // new one.
    EXPECT_NE(again, failed);
    EXPECT_EQ(log.count("Route ID already exists."), 0u);
    ASSERT_EQ(completions.size(), 2u);
    completions[1](true);
    EXPECT_EQ(heard, again);
    EXPECT_EQ(layer->getRoute("r"), again);
    // The handle of the route not built reaches nothing: not the new route of its id.
    EXPECT_CALL(bridge->routes, showRoutes(_, _, _)).Times(0);
    failed->show();

    // The answer for a route that was removed and made anew meanwhile leaves the new one.
    EXPECT_CALL(bridge->routes, removeRoutes(Ids{"r"}, "L", _, "main"));
    layer->removeRoute("r");
    const auto newer = layer->addRoute(Options({2}, "r"));
    // Answers late for again, which is removed by now. The completion must compare the route and
    // not just its ID: both are "r", and dropping by ID would lose newer.
    completions[1](false);
    EXPECT_EQ(layer->getRoute("r"), newer);
}

TEST_F(PublicRoutes, CallBackTheirRemovalOnlyWhileTheirMapLives) {
    const std::string first = add(Options({2}));
    const std::string second = add(Options({2}));
    // removeRoute and removeRoutes both go out through the bridge's removeRoutes, so one
    // expectation catches both callbacks.
    std::vector<bridge::MapRouteManagerProtocol::Callback> completions;
    EXPECT_CALL(bridge->routes, removeRoutes(_, "L", _, "main"))
        .Times(2)
        .WillRepeatedly([&](auto&&, auto&&, auto callback, auto&&) {
            completions.push_back(std::move(callback));
        });
    int heard = 0;
    layer->removeRoute(first, [&] { ++heard; });
    layer->removeRoutes({second}, [&] { ++heard; });
    ASSERT_EQ(completions.size(), 2u);
    ASSERT_TRUE(completions[0] && completions[1]);
    completions[0]();
    EXPECT_EQ(heard, 1);

    map.reset();
    completions[1]();
    EXPECT_EQ(heard, 1) << "a map that has gone calls nothing back";
}

TEST_F(PublicRoutes, LookUpFindShowAndHideOnlyWhatTheLayerHolds) {
    add(Options({2}, "a"));
    add(Options({2}, "b"));
    EXPECT_FALSE(layer->getRoutes({"x", "y"}));
    // The result follows the order asked for and leaves out what is unknown: b, x, a gives b and
    // then a. When nothing is found, as for x and y, there is no list at all.
    const auto found = layer->getRoutes({"b", "x", "a"});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 2u);
    EXPECT_EQ((*found)[0]->routeID(), "b");

    EXPECT_CALL(bridge->routes, showRoutes(Ids{"a"}, "L", "main"));
    // A list that ends up empty is still sent: {"x"} becomes an empty one. The same goes for
    // removeRoutes below.
    EXPECT_CALL(bridge->routes, hideRoutes(Ids{}, "L", "main"));
    layer->showRoutes({"x", "a"});
    layer->hideRoutes({"x"});

    EXPECT_CALL(bridge->routes, removeRoutes(Ids{}, "L", _, "main"));
    layer->removeRoutes({"x"});

    // A route that its layer removed sends nothing; one dropped by emptying the table still does.
    const auto a = layer->getRoute("a");
    const auto b = layer->getRoute("b");
    EXPECT_CALL(bridge->routes, removeRoutes(Ids{"a"}, "L", _, "main"));
    layer->removeRoute("a");
    a->show();
    // The removed route no longer reaches its layer, so it answers false without asking the
    // engine.
    EXPECT_FALSE(a->isShow());
    layer->removeAllItems();
    EXPECT_CALL(bridge->routes, showRoutes(Ids{"b"}, "L", "main"));
    b->show();
    EXPECT_THAT(layer->getAllRoutes(), IsEmpty());
}

TEST_F(PublicRoutes, ForgetTheirRoutesWithoutAllocating) {
    add(Options({2}, "a"));
    add(Options({3}, "b"));
    {
        // The layer holds the routes alone, so that letting them go is part of it.
        const test::FailingAllocation failing(0, 1 << 20);
        layer->removeAllItems();
        EXPECT_FALSE(test::FailingAllocation::hasFailed());
    }
    EXPECT_THAT(layer->getAllRoutes(), IsEmpty());
}

TEST_F(PublicRoutes, KeepOneLayerForAnIdAndItsOrderHere) {
    // The fixture's expectation allows one createRouteLayer, so this second add has to be settled
    // from the table: the existing layer comes back and the message is logged.
    EXPECT_EQ(map->getRouteManager()->addRouteLayer("L", 9), layer);
    EXPECT_TRUE(log.contains("RouteLayer L already exists."));
    layer->setZOrder(7);
    // Read back from the layer itself, whereas visible() below is a question to the engine.
    EXPECT_EQ(layer->zOrder(), 7);

    EXPECT_CALL(bridge->routes, getLayerVisible("L", "main")).WillOnce(Return(true));
    EXPECT_TRUE(layer->visible());
    EXPECT_CALL(bridge->routes, removeRouteLayer("L", "main"));
    map->getRouteManager()->removeRouteLayer("L");
    EXPECT_FALSE(map->getRouteManager()->getRouteLayer("L"));
    // The single answer of getLayerVisible is used up, so asking the engine again would fail; the
    // false comes from the layer.
    EXPECT_FALSE(layer->visible()) << "a removed layer has no map";
}

}  // namespace
}  // namespace orvex::maps
