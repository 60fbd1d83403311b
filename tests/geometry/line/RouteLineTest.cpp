/*
 * Checks the steps that turn a route's points into vertices: simplifying, levels of detail, the
 * tree of bounds, collecting and clipping what is in view, tesselation, and the making of strokes
 * and patterns. The steps are tried apart, mainly on input made by hand. PolylineData carries
 * world points, while TesselatedLineT carries float positions relative to the camera, which the
 * stroke and pattern makers read. Tests that depend on the view therefore move the camera first
 * and make their lines afterwards. Both kinds of line hold raw style pointers, so the palette has
 * to outlive them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/line/LineInfo.h"
#include "geometry/line/bound/PolylineBoundNode.h"
#include "geometry/line/clip/PolylineViewportClipper.h"
#include "geometry/line/collection/VisiblePolylineCollector.h"
#include "geometry/line/lod/LodPolyline.h"
#include "geometry/line/processing/DfPolylineBuffering.h"
#include "geometry/line/processing/PolylineSimplifier.h"
#include "geometry/line/renderable/PatternToP3T2.h"
#include "geometry/line/renderable/PolylineToSDF.h"
#include "geometry/line/tesselation/PolylineQuadRoundTesselator.h"
#include "geometry/style/IStyles.h"
#include "geometry/style/StyleBuilder.h"
#include "geometry/style/StyleFactory.h"
#include "image/ImageData.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/layer/LayerEvent.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "support/map/MapView.h"
#include "support/map/PickableShapes.h"
#include "view/Viewport.h"

namespace orvex::geometry::line {
namespace {

using factory::StyleFactory;
using math::Vector2d;
using testing::ElementsAre;
using testing::Pair;
using Range = std::pair<std::int32_t, std::int32_t>;

/// A palette of per-level styles, `width` points wide, one for each entry of `strokes`: with an
/// outline of that width, or none for 0.
std::shared_ptr<style::IStyles> Palette(float width, std::vector<float> strokes = {0}) {
    // The index in `strokes` becomes the style's key, so getStyle(i) finds the style with
    // strokes[i]. Callers keep the returned palette for as long as a line holds a pointer from
    // getStyle(i).get().
    auto palette = StyleFactory::CreatePalletePerLevelStyles("route", 0, 24, {});
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        palette->addStyle(
            static_cast<std::uint32_t>(i),
            builder::StyleBuilder::BuildPerLevelStyle(
                {{.level = 0, .data = {.size = width, .strokeSize = strokes[i]}}}, 24));
    }
    palette->build();
    return palette;
}

TEST(PolylineSimplifier, DropsATwoPointRunOnlyWhenItIsNoLongerThanHalfTheTolerance) {
    const struct {
        double length;
        // With a tolerance of 10 the limit is 5: a run of exactly 5.0 is dropped and one of 5.001
        // is kept. Two equal points, a run of length 0, are dropped as well.
        bool kept;
    } cases[] = {{5.0, false}, {5.001, true}, {0.0, false}};
    for (const auto& c : cases) {
        // The point already in the output shows that a run is appended: 1 + 2 = 3 points when it
        // is kept, and still 1 when it is dropped and the call returns false.
        std::vector<Vector2d> output{{-1, -1}};
        const std::vector<Vector2d> run{{0, 0}, {c.length, 0}};
        EXPECT_EQ(processing::PolylineSimplifier::SimplifyByChords(&output, run.begin(), run.end(),
                                                                   10.0, 0.25),
                  c.kept)
            << c.length;
        EXPECT_EQ(output.size(), c.kept ? 3u : 1u) << "what was there stays";
    }
}

TEST(PolylineSimplifier, KeepsTheCornersOfARunAndItsEnds) {
    std::vector<Vector2d> run;
    for (int i = 0; i <= 100; ++i) {
        // The run goes flat to (50, 0) and then climbs at 45 degrees to (100, 50). Of its 101
        // points, only the two ends and the bend at index 50 may remain.
        run.emplace_back(i, i <= 50 ? 0.0 : i - 50.0);
    }
    std::vector<Vector2d> output;
    ASSERT_TRUE(processing::PolylineSimplifier::SimplifyByChords(&output, run.begin(), run.end(),
                                                                 2.0, 0.25));
    EXPECT_THAT(output, ElementsAre(Vector2d(0, 0), Vector2d(50, 0), Vector2d(100, 50)));
}

/// The point ranges of the leaves under `node`, by piece, in order.
void CollectLeaves(const bound::PolylineBoundNode& node, std::vector<std::pair<int, Range>>* out) {
    // Only leaves are recorded, and children are visited in their own order, so the output follows
    // the route from start to end. One leaf may list several pieces, hence the loop over its
    // lines.
    if (node.isLeaf()) {
        for (const auto& [piece, range] : node.getLines()) {
            out->emplace_back(piece, range);
        }
    }
    for (const auto& child : node.getChildren()) {
        CollectLeaves(*child, out);
    }
}

TEST(PolylineBoundTree, CutsLeavesOfSixPointsThatShareTheirEnds) {
    const auto points = [](int count) {
        std::vector<Vector2d> line;
        for (int i = 0; i < count; ++i) {
            line.emplace_back(i * 10.0, 0.0);
        }
        return line;
    };
    // Ranges include both ends, so {0, 12} is 13 points. A single point left over after sixes
    // joins the last leaf instead of getting its own: 7 points stay one leaf, and 13 become 6 and
    // 7. A cut between pieces is kept even where a leaf has room, so 10 points in pieces of 4 and
    // 6 give two leaves.
    const struct {
        int count;
        std::vector<Range> ranges;
        std::vector<std::pair<int, Range>> leaves;
    } cases[] = {
        {6, {{0, 5}}, {{0, {0, 5}}}},
        {7, {{0, 6}}, {{0, {0, 6}}}},
        {13, {{0, 12}}, {{0, {0, 5}}, {0, {6, 12}}}},
        {10, {{0, 3}, {4, 9}}, {{0, {0, 3}}, {1, {4, 9}}}},
    };
    for (const auto& c : cases) {
        bound::PolylineBoundNode root;
        root.build(points(c.count), c.ranges, 6);
        std::vector<std::pair<int, Range>> leaves;
        CollectLeaves(root, &leaves);
        EXPECT_EQ(leaves, c.leaves) << c.count;
    }
    // The second leaf of 13 points reaches back to the fifth, so no segment falls between leaves.
    bound::PolylineBoundNode root;
    root.build(points(13), {{0, 12}}, 6);
    ASSERT_EQ(root.getChildren().size(), 2u);
    // The second leaf's range starts at point 6, at x = 60. Its bound has to take in point 5, at x
    // = 50, and at least 1 more as a margin, which gives 49. Otherwise the segment from 50 to 60
    // would belong to no leaf's bound.
    EXPECT_LE(root.getChildren()[1]->getBound().min.x, 50.0 - 1.0);
}

TEST(RouteTesselation, RoundsARightAngleWithEightPointsAndSplitsAtAUTurn) {
    const auto palette = Palette(10);
    const style::IStyle* style = palette->getStyle(0).get();
    const auto piece = [&](std::vector<Vector2d> points) {
        PolylineData data{.points = std::move(points), .style = style, .width = 10.0f};
        // The heights run parallel to the points, one for each, so they are sized after the points
        // have been moved in.
        data.heights.assign(data.points.size(), 0.0f);
        return data;
    };
    tesselation::PolylineQuadRoundTesselator tesselator;
    // Positions come out relative to this camera: the corner at (1100, 2000) becomes (100, 0),
    // which the numbers below are measured from.
    const math::Vector3d camera(1000, 2000, 500);

    ASSERT_TRUE(
        tesselator.tesselate(camera, {piece({{1000, 2000}, {1100, 2000}, {1100, 2100}})}, 1));
    ASSERT_EQ(tesselator.getLineCount(), 1u);
    const auto& turned = tesselator.getLines()[0];
    // The start, the arc from 1.5 half widths before the corner to as far after it, the end.
    ASSERT_EQ(turned.points.size(), 1u + 8u + 1u);
    // The width of 10 gives a half width of 5, and 1.5 * 5 = 7.5. The arc's eight points have the
    // indices 1 to 8, so it starts at x = 92.5 on the first leg and ends at y = 7.5 on the second.
    EXPECT_FLOAT_EQ(turned.points[1].position.x, 100.0f - 7.5f);
    EXPECT_FLOAT_EQ(turned.points[8].position.y, 7.5f);
    EXPECT_TRUE(turned.startCap);
    EXPECT_TRUE(turned.endCap);

    // A second call replaces the lines of the first: the count below is 2, not 3. `turned` refers
    // to the tesselator's own storage and must not be read from here on.
    ASSERT_TRUE(
        tesselator.tesselate(camera, {piece({{1000, 2000}, {1100, 2000}, {1000, 2001}})}, 1));
    ASSERT_EQ(tesselator.getLineCount(), 2u);
    const auto& out = tesselator.getLines()[0];
    const auto& back = tesselator.getLines()[1];
    // The way out is closed with a cap at the turn and the way back starts there without one, so
    // the turning point at x = 100 gets a single cap.
    EXPECT_TRUE(out.startCap && out.endCap);
    EXPECT_FALSE(back.startCap);
    EXPECT_TRUE(back.endCap);
    EXPECT_FLOAT_EQ(back.points.front().position.x, 100.0f);
}

TEST(RouteTesselation, ContinuesAcrossPiecesWhoseStylesHaveAsManyLevels) {
    const auto palette = Palette(10, {0, 0});
    tesselation::PolylineQuadRoundTesselator tesselator;
    std::vector<PolylineData> pieces(2);
    pieces[0] = {{{0, 0}, {100, 0}}, {0, 0}, palette->getStyle(0).get(), 10.0f};
    // The second piece starts where the first one ends but is three times as wide and has another
    // style. Neither difference may put caps at the joint; only the outer ends of the pair get
    // them.
    pieces[1] = {{{100, 0}, {200, 0}}, {0, 0}, palette->getStyle(1).get(), 30.0f};
    ASSERT_TRUE(tesselator.tesselate(math::Vector3d(), pieces, 2));
    ASSERT_EQ(tesselator.getLineCount(), 2u);
    EXPECT_TRUE(tesselator.getLines()[0].startCap);
    EXPECT_FALSE(tesselator.getLines()[0].endCap);
    EXPECT_FALSE(tesselator.getLines()[1].startCap);
    EXPECT_TRUE(tesselator.getLines()[1].endCap);
}

TEST(RouteStroking, PutsEveryOutlineBeforeEveryBody) {
    // Only the first line has an outline, so the vertices have to come as its outline, its body
    // and then the second line's body. Making each line whole, one after the other, would give the
    // same order here, which is why the next test puts an outlined line last.
    const auto palette = Palette(10, {2, 0});
    std::vector<TesselatedLineT<float>> lines(2);
    for (int i = 0; i < 2; ++i) {
        lines[i].style = palette->getStyle(i).get();
        lines[i].startCap = lines[i].endCap = true;
        const std::vector<math::Vector2f> points{{0, i * 50.0f}, {100, i * 50.0f}};
        TesselatedLineT<float>::MakeTesselatedLine(&lines[i], 0, 1, 0, points);
    }
    renderable::PolylineToSDF maker;
    maker.makeVertices(lines, 2);
    const auto& vertices = maker.getVertices();
    ASSERT_FALSE(vertices.empty());
    const auto firstBody = std::ranges::find_if(
        vertices, [](const auto& v) { return v.flag.lineType == buffer::LineType::Body; });
    ASSERT_NE(firstBody, vertices.begin()) << "the first line has an outline";
    EXPECT_TRUE(std::all_of(firstBody, vertices.end(), [](const auto& v) {
        return v.flag.lineType == buffer::LineType::Body;
    }));
    // getIndexCountWithin(n) counts the indices that can be drawn with the first n vertices alone.
    // With all the vertices that is every index, and without the last vertex the triangles that
    // use it drop out.
    EXPECT_EQ(maker.getIndexCountWithin(maker.getVertexCount()), maker.getIndexCount());
    EXPECT_LT(maker.getIndexCountWithin(maker.getVertexCount() - 1), maker.getIndexCount());

    // The count decides how many lines are used, not the size of the vector. A count of 0 also
    // clears what the call before had made.
    maker.makeVertices(lines, 0);
    EXPECT_EQ(maker.getVertexCount(), 0u);
    EXPECT_EQ(maker.getIndexCount(), 0u);
}

TEST(RouteStroking, GivesEachBodyTheVerticesOfAStrokeOfItsOwn) {
    // Outlined, plain and outlined again, with corners and caps, so that bodies start at other
    // places than their outlines did.
    const auto palette = Palette(10, {2, 0, 3});
    std::vector<TesselatedLineT<float>> lines(3);
    for (int i = 0; i < 3; ++i) {
        lines[i].style = palette->getStyle(i).get();
        // The plain line in the middle has no caps, so its vertices differ in number from those of
        // its neighbours and a wrong offset would show.
        lines[i].startCap = lines[i].endCap = i != 1;
        const auto y = static_cast<float>(i) * 50.0f;
        const std::vector<math::Vector2f> points{{0, y}, {100, y}, {100, y + 30}, {160, y + 90}};
        TesselatedLineT<float>::MakeTesselatedLine(&lines[i], 0, 1, 0, points);
    }
    renderable::PolylineToSDF maker;
    maker.makeVertices(lines, 3);

    std::vector<buffer::DFVertexT<float>> vertices;
    std::vector<std::uint16_t> indices;
    using Stroker = processing::DfPolylineBufferingT<float>;
    Stroker::Param param{
        .lineType = buffer::LineType::Stroke, .vertices = &vertices, .indices = &indices};
    Stroker::MakeVertices(&param, lines[0]);
    Stroker::MakeVertices(&param, lines[2]);
    param.lineType = buffer::LineType::Body;
    for (const auto& line : lines) {
        Stroker::MakeVertices(&param, line);
    }
    ASSERT_EQ(maker.getVertices().size(), vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const auto& made = maker.getVertices()[i];
        // Vertices are compared byte for byte, so a body has to match a stroke made on its own
        // exactly and not just within a tolerance.
        EXPECT_EQ(std::memcmp(&made, &vertices[i], sizeof made), 0) << "vertex " << i;
    }
    // The indices count from the start of the shared vertex vector, so they match only if each
    // body's are shifted to where that body's own vertices begin.
    EXPECT_EQ(maker.getIndices(), indices);
}

class RouteLevels : public testing::Test {
protected:
    test::MapView map;
};

TEST_F(RouteLevels, KeepBothEndsAtEveryLevelAndThinTowardsTheCoarsest) {
    LineInfo route("r");
    std::vector<Vector2d> points;
    for (int i = 0; i < 10000; ++i) {
        // The route is almost 200,000 units long and swings 300 to either side, with a full wave
        // about every 628 points. That leaves the coarse levels plenty to drop.
        points.emplace_back(i * 20.0, 300.0 * std::sin(i * 0.01));
    }
    route.addLine(points, 0);
    route.setStyles(Palette(12));
    lod::LodPolyline levels(map.view());
    levels.build(route, 20);

    std::size_t finer = points.size();
    // Runs from the finest level to the coarsest, with `finer` holding the size of the level
    // before, so that no level may have more points than the next finer one.
    for (int level = 20; level >= 0; --level) {
        const lod::LodPolylineData& data = levels.getLodData(level);
        ASSERT_GE(data.points.size(), 2u) << level;
        EXPECT_EQ(data.points.front(), points.front()) << level;
        EXPECT_EQ(data.points.back(), points.back()) << level;
        EXPECT_LE(data.points.size(), finer) << level;
        // There is one length for each point, not one for each segment, so both arrays can be read
        // with the same index.
        EXPECT_EQ(data.segmentLengths.size(), data.points.size());
        // Ranges include their last point: the first starts at 0 and the last ends at size - 1, so
        // neither end of the route is left out.
        EXPECT_EQ(data.ranges.front().first, 0);
        EXPECT_EQ(data.ranges.back().second, static_cast<int>(data.points.size()) - 1);
        finer = data.points.size();
    }
    EXPECT_EQ(levels.getLodData(20).points.size(), points.size());
    EXPECT_LT(levels.getLodData(0).points.size(), 10u);
    // Levels out of range are clamped to the nearest one that was built, 20 or 0. Comparing
    // addresses shows that it is the same data and not a copy.
    EXPECT_EQ(&levels.getLodData(30), &levels.getLodData(20));
    EXPECT_EQ(&levels.getLodData(-3), &levels.getLodData(0));
}

TEST_F(RouteLevels, AreCollectedAsTwoRunsWhereTheRouteLeavesTheViewAndComesBack) {
    // Out to the east, far beyond the view, and back a little further north, wavering so that no
    // point is simplified away.
    LineInfo route("r");
    std::vector<Vector2d> points;
    for (int i = 0; i < 60; ++i) {
        // `along` climbs from 0 to 29 and falls back to 0. Points 29 and 30 are both at x = 58000,
        // 100 apart to the north before the wavering, and the last point is (0, 120).
        const int along = i < 30 ? i : 59 - i;
        points.emplace_back(along * 2000.0, (i < 30 ? 0.0 : 100.0) + (i % 2) * 20.0);
    }
    route.addLine(points, 0);
    route.setStyles(Palette(4));
    lod::LodPolyline levels(map.view());
    levels.build(route, 20);
    map.lookAtLevel({0, 50}, 17);
    map.draw();

    collection::VisiblePolylineCollector collector;
    const std::int32_t level = map.tileSystem().getCurrentLevel();
    ASSERT_TRUE(collector.collect(levels.getLodData(level), route, map.view()));
    ASSERT_EQ(collector.getCollectedDataCount(), 2u);
    const auto& runs = collector.getCollectedData();
    EXPECT_EQ(runs[0].points.front(), points.front());
    EXPECT_EQ(runs[1].points.back(), points.back());
    // The way out has 30 points, so fewer than 30 means that the run was cut where it leaves the
    // view. The first run keeps the route's start and the second its end.
    EXPECT_LT(runs[0].points.size(), 30u);
    EXPECT_GT(runs[0].width, 0.0f);

    map.lookAtLevel({1e6, 1e6}, 15);
    map.draw();
    // With nothing in view, collect() returns false and the two runs found before are gone from
    // the count. `runs` above is a reference into the collector and is not read after this call.
    EXPECT_FALSE(collector.collect(levels.getLodData(level), route, map.view()));
    EXPECT_EQ(collector.getCollectedDataCount(), 0u);
}

/// A route style whose pattern is an image of 4 x 8 pixels, 8 along the line, with a symbol.
struct PatternedStyle {
    explicit PatternedStyle(bool pinStart = false, bool pinEnd = false) {
        pattern = StyleFactory::CreatePattern(
            {.pattern = std::make_shared<image::ImageData>(4, 8, image::PixelFormat::RGBA),
             .distance = 8,
             .symbol = std::make_shared<image::ImageData>(6, 12, image::PixelFormat::RGBA),
             .pinStart = pinStart,
             .pinEnd = pinEnd});
        pattern->makeImage();
        atlas = StyleFactory::CreateAtlasImageStyles("route_p", image::PixelFormat::RGBA);
        // The atlas and the palette share this one pattern object. The struct holds all three, so
        // the style that a line points to lives exactly as long as the struct does.
        atlas->addStyle(10000, pattern);
        atlas->build();
        palette = StyleFactory::CreatePalletePerLevelStyles("route", 0, 24, {});
        palette->addStyle(0, builder::StyleBuilder::BuildPerLevelStyle(
                                 {{.level = 0, .data = {.size = 10, .pattern = pattern}}}, 24));
        palette->build();
    }

    std::shared_ptr<style::pattern::IPattern> pattern;
    std::shared_ptr<style::IStyles> atlas;
    std::shared_ptr<style::IStyles> palette;
};

class RoutePatterns : public RouteLevels {
protected:
    static constexpr int kLevel = 16;

    /// A straight line east from the camera's target, `periods` patterns long.
    std::vector<TesselatedLineT<float>> line(double periods, const math::Vector2d& target = {}) {
        // The scale is that of kLevel and not of the present camera height, so the same number of
        // periods gives the same length on the ground however far the view is zoomed.
        const double unitsPerPixel = map.tileSystem().getTileInfoPerLevel(kLevel)->unitsPerPixel;
        // Display scale 1: the image's 8 pixels and a gap of 8, at the level's scale.
        const auto length = static_cast<float>(periods * 16 * unitsPerPixel);
        std::vector<TesselatedLineT<float>> lines(1);
        lines[0].style = style.palette->getStyle(0).get();
        // The difference is taken in double and only then narrowed to float. At 3e6, where one
        // test puts its line, neighbouring floats are 0.25 apart, too coarse for the 1e-3 that
        // these tests allow. The line starts at `target`, seen from the camera, so it has to be
        // made anew after each move of the camera.
        const math::Vector2d origin = camera() - target;
        const std::vector<math::Vector2f> points{
            {static_cast<float>(-origin.x), static_cast<float>(-origin.y)},
            {static_cast<float>(-origin.x) + length, static_cast<float>(-origin.y)}};
        TesselatedLineT<float>::MakeTesselatedLine(&lines[0], 0, 1, 0, points);
        // A route line measures each segment from its start.
        lines[0].points[1].distance = length;
        return lines;
    }

    math::Vector2d camera() const { return map.camera().getAbsolutePosition().xy(); }

    /// Where each quad's front edge is, from the camera, in the order in which they were made.
    std::vector<math::Vector2f> fronts(renderable::PatternToP3T2& maker) {
        std::vector<math::Vector2f> result;
        const auto& vertices = maker.getVertices();
        // A quad is four vertices, of which the last two are its front edge; their midpoint is the
        // front. Writing i + 3 < size() rather than subtracting keeps an empty vector from
        // wrapping around.
        for (std::size_t i = 0; i + 3 < vertices.size(); i += 4) {
            result.push_back((vertices[i + 2].position.xy() + vertices[i + 3].position.xy()) *
                             0.5f);
        }
        return result;
    }

    void build(renderable::PatternToP3T2& maker, const std::vector<TesselatedLineT<float>>& lines) {
        // This has to be the position that line() subtracted, so `lines` must have been made since
        // the camera last moved.
        maker.setCameraPosition({camera().x, camera().y, 0});
        maker.makeVertices(lines, 1, 0);
    }

    PatternedStyle style;
};

TEST_F(RoutePatterns, PutTheSymbolOnTheMiddlePatternOfARun) {
    map.lookAtLevel({}, kLevel);
    map.draw();
    renderable::PatternToP3T2 maker(&map.view());
    // 5.5 periods are 5.5 * 16 = 88 pixels at the level's scale. The half period at the end is too
    // short for a pattern, which leaves five.
    build(maker, line(5.5));
    const auto placed = fronts(maker);
    // Five patterns, then the symbol, centred on the third.
    ASSERT_EQ(placed.size(), 6u);
    const auto& vertices = maker.getVertices();
    const auto centre = [&](std::size_t quad) {
        math::Vector2f sum;
        for (std::size_t i = 0; i < 4; ++i) {
            sum += vertices[quad * 4 + i].position.xy();
        }
        return sum * 0.25f;
    };
    EXPECT_LT(centre(5).distance(centre(2)), 1e-3f);
    // The symbol is 12 pixels along the line, twice the pattern's 8 less its own width of 6.
    const float patternLength = vertices[2].position.x - vertices[0].position.x;
    // The symbol is quad 5, so its vertices are 20 to 23. Vertices 0 and 2 lie on the back and
    // front edges of quad 0, which makes the difference of their x the pattern's length.
    const float symbolLength = vertices[22].position.x - vertices[20].position.x;
    EXPECT_NEAR(symbolLength / patternLength, 12.0f / 8.0f, 1e-3f);
    EXPECT_EQ(maker.getIndexCount(), 36u);
    // Six quads of two triangles make 36 indices. The first 8 vertices are two whole quads, hence
    // 12.
    EXPECT_EQ(maker.getIndexCountWithin(8), 12u);
}

TEST_F(RoutePatterns, KeepTheirPlacesWhileZoomingWithinALevel) {
    // Both heights belong to the same level, which the asserts on the current level confirm. The
    // camera stays above the same place, so fronts measured from it can be compared between the
    // two views.
    const double low = map.tileSystem().getTileInfoPerLevel(kLevel)->height * 0.55;
    const double high = map.tileSystem().getTileInfoPerLevel(kLevel)->height * 0.95;
    renderable::PatternToP3T2 maker(&map.view());
    map.lookAt({}, low);
    map.draw();
    ASSERT_EQ(map.tileSystem().getCurrentLevel(), kLevel);
    build(maker, line(5.5));
    // fronts() returns a copy, so these places survive the second build() with the same maker.
    const auto near = fronts(maker);
    map.lookAt({}, high);
    map.draw();
    ASSERT_EQ(map.tileSystem().getCurrentLevel(), kLevel);
    build(maker, line(5.5));
    const auto far = fronts(maker);
    ASSERT_EQ(near.size(), far.size());
    // The patterns, not the symbol after them, which is as large as the view makes it.
    for (std::size_t i = 0; i + 1 < near.size(); ++i) {
        EXPECT_LT(near[i].distance(far[i]), 1e-3f) << i;
    }
}

TEST_F(RoutePatterns, OfALongSegmentAreMadeJustWhereTheyAreSeen) {
    map.lookAtLevel({}, kLevel, 50);
    map.draw();
    renderable::PatternToP3T2 maker(&map.view());
    // Far beyond both sides of the view.
    const double periods = 20000;
    // The line is periods * 16 pixels long, so starting periods * 8 pixels west of the origin puts
    // its middle there, with 10000 periods on either side.
    auto lines = line(
        periods, {-periods * 8 * map.tileSystem().getTileInfoPerLevel(kLevel)->unitsPerPixel, 0});
    build(maker, lines);
    const auto placed = fronts(maker);

    // Every front that is in the viewport, found one by one.
    const auto& from = lines[0].points[0];
    // One period as a vector: the direction times the length divided by the number of periods.
    // Pattern i then has its front at i steps from the start.
    const math::Vector2f step =
        lines[0].points[1].direction * (lines[0].points[1].distance / float(periods));
    const auto& viewport = map.view().getViewport().getRectangle();
    std::size_t seen = 0;
    for (int i = 1; i < periods; ++i) {
        const math::Vector2f front = from.position + step * float(i);
        const math::Vector3d world(camera().x + front.x, camera().y + front.y, 0);
        seen += viewport.containPoint(map.view().project2d(world));
    }
    // Without a fair number in view, the comparison below could pass with next to nothing made.
    ASSERT_GT(seen, 10u);
    // One is taken off for the symbol, which comes last. The tolerance of 1 allows for a pattern
    // right at the border that one count takes in and the other does not.
    EXPECT_NEAR(static_cast<double>(placed.size() - 1), static_cast<double>(seen), 1.0);
    EXPECT_LT(placed.size(), 2000u);
}

TEST_F(RoutePatterns, AreThereAtOnceAfterAJump) {
    map.lookAtLevel({}, kLevel);
    map.draw();
    // No frame is drawn at the new place before the patterns are made for it.
    const math::Vector2d far(3e6, 1e6);
    // No draw() follows, so the patterns must be chosen by the camera as it is now. Using the view
    // of the last frame, around the origin, would find nothing of a line that starts at (3e6,
    // 1e6).
    map.lookAtLevel(far, kLevel);
    renderable::PatternToP3T2 maker(&map.view());
    build(maker, line(5.5, far));
    EXPECT_EQ(fronts(maker).size(), 6u);
}

TEST_F(RoutePatterns, CentreOnBothEndsOfAShortPinnedLine) {
    map.lookAtLevel({}, kLevel);
    map.draw();
    // The style has to be replaced before line() is called, because the line keeps a raw pointer
    // into the palette that is freed here.
    style = PatternedStyle(true, true);
    renderable::PatternToP3T2 maker(&map.view());
    const auto lines = line(3.2);
    build(maker, lines);
    const auto placed = fronts(maker);
    ASSERT_GE(placed.size(), 3u);
    const auto& points = lines[0].points;
    const float half =
        (maker.getVertices()[2].position.x - maker.getVertices()[0].position.x) * 0.5f;
    // The first front lies half a pattern past the start, so the first quad is centred on the
    // start itself.
    EXPECT_NEAR(placed.front().x, points.front().position.x + half, 1e-3f);
    // The end quad has the line's own direction and ends at its end.
    EXPECT_NEAR(placed[placed.size() - 2].x, points.back().position.x, 1e-3f);
    EXPECT_NEAR(placed[placed.size() - 2].y, points.back().position.y, 1e-3f);
}

TEST_F(RoutePatterns, PinTheEndOfATwoPointLineLikeThatOfALongerOne) {
    map.lookAtLevel({}, kLevel);
    map.draw();
    style = PatternedStyle(false, true);
    renderable::PatternToP3T2 maker(&map.view());
    const auto lines = line(3.2);
    build(maker, lines);
    const auto placed = fronts(maker);
    // Patterns along the line, the end's own, then the symbol.
    ASSERT_EQ(placed.size(), 5u);
    const auto& end = lines[0].points.back().position;
    EXPECT_LT(placed[3].distance(end), 1e-3f);
    const auto& vertices = maker.getVertices();
    // A quad collapsed to nothing at the end point would also have its front there, so the check
    // on placed[3] alone would not notice it.
    EXPECT_GT(vertices[14].position.x - vertices[12].position.x, 0.1f) << "the end quad has length";
}

TEST_F(RouteLevels, ClipASegmentAcrossTheViewToTwoBorderPointsInItsOwnDirection) {
    map.lookAtLevel({}, 16);
    map.draw();
    const auto& viewport = map.view().getViewport().getRectangle();
    const auto width = static_cast<double>(viewport.width);
    const auto height = static_cast<double>(viewport.height);
    const clip::IPolylineClipper::Corners corners{
        {{0, 0}, {width, 0}, {width, height}, {0, height}}};
    // Runs the segment both ways, since a clipper that sorted its border points by the screen
    // would pass in one direction only.
    for (const double sense : {1.0, -1.0}) {
        std::vector<PolylineData> lines{{{{-1e5 * sense, 10}, {1e5 * sense, 10}}, {}, nullptr, 1}};
        clip::PolylineViewportClipper clipper;
        ASSERT_TRUE(clipper.clip(map.view(), lines, 1, viewport, corners));
        ASSERT_EQ(clipper.getClippedDataCount(), 1u);
        const auto& run = clipper.getClippedData()[0];
        ASSERT_EQ(run.points.size(), 2u);
        EXPECT_GT((run.points[1].x - run.points[0].x) * sense, 0) << sense;
        const math::Vector2d start = map.view().project2d({run.points[0], 0});
        const math::Vector2d end = map.view().project2d({run.points[1], 0});
        // Going east, the run starts at the left border, x = 0, and ends at the right one. Going
        // west the two change places, so the end that is tested is swapped with the sense.
        EXPECT_NEAR(sense > 0 ? start.x : end.x, 0.0, 0.5);
        EXPECT_NEAR(sense > 0 ? end.x : start.x, width, 0.5);
    }
    // On flat ground, casting rays at the upright plane through the segment finds the same places.
    std::vector<PolylineData> across{{{{-1e5, 10}, {1e5, 10}}, {}, nullptr, 1}};
    clip::PolylineViewportClipper flat;
    clip::PolylineOnTerrainHeightViewportClipper raised;
    ASSERT_TRUE(flat.clip(map.view(), across, 1, viewport, corners));
    ASSERT_TRUE(raised.clip(map.view(), across, 1, viewport, corners));
    ASSERT_EQ(raised.getClippedData()[0].points.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_LT(raised.getClippedData()[0].points[i].distance(flat.getClippedData()[0].points[i]),
                  0.01)
            << i;
        EXPECT_NEAR(raised.getClippedData()[0].heights[i], 0.0f, 0.01f) << i;
    }

    // A line that stays inside is copied, one that stays outside gives nothing.
    std::vector<PolylineData> lines{{{{-10, 0}, {10, 0}, {10, 10}}, {}, nullptr, 1},
                                    {{{1e6, 1e6}, {1e6 + 10, 1e6}}, {}, nullptr, 1}};
    clip::PolylineViewportClipper clipper;
    ASSERT_TRUE(clipper.clip(map.view(), lines, 2, viewport, corners));
    // Two lines go in and one comes out, so the count and not the number of inputs tells how many
    // results are valid. The input has no heights, yet the result has one for each point.
    ASSERT_EQ(clipper.getClippedDataCount(), 1u);
    EXPECT_EQ(clipper.getClippedData()[0].points.size(), 3u);
    EXPECT_EQ(clipper.getClippedData()[0].heights.size(), 3u);
}

TEST(RouteClipping, GivesEachBorderPointOfASlopedSegmentItsOwnHeight) {
    // One tile at level 14 that climbs steadily from 5 on its west edge to 205 on its east edge.
    constexpr scene::TileKey kKey{14, 8191, 8192};
    // Level 14 has 2^14 = 16384 tiles a side, so this is the width of one tile. The key has to
    // name the tile that covers 0 to kSide both ways, where the shape is placed below.
    constexpr double kSide = 2 * test::kHalfWorld / 16384;
    test::MapView::Options options;
    options.terrain->type = "flat3d";
    test::MapView map(options);
    const auto tiles = scene::factory::LayerFactory::CreateLayer("hills");
    map.scene().addLayer(tiles, true);
    tiles->setVisible(true);
    tiles->setEnable(true);
    map.lookAtLevel({kSide / 2, kSide / 2}, 16);
    map.frame();
    // The terrain takes heights from grids of 32 cells a side.
    constexpr int kCells = 32;
    physics::chunk::ChunkVertices vertices;
    physics::chunk::ChunkIndices indices;
    for (int row = 0; row <= kCells; ++row) {
        for (int column = 0; column <= kCells; ++column) {
            const float u = static_cast<float>(column) / kCells;
            const float v = static_cast<float>(row) / kCells;
            const auto southWest = static_cast<std::uint16_t>(vertices.size());
            // A row has kCells + 1 = 33 vertices, so the one to the north is 33 further on. The
            // whole grid has 33 * 33 = 1089, well within 16 bits.
            const auto northWest = static_cast<std::uint16_t>(southWest + kCells + 1);
            vertices.emplace_back(u - 0.5f, v - 0.5f, 100 * u, 0.0f);
            // The last row and the last column only close the cells before them. Starting a cell
            // there would refer to vertices that do not exist.
            if (row < kCells && column < kCells) {
                indices.insert(indices.end(),
                               {southWest, static_cast<std::uint16_t>(southWest + 1),
                                static_cast<std::uint16_t>(northWest + 1), southWest,
                                static_cast<std::uint16_t>(northWest + 1), northWest});
            }
        }
    }
    const auto shape = test::makePickableShape({test::makeChunk("slope", vertices, indices)});
    shape->setPosition({kSide / 2, kSide / 2, 5});
    // The mesh is 1 x 1 around its middle with heights from 0 to 100. Scaling z by 2 and lifting
    // by 5 gives 5 in the west and 205 in the east, as heightAt() computes it.
    shape->setScale({kSide, kSide, 2});
    shape->updateTransform();
    tiles->addShape(kKey, shape);
    // The event is sent by hand, after the shape is in the layer under the same key. The assert
    // below then makes sure that the terrain has the slope: 5 + 200 / 2 = 105 in the middle.
    // Without it, the clipping would be tried on flat ground.
    scene::layer::LayerEvent added(tiles.get(), scene::layer::LayerEventType::ContentAdded);
    added.setKey(kKey);
    tiles->dispatch(added);
    const auto heightAt = [&](double x) { return 5.0 + 200.0 * x / kSide; };
    ASSERT_NEAR(map.terrain().getHeightAt(kSide / 2, kSide / 2), heightAt(kSide / 2), 0.1);

    const auto& viewport = map.view().getViewport().getRectangle();
    const auto width = static_cast<double>(viewport.width);
    const auto height = static_cast<double>(viewport.height);
    const clip::IPolylineClipper::Corners corners{
        {{0, 0}, {width, 0}, {width, height}, {0, height}}};
    for (const double sense : {1.0, -1.0}) {
        // The ends lie 2% inside the tile, at heights 5 + 4 = 9 and 5 + 196 = 201, so the line has
        // terrain under all of it, whichever way it runs.
        const double from = kSide * (sense > 0 ? 0.02 : 0.98);
        const double to = kSide * (sense > 0 ? 0.98 : 0.02);
        std::vector<PolylineData> across{{{{from, kSide / 2}, {to, kSide / 2}}, {}, nullptr, 1}};
        clip::PolylineOnTerrainHeightViewportClipper raised;
        ASSERT_TRUE(raised.clip(map.view(), across, 1, viewport, corners)) << sense;
        ASSERT_EQ(raised.getClippedDataCount(), 1u);
        const auto& run = raised.getClippedData()[0];
        ASSERT_EQ(run.points.size(), 2u);
        EXPECT_GT((run.points[1].x - run.points[0].x) * sense, 0) << sense;
        for (std::size_t i = 0; i < 2; ++i) {
            const Vector2d& point = run.points[i];
            EXPECT_NEAR(point.y, kSide / 2, 0.01) << sense << " " << i;
            // The height must be that of the slope at the border point's own x. Projected with it,
            // the point has to land on the border of the screen, which a wrong height would miss.
            EXPECT_NEAR(run.heights[i], heightAt(point.x), 0.05) << sense << " " << i;
            const Vector2d screen = map.view().project2d({point, run.heights[i]});
            // The first point is the western one when the line runs east. For sense = -1 and i = 1
            // both sides are false, so the second point is the western one.
            const bool west = (i == 0) == (sense > 0);
            EXPECT_NEAR(screen.x, west ? 0.0 : width, 0.5) << sense << " " << i;
        }
        // The plain clipper gives each border point the height of the end beyond it.
        clip::PolylineViewportClipper plain;
        ASSERT_TRUE(plain.clip(map.view(), across, 1, viewport, corners));
        EXPECT_NEAR(plain.getClippedData()[0].heights[0], heightAt(from), 0.05) << sense;
        EXPECT_NEAR(plain.getClippedData()[0].heights[1], heightAt(to), 0.05) << sense;
    }
}

}  // namespace
}  // namespace orvex::geometry::line
