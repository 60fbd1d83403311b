// This program's operator new lets an allocation fail (LifecycleShortMemoryTest.cpp).
#include <gmock/gmock.h>
#include <orvex/maps.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "public_api/views/LanInterface.h"
#include "support/base/FailingAllocation.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;

// Ids past the room that a string keeps in itself, so that any warning made of them allocates.
const std::string kMapName = "a map of the old town";
const std::string kLayer = "a layer of the old town";
const std::string kItem = "an item of the old town";

RouteOptions ARoute(int points) {
    RouteOptions options{.routeID = kItem, .styleID = "s"};
    RouteSegment segment;
    for (int i = 0; i < points; ++i) {
        segment.points.emplace_back(127.0 + i * 0.001, 37.5);
    }
    options.segments.push_back(segment);
    return options;
}

MapPolygonShapeOptions AShape(int points) {
    std::vector<MapPoint> ring;
    for (int i = 0; i < points; ++i) {
        ring.emplace_back(127.0 + (i % 2) * 0.01, 37.5 + (i / 2) * 0.01);
    }
    return {.shapeID = kItem, .styleID = "s", .polygons = {MapPolygon(ring, {}, 0)}};
}

// A host that adds under a taken id, or with options that are not valid, while memory is short
// hears the refusal as the headers say: the null, the callback with none; nothing is thrown.
TEST(RefusalsShortOfMemory, AreAnsweredAsTheHeadersSayAndTellTheCallback) {
    const auto bridge = std::make_shared<test::MockBridge>();
    // What the map makes before memory runs short; nothing more reaches the bridge.
    EXPECT_CALL(bridge->labels, createLabelLayer(_, kMapName, _));
    EXPECT_CALL(bridge->labels, createLodLabelLayer(_, kMapName, _));
    EXPECT_CALL(bridge->labels, createDropPoiAnimator(kItem, _, _, _, _, _, kMapName, _));
    EXPECT_CALL(bridge->labels, createPoi(kItem, _, _, kLayer, _, kMapName, _));
    EXPECT_CALL(bridge->routes, createRouteLayer(kLayer, 3, kMapName, _));
    EXPECT_CALL(bridge->routes, createRoute(kItem, "s", _, _, kLayer, _, kMapName));
    EXPECT_CALL(bridge->shapes, createShapeLayer(kLayer, 7, _, kMapName, _));
    EXPECT_CALL(bridge->shapes, createMapPolygonShapes(_, _, kLayer, _, kMapName));
    const auto map = LanInterface::createMapviewWithName(kMapName, {0, 0, 300, 200}, bridge);
    const auto labels = map->getLabelManager();
    // Every argument is made before memory runs short.
    const LabelLayerOptions labelOptions{.layerID = kLayer};
    const LodLabelLayerOptions lodOptions{.layerID = kLayer + " in levels"};
    const DropAnimationEffect drop(10.0f);
    const PoiOptions poi{.styleID = "s", .itemID = kItem};
    const auto labelLayer = labels->addLabelLayer(labelOptions);
    const auto lodLayer = labels->addLodLabelLayer(lodOptions);
    const auto animator = labels->addPoiAnimator(kItem, drop);
    const auto routes = map->getRouteManager()->addRouteLayer(kLayer, 3);
    const auto shapes =
        map->getShapeManager()->addShapeLayer(kLayer, 7, ShapeLayerPassType::Overlay);
    ASSERT_TRUE(labelLayer && lodLayer && animator && routes && shapes);
    const MapPoint here{127.0, 37.5};
    ASSERT_TRUE(labelLayer->addPoi(poi, here));
    ASSERT_TRUE(routes->addRoute(ARoute(2)));
    const auto shape = shapes->addMapPolygonShape(AShape(3));
    ASSERT_TRUE(shape);
    const RouteOptions taken = ARoute(2);
    const RouteOptions invalid = ARoute(1);
    MapPolygonShapeOptions takenShape = AShape(3);  // moved in: the add takes its own
    const std::vector<MapPolygon> polygons(4, MapPolygon(AShape(40).polygons[0]));

    int refused = 0;
    const auto tell = [&](const auto& item) { refused += item == nullptr; };
    {
        const test::FailingAllocation failing(0, 1L << 40);
        EXPECT_NO_THROW({
            EXPECT_EQ(labels->addLabelLayer(labelOptions), labelLayer);
            EXPECT_EQ(labels->addLodLabelLayer(lodOptions), lodLayer);
            EXPECT_EQ(labels->addPoiAnimator(kItem, drop), animator);
            EXPECT_EQ(map->getRouteManager()->addRouteLayer(kLayer, 3), routes);
            EXPECT_EQ(map->getShapeManager()->addShapeLayer(kLayer, 7, ShapeLayerPassType::Overlay),
                      shapes);
            EXPECT_EQ(labelLayer->addPoi(poi, here, tell), nullptr);
            EXPECT_EQ(routes->addRoute(taken, tell), nullptr);
            EXPECT_EQ(routes->addRoute(invalid, tell), nullptr);
            EXPECT_EQ(shapes->addMapPolygonShape(std::move(takenShape), tell), nullptr);
            shape->changeStyleAndData("s", polygons);
        });
    }
    EXPECT_EQ(refused, 4);
    EXPECT_NE(routes->getRoute(kItem), nullptr);
    EXPECT_EQ(shapes->getMapPolygonShape(kItem), shape);

    // Memory back, the change that was dropped goes through.
    EXPECT_CALL(bridge->shapes,
                changeMapPolygonStyle("s", testing::SizeIs(4), kItem, kLayer, kMapName));
    shape->changeStyleAndData("s", polygons);
}

// A view's rectangle that memory is too short to pass on is not kept on the host's side either, so
// that the same call made again makes it.
TEST(ViewRectShortOfMemory, StaysAsItWasAndTheSameCallMakesItLater) {
    const auto bridge = std::make_shared<test::MockBridge>();
    const auto map = LanInterface::createMapviewWithName(kMapName, {0, 0, 300, 200}, bridge);
    const Rect wider{0, 0, 600, 200};
    {
        const test::FailingAllocation failing(0, 1L << 40);
        EXPECT_NO_THROW(map->setViewRect(wider));
    }
    EXPECT_EQ(map->viewRect(), (Rect{0, 0, 300, 200}));
    EXPECT_CALL(bridge->viewInfo, setViewport(kMapName, wider, _));
    map->setViewRect(wider);
    EXPECT_EQ(map->viewRect(), wider);
}

}  // namespace
}  // namespace orvex::maps
