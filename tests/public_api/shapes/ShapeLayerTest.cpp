/*
 * Drives shape layers, the dim screen and the geometry helpers through the public API, with a mock
 * bridge standing where the engine would be. A call on a layer or shape turns into a bridge call
 * naming ids, layer and map, and the tests check those arguments. Creating shapes also hands the
 * bridge a completion; some tests keep it and run it later by hand, which lets them act between
 * the request and the engine's answer. GoogleMock needs an expectation set before the call it
 * matches, so the EXPECT_CALL lines come first.
 */
#include <orvex/maps.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "public_api/views/LanInterface.h"
#include "support/base/LogCapture.h"
#include "support/base/SanitizedAllocator.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pointee;
using testing::Property;
using testing::SaveArg;
using Ids = std::vector<std::string>;

const std::vector<MapPoint> kTriangle = {{127, 37.5}, {127.01, 37.5}, {127, 37.51}};
const std::vector<Point> kOffsets = {{0, 0}, {0.001, 0}, {0, 0.001}};

MapPolygonShapeOptions MapPolygonOptions(std::optional<std::string> id = std::nullopt) {
    return {.shapeID = std::move(id), .styleID = "s", .polygons = {MapPolygon(kTriangle, {}, 0)}};
}

PolygonShapeOptions PolygonOptions(std::optional<std::string> id = std::nullopt) {
    return {.shapeID = std::move(id), .styleID = "s", .polygons = {Polygon(kOffsets, {}, 0)}};
}

PolylineShapeOptions PolylineOptions(std::optional<std::string> id = std::nullopt) {
    return {.shapeID = std::move(id), .styleID = "s", .polylines = {Polyline(kOffsets, 0)}};
}

class ShapeLayerTest : public testing::Test {
protected:
    // Adding the layer already calls the bridge, so the expectation has to stand before it. The 7
    // goes through unchanged and Overlay arrives as 1.
    ShapeLayerTest() {
        EXPECT_CALL(bridge->shapes, createShapeLayer("L", 7, 1, "main", _));
        layer = map->getShapeManager()->addShapeLayer("L", 7, ShapeLayerPassType::Overlay);
    }

    std::shared_ptr<test::MockBridge> bridge = std::make_shared<test::MockBridge>();
    std::shared_ptr<OrvexMap> map =
        LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
    std::shared_ptr<ShapeLayer> layer;
};

// One counter serves all three kinds of shape, giving agsL0, agsL1 and agsL2 in turn. The host
// then takes agsL3 itself, so the next automatic id is agsL4.
TEST_F(ShapeLayerTest, AutomaticIdsNeverRepeatAndSkipThoseTaken) {
    EXPECT_CALL(bridge->shapes, createMapPolygonShapes(_, _, "L", _, "main")).Times(2);
    EXPECT_CALL(bridge->shapes, createPolygonShapes(_, _, "L", _, "main")).Times(2);
    EXPECT_CALL(bridge->shapes, createPolylineShapes(_, _, "L", _, "main")).Times(2);
    EXPECT_EQ(layer->addMapPolygonShape(MapPolygonOptions())->shapeID(), "agsL0");
    EXPECT_EQ(layer->addPolygonShape(PolygonOptions())->shapeID(), "agsL1");
    EXPECT_EQ(layer->addPolylineShape(PolylineOptions())->shapeID(), "agsL2");
    layer->addMapPolygonShape(MapPolygonOptions("agsL3"));
    EXPECT_EQ(layer->addPolygonShape(PolygonOptions())->shapeID(), "agsL4");
    EXPECT_EQ(layer->addPolylineShape(PolylineOptions("agsL5"))->layerID(), "L");
}

