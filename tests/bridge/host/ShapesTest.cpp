/*
 * Drives a hosted map as an app would and judges the result by the colours on its screen. The
 * fixture starts the host, adds a map around the cafe and gives it one shape layer; a test adds
 * shapes to that layer, to the dim screen or straight through the bridge, lets frames run, and
 * reads points of the window. Two waits come before such a reading: shapes are built on another
 * thread, which the `built` count follows, and calls such as show and hide reach the screen in a
 * later frame, which settling covers. Places are made from screen points, so the expected colours
 * can be worked out from the same numbers.
 */
#include <cmath>
#include <cstdlib>

#include "public_api/values/protocols/MapDimScreenManagerProtocol.h"
#include "public_api/values/protocols/MapVectorShapeManagerProtocol.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/host/Lakeside.h"
#include "support/platform/Pixels.h"

namespace orvex::test {
namespace {

using maps::Color;
using maps::MapPoint;
using maps::MapPolygon;
using maps::MapPolygonShapeOptions;
using maps::MapPolyline;
using maps::MapPolylineShapeOptions;
using maps::Point;
using maps::PolygonShapeOptions;
using maps::PolylineShapeOptions;

// Laid out as red, green, blue, alpha from the top byte down, as colorAt gives them. They are
// compared exactly, so they have to agree with Color::Hex(0xFF0000) and Color::Hex(0x0000FF) in
// the style sets, at full alpha.
constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kBlue = 0x0000FFFF;

/// Each channel within `tolerance` of the other's.
bool IsNear(std::uint32_t a, std::uint32_t b, int tolerance = 2) {
    // Shifts 8, 16 and 24 pick blue, green and red; the alpha in the lowest byte is not compared.
    // With the default tolerance, channels of 125 and 127 are near, 125 and 128 are not.
    for (int shift = 8; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

/// `color` with black of `alpha` over it.
std::uint32_t Dimmed(std::uint32_t color, double alpha) {
    // The result is opaque whatever alpha `color` had. Black adds nothing to a channel, so
    // covering it just scales it down: a channel of 200 under alpha 96/255 becomes 200 * 159/255 =
    // 124.7, rounded to 125. IsNear takes up rounding done differently by the drawing.
    std::uint32_t result = 0xFF;
    for (int shift = 8; shift < 32; shift += 8) {
        const double channel = ((color >> shift) & 0xFF) * (1 - alpha);
        result |= static_cast<std::uint32_t>(std::lround(channel)) << shift;
    }
    return result;
}

/// A map of bare ground around the cafe, with style sets of red and blue at every level.
class HostedShapes : public testing::Test {
protected:
    HostedShapes() {
        host.start();
        map = addMap(host, kCafe);
        host.settle();
        // The sets are registered before any shape names them by styleID. They give no level,
        // unlike the set in the test of levels below.
        shapes().addPolygonStyleSet(
            {.styleSetID = "red", .styles = {{.styles = {{.color = Color::Hex(0xFF0000)}}}}});
        shapes().addPolygonStyleSet(
            {.styleSetID = "blue", .styles = {{.styles = {{.color = Color::Hex(0x0000FF)}}}}});
        // Tests that go past this object to the bridge have to name the layer by the same id,
        // "mine", together with the map's view name.
        layer = shapes().addShapeLayer("mine", 10000);
    }

    maps::ShapeManager& shapes() const { return *map->getShapeManager(); }

    /// The place under a point of the screen.
    MapPoint at(const Point& point) const { return map->getPosition(point); }

    /// A square of `half` points either way around a point of the screen.
    std::vector<MapPoint> squareAt(const Point& centre, double half) const {
        // The corners run lower left, lower right, upper right, upper left, and the first is not
        // repeated, so the edge that closes the ring is the left one. Around {200, 150} with a
        // half of 100 they lie at x 100 and 300, y 50 and 250. The places come from the camera as
        // it is now: after a camera move the same numbers give other places.
        return {at({centre.x - half, centre.y + half}), at({centre.x + half, centre.y + half}),
                at({centre.x + half, centre.y - half}), at({centre.x - half, centre.y - half})};
    }

    // Lets a test tell whether frames were really presented, which colours that stay the same
    // could not show.
    std::uint64_t presented() const {
        return host.container->renderView()->layer()->presentCount();
    }

    /// A callback that counts the shapes built.
    auto counted() {
        // A null shape adds nothing, so a build that failed leaves `built` short and
        // settleWhenBuilt reports it. The lambda holds the fixture by pointer and is generic,
        // which lets one callback serve polygons and polylines.
        return [this](const auto& shape) { built += shape != nullptr; };
    }

    /// Shapes are built on a thread of their own, which frames do not wait for.
    void settleWhenBuilt(int count) {
        // `built` is never set back, so `count` is the total for the test so far and not the
        // number added since the last wait. The settling afterwards gives the finished shapes the
        // frames they need to reach the screen.
        EXPECT_TRUE(world.runUntil([&] { return built >= count; })) << built;
        host.settle();
    }

    /// Runs frames until the point has that colour. False if it never does.
    bool becomes(const Point& point, std::uint32_t color) {
        // For changes that have no callback to count, such as changeStyleAndData: the new colour
        // itself is the sign that the rebuilt shape has arrived.
        return world.runUntil([&] { return world.colorAt(point) == color; });
    }

    // Pictures are for looking at and decide nothing: without the environment variable none is
    // written, and a failure to write one is ignored.
    void picture(const char* name) const {
        if (std::getenv("ORVEX_PICTURES")) {
            (void)world.window.snapshot()->writePng(name);
        }
    }

    // The order matters: the host is made from the world, so the world has to come first, and
    // members are destroyed in reverse, which lets go of the layer and the map before the host and
    // the world.
    Lakeside world;
    TestHost host{world};
    std::shared_ptr<maps::OrvexMap> map;
    std::shared_ptr<maps::ShapeLayer> layer;
    int built = 0;
};

// The square spans x 100 to 300 and its hole 160 to 240. So {270, 150} lies in the filled band,
// {200, 120} in the hole and {330, 150} outside.
TEST_F(HostedShapes, APolygonIsDrawnOnlyOnceShownAndItsHoleShowsTheMap) {
    const MapPolygonShapeOptions options{
        .shapeID = "square",
        .styleID = "red",
        .polygons = {MapPolygon(squareAt({200, 150}, 100), {{squareAt({200, 150}, 40)}}, 0)}};
    const auto square = layer->addMapPolygonShape(options, counted());
    ASSERT_TRUE(square);
    settleWhenBuilt(1);
    // The shape is built by now and still not drawn: a new shape stays hidden until it is told to
    // show.
    EXPECT_EQ(world.colorAt({270, 150}), kGroundColor);

    square->show();
    host.settle();
    EXPECT_TRUE(square->isShow());
    EXPECT_EQ(world.colorAt({270, 150}), kRed);
    EXPECT_EQ(world.colorAt({200, 120}), kGroundColor) << "the hole";
    EXPECT_EQ(world.colorAt({330, 150}), kGroundColor);
    picture("shape-hole.png");

    // Standing still, the map draws nothing more.
    const std::uint64_t before = presented();
    // A second of frames passes with nothing changed; if something kept asking for a redraw, the
    // count would grow although the picture looked right.
    world.runFor(std::chrono::seconds(1));
    EXPECT_EQ(presented(), before);

    square->hide();
    host.settle();
    EXPECT_EQ(world.colorAt({270, 150}), kGroundColor);
}

TEST_F(HostedShapes, AllFourKindsAreDrawnAndABatchCallsBackOnce) {
    shapes().addPolylineStyleSet(
        {.styleSetID = "line",
         .styles = {{.styles = {{.bodyColor = Color::Hex(0x0000FF), .bodyWidth = 12}}}}});
    const MapPoint base = at({200, 150});
    // The degrees of longitude that one screen point covers. Shapes with a base position take
    // offsets from it, so multiplying by this lets them be written in screen points: offsets of
    // -150 to -110 from x 200 land at 50 to 90, and the check reads x 70.
    const double point = at({201, 150}).wgsCoord().longitude - base.wgsCoord().longitude;
    const auto offsets = [&](double x0, double x1) {
        return std::vector<Point>{{x0 * point, 20 * point},
                                  {x1 * point, 20 * point},
                                  {x1 * point, -20 * point},
                                  {x0 * point, -20 * point}};
    };

    int calls = 0;
    std::size_t reported = 0;
    layer->addMapPolygonShapes(
        {{.styleID = "red", .polygons = {MapPolygon(squareAt({50, 50}, 10), std::nullopt, 0)}},
         {.styleID = "red", .polygons = {MapPolygon(squareAt({100, 50}, 10), std::nullopt, 0)}}},
        [&](const auto& made) {
            // The batch reports once with a list of its shapes, unlike the single adds, which
            // report one shape each. A null list counts as none, so the wait below would fall
            // short of its total.
            ++calls;
            reported = made ? made->size() : 0;
            built += static_cast<int>(reported);
        });
    const auto polygon =
        layer->addPolygonShape({.styleID = "red",
                                .basePosition = base,
                                .polygons = {maps::Polygon(offsets(-150, -110), {}, 0)}},
                               counted());
    const auto mapLine = layer->addMapPolylineShape(
        {.styleID = "line", .polylines = {MapPolyline({at({20, 250}), at({380, 250})}, 0)}},
        counted());
    const auto line = layer->addPolylineShape(
        {.styleID = "line",
         .basePosition = base,
         .polylines = {maps::Polyline({{110 * point, 0}, {150 * point, 0}}, 0)}},
        counted());
    ASSERT_TRUE(polygon && mapLine && line);
    // Asked for before the builds are done: the wish to show is kept and takes effect once each
    // shape is there. The wait is for 5, two from the batch and three added singly.
    layer->showAllShapes();
    settleWhenBuilt(5);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reported, 2u);
    EXPECT_EQ(world.colorAt({50, 50}), kRed);
    EXPECT_EQ(world.colorAt({100, 50}), kRed);
    EXPECT_EQ(world.colorAt({70, 150}), kRed) << "a polygon around its base position";
    EXPECT_EQ(world.colorAt({200, 250}), kBlue) << "a polyline of places";
    // Between the polygon, which ends at x 90, and the line, which starts at 110 points past the
    // base, at x 310. Colour here would mean that offsets were scaled or placed wrongly.
    EXPECT_EQ(world.colorAt({130, 150}), kGroundColor);
    EXPECT_EQ(world.colorAt({330, 150}), kBlue) << "a polyline around its base position";
    picture("shape-kinds.png");

    // Goes by kind: the polylines vanish while the polygons of the same layer stay.
    layer->hideAllPolylineShapes();
    host.settle();
    EXPECT_EQ(world.colorAt({200, 250}), kGroundColor);
    EXPECT_EQ(world.colorAt({50, 50}), kRed);
}

TEST_F(HostedShapes, AnOutlineGoesRoundEachRingWhetherOrNotTheRingEndsOnItsFirstPoint) {
    shapes().addPolygonStyleSet({.styleSetID = "edged",
                                 .styles = {{.styles = {{.color = Color::Hex(0xFF0000),
                                                         .strokeWidth = 8,
                                                         .strokeColor = Color::Hex(0x0000FF)}}}}});
    // The same square with a hole, on the left as four corners, on the right with the first
    // corner again at the end of each ring. Each ring's last edge is its left one.
    const auto closed = [](std::vector<MapPoint> ring) {
        // The ring is taken by value, so the corners are copied before the first is repeated at
        // the end.
        ring.push_back(ring.front());
        return ring;
    };
    layer->addMapPolygonShape(
        {.styleID = "edged",
         .polygons = {MapPolygon(squareAt({100, 150}, 50), {{squareAt({100, 150}, 20)}}, 0)}},
        counted());
    layer->addMapPolygonShape({.styleID = "edged",
                               .polygons = {MapPolygon(closed(squareAt({300, 150}, 50)),
                                                       {{closed(squareAt({300, 150}, 20))}}, 0)}},
                              counted());
    layer->showAllShapes();
    settleWhenBuilt(2);
    picture("shape-outlines.png");

    // For the left square the outer edges are at x 50 and 150 and the hole's at 80 and 120. x - 35
    // is 65, midway between two outlines, where the fill has to show.
    for (const double x : {100.0, 300.0}) {
        for (const double half : {50.0, 20.0}) {
            EXPECT_EQ(world.colorAt({x - half, 150}), kBlue) << x << " the last edge, " << half;
            EXPECT_EQ(world.colorAt({x + half, 150}), kBlue) << x << " " << half;
            EXPECT_EQ(world.colorAt({x, 150 - half}), kBlue) << x << " " << half;
        }
        EXPECT_EQ(world.colorAt({x - 35, 150}), kRed) << x;
        EXPECT_EQ(world.colorAt({x, 150}), kGroundColor) << x << " the hole";
    }
    // Closed either way, the two are drawn alike, corners and all.
    const auto shot = world.window.snapshot();
    // The box reaches 5 points past the outer ring, so that the corners of the outline are inside
    // it. The right square is the left one moved by 200, hence x + 200. ASSERT stops at the first
    // pixel that differs; there are 111 * 111 of them.
    for (std::size_t y = 95; y <= 205; ++y) {
        for (std::size_t x = 45; x <= 155; ++x) {
            ASSERT_EQ(pixelAt(*shot, x, y), pixelAt(*shot, x + 200, y)) << x << ", " << y;
        }
    }
}

TEST_F(HostedShapes, AStyleDrawsNothingBelowTheLevelOfItsFirstEntry) {
    // Read from the map rather than written as a number, so that the style starts exactly one
    // level above wherever the map stands.
    const std::int64_t level = map->zoomLevel();
    shapes().addPolygonStyleSet(
        {.styleSetID = "later",
         .styles = {{.styles = {{.color = Color::Hex(0xFF0000), .level = level + 1}}}}});
    const auto square = layer->addMapPolygonShape(
        {.styleID = "later", .polygons = {MapPolygon(squareAt({200, 150}, 100), {}, 0)}},
        counted());
    square->show();
    settleWhenBuilt(1);
    EXPECT_EQ(world.colorAt({250, 150}), kGroundColor);

    // Zooming in by one level widens the square about the middle of the screen, so {250, 150} is
    // inside it before and after; the level alone decides whether it is coloured.
    map->moveCamera(maps::CameraUpdate::make(kCafe, level + 1, 0, 0, *map));
    host.settle();
    EXPECT_EQ(world.colorAt({250, 150}), kRed);
}

TEST_F(HostedShapes, AMovedShapeKeepsItsOffsetWhenItsPointsChange) {
    const MapPoint base = at({200, 150});
    const auto circle = layer->addPolygonShape(
        {.styleID = "red",
         .basePosition = base,
         .polygons = {maps::Polygon(maps::Primitives::getCirclePoints(100, 36, false), {}, 0)}},
        counted());
    circle->show();
    settleWhenBuilt(1);
    // Ten points above the middle, because the cafe's POI stands on the middle itself.
    EXPECT_EQ(world.colorAt({200, 140}), kRed);

    // The circle's radius is 100 Web Mercator metres; so many points on the screen.
    const auto east = [&](const Point& point) {
        // The x of a screen point in Web Mercator metres. The difference between two neighbouring
        // points is the metres in one point; were that 4, the radius of 100 metres would be 25
        // points. The edge is then checked 3 points to either side.
        return maps::MapCoordConverter::fromWGS84ToOrvex(at(point).wgsCoord()).x;
    };
    const double metres = 100 / (east({201, 150}) - east({200, 150}));
    circle->setPosition(at({300, 150}));
    host.settle();
    EXPECT_EQ(world.colorAt({200, 140}), kGroundColor);
    EXPECT_EQ(world.colorAt({300, 140}), kRed);
    EXPECT_EQ(world.colorAt({300 + metres - 3, 150}), kRed);
    EXPECT_EQ(world.colorAt({300 + metres + 3, 150}), kGroundColor);
    EXPECT_THAT(circle->position(), IsAt(at({300, 150}), 1e-6));
    picture("shape-circle.png");

    // The new points are again offsets from a base, and that base has to be the place the shape
    // was moved to: the blue appears at x 300 and not back at 200.
    circle->changeStyleAndData(
        "blue", {maps::Polygon(maps::Primitives::getRectanglePoints(100, 100, true), {}, 0)});
    EXPECT_TRUE(becomes({300, 150}, kBlue));
    EXPECT_EQ(world.colorAt({200, 150 - 10}), kGroundColor);
    EXPECT_THAT(circle->position(), IsAt(at({300, 150}), 1e-6));

    circle->setOrientation(4);
    host.settle();
    // Angles are radians and come back as the equal angle within half a turn: 4 is more than pi,
    // so it reads as 4 - 6.2832 = -2.2832.
    EXPECT_NEAR(circle->orientation(), 4 - 2 * M_PI, 1e-9);
}

TEST_F(HostedShapes, AMapShapeMovedByTheHostKeepsThatMoveWhenItsPointsChange) {
    const auto square = layer->addMapPolygonShape(
        {.styleID = "red", .polygons = {MapPolygon(squareAt({100, 150}, 20), {}, 0)}}, counted());
    square->show();
    settleWhenBuilt(1);
    EXPECT_EQ(world.colorAt({100, 150}), kRed);

    // These points are places and not offsets, so the new data alone decides where the shape lies:
    // it appears around x 250 and leaves nothing at 100.
    square->changeStyleAndData("blue", {MapPolygon(squareAt({250, 150}, 20), {}, 0)});
    EXPECT_TRUE(becomes({250, 150}, kBlue));
    EXPECT_EQ(world.colorAt({100, 150}), kGroundColor);
}

TEST_F(HostedShapes, APolylineWithThePolygonsIdIsRefusedByTheEngine) {
    const auto square =
        layer->addMapPolygonShape({.shapeID = "one",
                                   .styleID = "red",
                                   .polygons = {MapPolygon(squareAt({100, 150}, 20), {}, 0)}},
                                  counted());
    settleWhenBuilt(1);
    const LogCapture log;
    bool called = false;
    // The calls go to the bridge instead of the layer, so that it is the engine that meets the id
    // already taken by a polygon.
    const auto bridge = map->engineInterface()->fetch<bridge::MapVectorShapeManagerProtocol>();
    bridge->createMapPolylineShapes(
        {"one"}, {{.styleID = "red", .polylines = {MapPolyline({at({0, 0}), at({399, 299})}, 0)}}},
        "mine",
        [&](std::span<const bool> built) {
            // The flag is checked at the end as well, since the expectation inside proves nothing
            // if the callback never runs. The span has one answer for each id asked for, here one.
            called = true;
            EXPECT_FALSE(built.front()) << "the polygon of that id is no polyline";
        },
        map->viewName());
    bridge->showShapes({"one"}, bridge::kPolylineShapeType, "mine", map->viewName());
    host.settle();
    EXPECT_TRUE(log.contains("A polyline shape with the same ID( one ) already exists."));
    EXPECT_TRUE(called) << "answered at once: the engine builds nothing for it";
    // The refused line would have run from {0, 0} to {399, 299}, passing x 300 at y 224.8, so this
    // point would be blue or red had anything been drawn.
    EXPECT_EQ(world.colorAt({300, 225}), kGroundColor);
    EXPECT_FALSE(
        bridge->getShapeIsShow("one", bridge::kPolylineShapeType, "mine", map->viewName()));

    // What names no shape takes nothing in and answers nothing.
    bridge->setShapePosition(at({10, 10}), bridge::kPolylineShapeType, "one", "mine",
                             map->viewName());
    bridge->setShapeOrientation(1, bridge::kPolylineShapeType, "one", "mine", map->viewName());
    host.settle();
    EXPECT_EQ(bridge->getShapePosition("one", bridge::kPolylineShapeType, "mine", map->viewName()),
              MapPoint());
    EXPECT_EQ(
        bridge->getShapeOrientation("one", bridge::kPolylineShapeType, "mine", map->viewName()), 0);
    // The polygon that does have this id was not turned by the call above: the kind is part of
    // what names a shape. The same goes for showing it, checked last.
    EXPECT_EQ(
        bridge->getShapeOrientation("one", bridge::kPolygonShapeType, "mine", map->viewName()), 0);
    EXPECT_FALSE(square->isShow());
}

TEST_F(HostedShapes, ARemovalCallsBackOnceAfterItsLastIdAndNeverForAnEmptyList) {
    for (const char* id : {"a", "b"}) {
        // The add hands back the shape before it is built, so show can be chained to it.
        layer
            ->addMapPolygonShape({.shapeID = id,
                                  .styleID = "red",
                                  .polygons = {MapPolygon(
                                      squareAt({id[0] == 'a' ? 100.0 : 300.0, 150}, 20), {}, 0)}},
                                 counted())
            ->show();
    }
    settleWhenBuilt(2);
    ASSERT_EQ(world.colorAt({100, 150}), kRed);

    const auto bridge = map->engineInterface()->fetch<bridge::MapVectorShapeManagerProtocol>();
    int calls = 0;
    int emptyCalls = 0;
    bridge->removeShapes(
        {"a", "b", "never"}, bridge::kPolygonShapeType, "mine",
        [&] {
            // Inside the task, once the last id has been taken out.
            EXPECT_FALSE(
                bridge->getShapeIsShow("b", bridge::kPolygonShapeType, "mine", map->viewName()));
            ++calls;
        },
        map->viewName());
    // With no ids there is no last one for the callback to follow, so it is dropped. "never", in
    // the list above, names no shape and yet does not hold the callback back.
    bridge->removeShapes(
        {}, bridge::kPolygonShapeType, "mine", [&] { ++emptyCalls; }, map->viewName());
    host.settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(emptyCalls, 0);
    EXPECT_EQ(world.colorAt({100, 150}), kGroundColor);
    EXPECT_EQ(world.colorAt({300, 150}), kGroundColor);
}

// A removal from the dim screen counts every id, held or not, also where memory was too short to
// make the dim screen's layer in the frame that ran it: none is held then.
TEST_F(HostedShapes, ADimScreenRemovalCallsBackWhereMemoryWasTooShortForTheDimScreensLayer) {
    host.settle();
    const auto dim = map->engineInterface()->fetch<bridge::MapDimScreenManagerProtocol>();
    // Each round lets one more allocation through before memory fails, so the failure moves step
    // by step through the frame that runs the removal. The removal is asked for while memory is
    // still there; just the frame runs short.
    for (long allowed = 0;; ++allowed) {
        int calls = 0;
        dim->removeShapes(
            {"a", "b"}, [&] { ++calls; }, map->viewName());
        bool ranShort = false;
        bool calledBack = false;
        {
            const FailingAllocation failing(allowed, 1L << 40);
            world.frame();
            // Both are read while the failing is still in force, to tell what happened in the
            // short frame from what the next one makes good.
            ranShort = FailingAllocation::hasFailed();
            calledBack = calls == 1;
        }
        world.frame();
        // By the second frame, with memory back, the callback must have come exactly once: 0 would
        // mean that the removal was lost, 2 that it was run again.
        ASSERT_EQ(calls, 1) << "from allocation " << allowed;
        // Once the removal calls back before memory runs short, what fails later in the frame
        // (the drawing, which takes many more on some devices) is none of its business.
        if (!ranShort || calledBack) {
            break;
        }
    }
}

TEST_F(HostedShapes, ALongWindingLineIsDrawnWholeWithItsCapsAtItsEnds) {
    const LogCapture log;
    shapes().addPolylineStyleSet(
        {.styleSetID = "arrow",
         .styles = {{.styles = {{.bodyColor = Color::Hex(0x0000FF), .bodyWidth = 8}}}},
         .capType = maps::PolylineCapType::Arrow});
    std::vector<MapPoint> zigzag;
    constexpr int kPoints = 12000;
    for (int i = 0; i < kPoints; ++i) {
        // The line crosses y 150 at each step, 4 points to either side, while x creeps on by 360 /
        // 11999, about 0.03 points. The first point is {20, 146}, the last {380, 154}.
        zigzag.push_back(at({20 + 360.0 * i / (kPoints - 1), i % 2 == 0 ? 146.0 : 154.0}));
    }
    const auto line = layer->addMapPolylineShape(
        {.styleID = "arrow", .polylines = {MapPolyline(std::move(zigzag), 0)}}, counted());
    line->show();
    settleWhenBuilt(1);
    picture("shape-zigzag.png");
    EXPECT_FALSE(log.contains("left out"));
    // Spread from one end to the other, so that a stretch missing from the line would show. x 200,
    // where the cafe's POI stands, is not among them.
    for (const double x : {25.0, 100.0, 150.0, 250.0, 300.0, 375.0}) {
        EXPECT_EQ(world.colorAt({x, 150}), kBlue) << x;
    }
}

TEST_F(HostedShapes, CapTypesGiveRoundSquareAndArrowEnds) {
    const struct {
        maps::PolylineCapType cap;
        double y;
    } cases[] = {{maps::PolylineCapType::Round, 60},
                 {maps::PolylineCapType::Square, 150},
                 {maps::PolylineCapType::Arrow, 240}};
    for (const auto& c : cases) {
        const std::string id = "cap" + std::to_string(static_cast<int>(c.cap));
        // The cap type belongs to the style set and not to the shape, so each cap needs a set of
        // its own, with an id made from the cap's number.
        shapes().addPolylineStyleSet(
            {.styleSetID = id,
             .styles = {{.styles = {{.bodyColor = Color::Hex(0x0000FF), .bodyWidth = 60}}}},
             .capType = c.cap});
        layer->addMapPolylineShape(
            {.styleID = id, .polylines = {MapPolyline({at({100, c.y}), at({300, c.y})}, 0)}},
            counted());
    }
    layer->showAllShapes();
    settleWhenBuilt(3);
    picture("shape-caps.png");

    // Past the end, on the line's middle; and past the end, near its edge.
    EXPECT_EQ(world.colorAt({305, 60}), kBlue);
    // {310, 72} is about 15.6 points from the line's end at {300, 60}, beyond a round end of this
    // line. The square end fills its corner, so {305, 162}, 5 past the end and 12 off the middle,
    // is blue.
    EXPECT_EQ(world.colorAt({310, 60 + 12}), kGroundColor) << "round";
    EXPECT_EQ(world.colorAt({305, 150 + 12}), kBlue) << "square";
    EXPECT_EQ(world.colorAt({100 - 5, 150 + 12}), kBlue) << "square";
    EXPECT_EQ(world.colorAt({100 - 5, 240 + 12}), kBlue) << "an arrow starts square";
    EXPECT_EQ(world.colorAt({320, 240}), kBlue) << "and ends in a head past its end";
    // This point lies before the line's end at x 300, but 20 off its middle, where the body does
    // not reach: just the base of the arrow's head covers it.
    EXPECT_EQ(world.colorAt({292, 240 + 20}), kBlue) << "wider than the line";
    EXPECT_EQ(world.colorAt({320, 150}), kGroundColor) << "square";
}

TEST_F(HostedShapes, TheDimScreenDarkensAllButItsShownHighlights) {
    const auto dim = map->dimScreen();
    EXPECT_FALSE(dim->isEnabled());
    EXPECT_EQ(world.colorAt({100, 100}), kGroundColor);

    dim->addPolygonStyleSet(
        {.styleSetID = "cut", .styles = {{.styles = {{.color = Color::Hex(0xFFFFFF)}}}}});
    const auto hole = dim->addHighlightMapPolygonShape(
        {.styleID = "cut", .polygons = {MapPolygon(squareAt({300, 150}, 30), {}, 0)}}, counted());
    ASSERT_TRUE(hole);
    // The options gave no shapeID, so the shape is given one made from its layer's name and a
    // count.
    EXPECT_EQ(hole->shapeID(), "agsdim_screen0");
    dim->setIsEnabled(true);
    settleWhenBuilt(1);
    EXPECT_TRUE(IsNear(world.colorAt({100, 100}), Dimmed(kGroundColor, 96 / 255.0)))
        << std::hex << world.colorAt({100, 100});
    // A highlight opens the dim screen only while it is shown; built and hidden, it leaves its
    // place as dark as the rest.
    EXPECT_TRUE(IsNear(world.colorAt({300, 150}), Dimmed(kGroundColor, 96 / 255.0)))
        << "a hidden highlight";

    hole->show();
    host.settle();
    // Exactly the ground's colour: the white of the "cut" style is not painted, the shape merely
    // keeps the darkness off.
    EXPECT_EQ(world.colorAt({300, 150}), kGroundColor);
    picture("dim-screen.png");

    dim->setColor(Color::Hex(0x000000, 0.5));
    host.settle();
    // Half of 255 is 127.5; whether that is drawn as 127 or 128, the tolerance of 2 covers it.
    EXPECT_TRUE(IsNear(world.colorAt({100, 100}), Dimmed(kGroundColor, 127 / 255.0)))
        << std::hex << world.colorAt({100, 100});

    // The dim screen itself stays on, so where the highlight was, the map turns dark again.
    dim->clearAllHighlightShapes();
    host.settle();
    EXPECT_TRUE(IsNear(world.colorAt({300, 150}), Dimmed(kGroundColor, 127 / 255.0)));

    dim->setIsEnabled(false);
    host.settle();
    EXPECT_EQ(world.colorAt({100, 100}), kGroundColor);
}

TEST_F(HostedShapes, TheDimScreenCoversTheLabelsOnlyWhenItStandsAboveThem) {
    const auto dim = map->dimScreen();
    const std::uint32_t poi = world.colorAt({200, 150});
    // The POI's colour is read before anything is dimmed. Were it the ground's colour, the checks
    // below could not tell a label that is covered from one that is absent.
    ASSERT_NE(poi, kGroundColor) << "the cafe's POI";
    dim->setCover(maps::DimScreenCover::Low);
    dim->setIsEnabled(true);
    host.settle();
    EXPECT_EQ(world.colorAt({200, 150}), poi);
    EXPECT_NE(world.colorAt({100, 100}), kGroundColor);

    // Changed while the dim screen is on: it moves above the labels without being switched off
    // first.
    dim->setCover(maps::DimScreenCover::Top);
    host.settle();
    EXPECT_TRUE(IsNear(world.colorAt({200, 150}), Dimmed(poi, 96 / 255.0)));
}

TEST_F(HostedShapes, AMapMayGoWhileItsShapesAreBeingBuilt) {
    int calls = 0;
    // Counts any call, with a shape or with null, because after the map has gone neither may come.
    const auto heard = [&](const auto&) { ++calls; };
    // The builds wait until the frames have asked for them all.
    const auto letGo = host.holdProcessing();
    for (int i = 0; i < 100; ++i) {
        layer->addMapPolygonShape(
            {.styleID = "red", .polygons = {MapPolygon(squareAt({200, 150}, 100), {}, 0)}}, heard);
    }
    map->dimScreen()->addHighlightMapPolygonShape(
        {.styleID = "red", .polygons = {MapPolygon(squareAt({200, 150}, 50), {}, 0)}}, heard);
    world.runFor(std::chrono::milliseconds(100));
    letGo();
    // The builds are done and their completions queued, ahead of the map's release.
    host.awaitProcessing();
    // Empty until the map is about to be destroyed, which tells "never destroyed" from "destroyed
    // after 0 calls". Completions up to that moment are allowed, so the final count is compared
    // with this one and not with a fixed number.
    std::optional<int> callsAtRemoval;
    host.delegate->onViewWillDestroyed = [&](maps::ViewBase&) { callsAtRemoval = calls; };
    // The host may keep its map after removing it.
    host.controller.removeView("map");
    world.runFor(std::chrono::milliseconds(500));
    // Once the map has gone, nothing of it is called back.
    ASSERT_TRUE(callsAtRemoval.has_value());
    EXPECT_EQ(calls, *callsAtRemoval);
    // Stopped inside the test, while the locals that the callbacks hold by reference still exist.
    host.controller.stopRendering();
    host.controller.stopEngine();
}

}  // namespace
}  // namespace orvex::test