TEST_F(ShapeLayerTest, ASingleAddRefusesInvalidOptionsAndTakenIdsAtOnce) {
    const test::LogCapture log;
    EXPECT_CALL(bridge->shapes, createPolylineShapes(Ids{"x"}, _, "L", _, "main"));
    ASSERT_TRUE(layer->addPolylineShape(PolylineOptions("x")));

    int calls = 0;
    // Counts the calls that bring a null shape. Reaching 2 without the test having run a
    // completion shows that both refusals reach the callback before the add returns.
    const auto refused = [&](const auto& shape) { calls += shape == nullptr; };
    EXPECT_EQ(layer->addMapPolygonShape(MapPolygonOptions("x"), refused), nullptr);
    EXPECT_TRUE(log.contains("MapPolygonShape ID already exists."));
    // No id is set here, so the refusal comes from the two-point outline and not from an id that
    // is taken.
    MapPolygonShapeOptions thin = MapPolygonOptions();
    thin.polygons = {MapPolygon({kTriangle[0], kTriangle[1]}, {}, 0)};
    EXPECT_EQ(layer->addMapPolygonShape(thin, refused), nullptr);
    EXPECT_TRUE(log.contains("Invalid MapPolygonShapeOptions."));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(layer->getPolylineShape("x"));
}

TEST_F(ShapeLayerTest, ABatchReusesItsOwnKindSkipsAnotherKindAndReportsWhatStillExists) {
    EXPECT_CALL(bridge->shapes, createPolylineShapes(Ids{"line"}, _, "L", _, "main"));
    const auto line = layer->addPolylineShape(PolylineOptions("line"));
    bridge::ShapesBuilt completion;
    // Three options lead to one id for the engine: the polyline's is skipped, and the second a
    // finds the shape made for the first. SaveArg<3> keeps the fourth argument, the completion,
    // for the test to run later.
    EXPECT_CALL(bridge->shapes, createMapPolygonShapes(Ids{"a"}, _, "L", _, "main"))
        .WillOnce(SaveArg<3>(&completion));

    std::optional<std::vector<std::shared_ptr<MapPolygonShape>>> reported;
    const auto made = layer->addMapPolygonShapes(
        {MapPolygonOptions("a"), MapPolygonOptions("line"), MapPolygonOptions("a")},
        [&](const auto& shapes) { reported = shapes; });
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), 2u) << "the second names a polyline, which stays";
    EXPECT_EQ(made->at(0), made->at(1));
    EXPECT_EQ(layer->getPolylineShape("line"), line);

    ASSERT_TRUE(completion);
    // The flags go by the ids sent to the bridge, so one flag is enough here, though the host is
    // told of two entries.
    const bool built[] = {true};
    completion(built);
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->size(), 2u);
}

TEST_F(ShapeLayerTest, AShapeThatTheEngineCouldNotBuildLeavesTheLayerAndItsIdMakesItAgain) {
    std::vector<bridge::ShapesBuilt> completions;
    // The three requests are the single a, the batch and the last a. Their completions land in the
    // vector in that order, so completions[1] answers the batch.
    EXPECT_CALL(bridge->shapes, createMapPolygonShapes(_, _, "L", _, "main"))
        .Times(3)
        .WillRepeatedly([&](auto&&, auto&&, auto&&, auto completion, auto&&) {
            completions.push_back(std::move(completion));
        });
    std::vector<std::shared_ptr<MapPolygonShape>> heard;
    const auto failed = layer->addMapPolygonShape(
        MapPolygonOptions("a"), [&](const auto& shape) { heard.push_back(shape); });
    // The shape is returned before the engine has answered: not null here means accepted, not
    // built. The later false becomes a null for the callback and takes the shape out of the layer.
    ASSERT_TRUE(failed);
    ASSERT_EQ(completions.size(), 1u);
    const bool notBuilt[] = {false};
    completions[0](notBuilt);
    EXPECT_EQ(heard, (std::vector<std::shared_ptr<MapPolygonShape>>{nullptr}));
    EXPECT_EQ(layer->getMapPolygonShape("a"), nullptr);
    EXPECT_THAT(layer->getAllMapPolygonShapes(), IsEmpty());

    // A batch, the same id again among them: the one not built leaves, the callback gets the other.
    std::optional<std::vector<std::shared_ptr<MapPolygonShape>>> reported;
    const auto made = layer->addMapPolygonShapes({MapPolygonOptions("a"), MapPolygonOptions("b")},
                                                 [&](const auto& shapes) { reported = shapes; });
    ASSERT_TRUE(made);
    ASSERT_EQ(made->size(), 2u);
    EXPECT_NE(made->at(0), failed);
    ASSERT_EQ(completions.size(), 2u);
    // Flags match the ids by position: false is for a, true for b, which leaves b alone in the
    // reported list.
    const bool secondBuilt[] = {false, true};
    completions[1](secondBuilt);
    ASSERT_TRUE(reported);
    EXPECT_EQ(*reported, (std::vector{made->at(1)}));
    EXPECT_EQ(layer->getMapPolygonShape("a"), nullptr);
    EXPECT_EQ(layer->getMapPolygonShape("b"), made->at(1));

    ASSERT_TRUE(layer->addMapPolygonShape(MapPolygonOptions("a")));
    EXPECT_EQ(completions.size(), 3u);

    // The handles of those not built reach nothing: not the new shape of their id.
    EXPECT_CALL(bridge->shapes, showShapes(_, _, _, _)).Times(0);
    // Both handles carry the id a, which now belongs to a third shape in the layer. If they still
    // went by id, either call would show that one.
    failed->show();
    made->at(0)->show();
}

TEST_F(ShapeLayerTest, ShapesThatLeftTheLayerBeforeTheyWereBuiltAreNotHandedToTheHost) {
    std::vector<bridge::ShapesBuilt> completions;
    EXPECT_CALL(bridge->shapes, createMapPolygonShapes(_, _, "L", _, "main"))
        .Times(2)
        .WillRepeatedly([&](auto&&, auto&&, auto&&, auto completion, auto&&) {
            completions.push_back(std::move(completion));
        });
    EXPECT_CALL(bridge->shapes, removeShapes(_, _, "L", _, "main")).Times(2);
    std::vector<std::shared_ptr<MapPolygonShape>> heard;
    const auto one = layer->addMapPolygonShape(MapPolygonOptions("a"),
                                               [&](const auto& shape) { heard.push_back(shape); });
    std::optional<std::vector<std::shared_ptr<MapPolygonShape>>> reported;
    const auto many = layer->addMapPolygonShapes({MapPolygonOptions("b"), MapPolygonOptions("c")},
                                                 [&](const auto& shapes) { reported = shapes; });
    ASSERT_TRUE(one && many);
    layer->removeMapPolygonShape("a");
    layer->removeMapPolygonShape("b");
    ASSERT_EQ(completions.size(), 2u);
    const bool built[] = {true, true};
    completions[0](std::span(built, 1));
    completions[1](built);
    // The engine did report a as built, yet the callback hears null, as what counts is whether the
    // shape is still in the layer.
    EXPECT_EQ(heard, (std::vector<std::shared_ptr<MapPolygonShape>>{nullptr}));
    ASSERT_TRUE(reported);
    EXPECT_EQ(*reported, (std::vector{many->at(1)}));
}

TEST_F(ShapeLayerTest, RemovalsSkipOtherKindsAndDetachWhatTheyRemove) {
    EXPECT_CALL(bridge->shapes, createMapPolygonShapes(_, _, _, _, _));
    EXPECT_CALL(bridge->shapes, createPolylineShapes(_, _, _, _, _));
    const auto polygon = layer->addMapPolygonShape(MapPolygonOptions("p"));
    const auto line = layer->addPolylineShape(PolylineOptions("l"));

    layer->removeMapPolygonShape("l", [] { FAIL(); });
    EXPECT_TRUE(layer->getPolylineShape("l"));

    // An id the layer does not know is filtered out, but the request still goes to the bridge,
    // with an empty list.
    EXPECT_CALL(bridge->shapes, removeShapes(Ids{}, bridge::kPolygonShapeType, "L", _, "main"));
    layer->removePolygonShapes({"nothing"});
    EXPECT_CALL(bridge->shapes, removeShapes(Ids{"p"}, bridge::kPolygonShapeType, "L", _, "main"));
    layer->removeMapPolygonShape("p");
    EXPECT_EQ(layer->getMapPolygonShape("p"), nullptr);
    EXPECT_FALSE(layer->getMapPolygonShapes({"p", "q"}));
    EXPECT_THAT(layer->getAllMapPolygonShapes(), IsEmpty());

    // Detached, the shape reaches nothing.
    polygon->show();
    EXPECT_FALSE(polygon->isShow());

    // Hiding checks whether an id is in the layer, not its kind: unknown is dropped, while l goes
    // out under the polygon type although it is a polyline.
    EXPECT_CALL(bridge->shapes, hideShapes(Ids{"l"}, bridge::kPolygonShapeType, "L", "main"));
    layer->hideMapPolygonShapes({"l", "unknown"});
    EXPECT_CALL(bridge->shapes, clearAllShapes("L", "main"));
    layer->clearAllShapes();
    EXPECT_EQ(layer->getPolylineShape("l"), nullptr);
}

TEST_F(ShapeLayerTest, AShapeAsksTheBridgeAndAFreeLayerSendsNothing) {
    EXPECT_CALL(bridge->shapes, createPolygonShapes(_, _, _, _, _));
    const auto shape = layer->addPolygonShape(PolygonOptions("p"));
    EXPECT_CALL(bridge->shapes, showShapes(Ids{"p"}, bridge::kPolygonShapeType, "L", "main"));
    shape->show();
    EXPECT_CALL(bridge->shapes, getShapeOrientation("p", bridge::kPolygonShapeType, "L", "main"))
        .WillOnce(testing::Return(0.5));
    EXPECT_EQ(shape->orientation(), 0.5);
    EXPECT_CALL(bridge->shapes, changePolygonStyle("t", _, "p", "L", "main"));
    shape->changeStyleAndData("t", {Polygon(kOffsets, {}, 0)});

    // This layer is built directly and belongs to no map, so it has no bridge to ask. Adding still
    // makes a shape and an automatic id, counted from 0, but no engine answers and the callback
    // stays uncalled.
    ShapeLayer free("F", 0);
    bool called = false;
    const auto kept = free.addPolylineShape(PolylineOptions(), [&](const auto&) { called = true; });
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->shapeID(), "agsF0");
    EXPECT_FALSE(called);
    EXPECT_FALSE(free.visible());
}

TEST(DimScreen, SendsWhatChangesAndMakesItsOwnIds) {
    const auto bridge = std::make_shared<test::MockBridge>();
    const auto map = LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
    const auto& dim = *map->dimScreen();
    EXPECT_FALSE(dim.isEnabled());
    EXPECT_EQ(dim.color(), (Color{0, 0, 0, 0.3}));
    EXPECT_EQ(dim.cover(), DimScreenCover::Top);

    // Enabling twice is sent once, as the second call changes nothing, while the colour below goes
    // out both times even though it is the same.
    EXPECT_CALL(bridge->dimScreen, setDimScreenEnabled(true, "main"));
    map->dimScreen()->setIsEnabled(true);
    map->dimScreen()->setIsEnabled(true);
    EXPECT_CALL(bridge->dimScreen, setDimColor(Color::Black(), "main")).Times(2);
    map->dimScreen()->setColor(Color::Black());
    map->dimScreen()->setColor(Color::Black());
    EXPECT_CALL(bridge->dimScreen, setDimScreenCover(7, "main"));
    map->dimScreen()->setCover(static_cast<DimScreenCover>(7));

    EXPECT_CALL(bridge->dimScreen, createMapPolygonShapes(Ids{"agsdim_screen0"}, _, _, "main"));
    EXPECT_CALL(bridge->dimScreen, createPolygonShapes(Ids{"agsdim_screen1"}, _, _, "main"));
    const auto a = map->dimScreen()->addHighlightMapPolygonShape(MapPolygonOptions());
    map->dimScreen()->addHighlightPolygonShape(PolygonOptions());
    EXPECT_EQ(a->layerID(), std::nullopt);
    EXPECT_CALL(bridge->dimScreen, hideShapes(Ids{"agsdim_screen0"}, "main"));
    a->hide();

    const test::LogCapture log;
    EXPECT_EQ(map->dimScreen()->addHighlightPolygonShape(PolygonOptions("agsdim_screen0")),
              nullptr);
    EXPECT_TRUE(log.contains("PolygonShape ID already exists."));
    // Empty options are refused for both kinds, but the batches answer differently: map polygons
    // give no list at all, polygons give a list with nothing in it.
    EXPECT_FALSE(map->dimScreen()->addHighlightMapPolygonShapes({MapPolygonShapeOptions{}}));
    const auto none = map->dimScreen()->addHighlightPolygonShapes({PolygonShapeOptions{}});
    ASSERT_TRUE(none);
    EXPECT_THAT(*none, IsEmpty());
}

TEST(Primitives, CirclesRectanglesCurvesAndDistances) {
    constexpr double kR = 6378137.0;
    constexpr double kPi = 3.141592653589793;
    const auto circle = Primitives::getCirclePoints(100, 4, false);
    ASSERT_EQ(circle.size(), 5u);
    // The circle starts due east and, counter-clockwise, goes on north. 100 m is 100 / 6378137 *
    // 180 / pi, about 0.000898 degrees.
    EXPECT_NEAR(circle[0].x, 100 / kR * 180 / kPi, 1e-15);
    EXPECT_NEAR(circle[1].y, 100 / kR * 180 / kPi, 1e-15);
    EXPECT_EQ(circle[4], circle[0]);
    EXPECT_LT(Primitives::getCirclePoints(100, 4, true)[1].y, 0) << "clockwise goes south next";
    EXPECT_THAT(Primitives::getCirclePoints(100, 0, false), IsEmpty());
    EXPECT_THAT(Primitives::getCirclePoints(100, -3, false, MapPoint(1, 2)), IsEmpty());

    // A degree of longitude shrinks with the cosine of the latitude. At 60 degrees that is 0.5, so
    // the same 100 m span twice the longitude they do as a plain offset.
    const auto north = Primitives::getCirclePoints(100, 4, false, MapPoint(10, 60));
    EXPECT_NEAR(north[0].wgsCoord().longitude - 10, 2 * circle[0].x, 1e-12);

    const auto corners = Primitives::getRectanglePoints(200, 100, false);
    ASSERT_EQ(corners.size(), 5u);
    EXPECT_LT(corners[0].x, 0);
    EXPECT_GT(corners[0].y, 0);
    EXPECT_LT(corners[1].y, 0) << "south-west after north-west";

    // One degree along the equator: 6378137 * pi / 180 = 111319.49 metres.
    EXPECT_NEAR(Primitives::distance(MapPoint(0, 0), MapPoint(1, 0)), 111319.49, 0.01);
    EXPECT_EQ(Primitives::distance(MapPoint(), MapPoint()), 0);
    // The two points are exact antipodes, where rounding can push the argument of an inverse sine
    // or cosine just past 1 and give NaN.
    EXPECT_FALSE(std::isnan(Primitives::distance(MapPoint(0, 2.5), MapPoint(180, -2.5))));

    // 3000 Web Mercator metres east of the origin.
    const MapPoint east(3000 / kR * 180 / kPi, 0);
    // The number of points depends on the distance: 3000 m give four, while 0.001 degrees, about
    // 111 m, give just the two ends.
    EXPECT_EQ(Primitives::getCurvePoints(MapPoint(0, 0), east, false).size(), 4u);
    EXPECT_EQ(Primitives::getCurvePoints(MapPoint(0, 0), MapPoint(1e-3, 0), true).size(), 2u);
    // Web Mercator has no finite y at a pole, so nothing can be placed in between; the two ends
    // come back, the pole exactly as given.
    const auto pole = Primitives::getCurvePoints(MapPoint(0, 0), MapPoint(10, -90), false);
    EXPECT_EQ(pole.size(), 2u);
    EXPECT_EQ(pole[1], MapPoint(10, -90));
}

// Where memory is too short for a circle's points, or a vector could not hold them, there are none.
TEST(Primitives, ACircleThatMemoryIsTooShortForHasNoPoints) {
    // One more point to close the ring would overflow std::int64_t at this count, so it cannot
    // simply be added.
    std::vector<std::int64_t> counts{std::numeric_limits<std::int64_t>::max()};
#ifndef ORVEX_OTHER_ALLOCATOR
    counts.push_back(std::int64_t{1} << 58);  // a vector may hold them; no allocator grants them
#endif
    for (const std::int64_t points : counts) {
        // Starts with one point, so that an empty vector afterwards shows the call returned and
        // its result was assigned.
        std::vector<Point> offsets{{1, 1}};
        EXPECT_NO_THROW(offsets = Primitives::getCirclePoints(100, points, false)) << points;
        EXPECT_THAT(offsets, IsEmpty()) << points;
        std::vector<MapPoint> places{MapPoint(1, 1)};
        EXPECT_NO_THROW(places = Primitives::getCirclePoints(100, points, true, MapPoint(10, 60)))
            << points;
        EXPECT_THAT(places, IsEmpty()) << points;
    }
}

}  // namespace
}  // namespace orvex::maps
