/*
 * Checks the steps that turn shape input into something drawable: splitting long lines, sorting
 * style entries by level, naming style sets, leaving out oversized polygons and computing
 * outlines. The fixture owns one styles set, which the styles and the style table register with.
 * Several tests look names up in that set to see which palettes are still there and whether two
 * sets under one id stay apart.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "app/api/shape/MapVectorManager.h"
#include "app/api/shape/ShapeComponents.h"
#include "app/api/shape/style/ShapeStyles.h"
#include "app/api/shape/style/StyleTable.h"
#include "geometry/style/IStyle.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/StyleFactory.h"
#include "support/base/LogCapture.h"
#include "support/engine/TestEngine.h"

namespace orvex::app::api::shape {
namespace {

using math::Vector2d;
using math::Vector2f;
using style::PolygonMultiStyleDatas;
using style::PolygonStyle;
using style::PolygonStyleData;

PolygonStyleData At(std::uint32_t level, std::uint32_t rgba) {
    return {.level = level, .unitStyle = {.color = image::Color(rgba)}};
}

class ShapeBuild : public testing::Test {
protected:
    // The set is initialized before a test can build a style on it, and released in the
    // destructor's body, while the engine member still exists.
    ShapeBuild() { stylesSet->initialize(); }
    ~ShapeBuild() override { stylesSet->release(nullptr); }

    // Builds a style directly on the shared set, with no table in between, so a test that wants it
    // released must call release() itself.
    std::shared_ptr<PolygonStyle> makeStyle(PolygonMultiStyleDatas datas) {
        auto style =
            std::make_shared<PolygonStyle>(engine.get(), nullptr, std::move(datas), stylesSet);
        style->initialize();
        return style;
    }

    test::TestEngine engine;
    std::shared_ptr<geometry::style::IStylesSet> stylesSet =
        geometry::factory::StyleFactory::CreateStylesSet();
};

TEST_F(ShapeBuild, LongLinesArePiecesThatShareTheirEndsAndOnlyTheTrueEndsAreCapped) {
    std::vector<Vector2d> points(12000);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Each point has its own x, so comparing a piece's first point with points[covered] pins
        // down exactly where the piece begins.
        points[i] = {static_cast<double>(i), i % 2 == 0 ? 0.0 : 5.0};
    }
    const auto pieces = SplitLongLines<double>(
        {{.line = points, .styleIndex = 3, .capEnds = CapEnds::Both}, {.line = {{0, 0}, {1, 1}}}});
    ASSERT_EQ(pieces.size(), 6u);
    std::size_t covered = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& piece = pieces[i];
        EXPECT_LE(piece.line.size(), kMaxLinePiecePoints);
        EXPECT_EQ(piece.line.front(), points[covered]) << i;
        EXPECT_EQ(piece.styleIndex, 3u);
        // A piece begins with the last point of the one before, so it adds one point fewer than it
        // holds. covered is thus the index of the shared point, and ends at 11999, the last index.
        covered += piece.line.size() - 1;
        // The input asks for caps at both ends. Split five ways, the first piece keeps the start
        // cap, the fifth the end cap, and the three between get none, so no caps show at the
        // joins.
        const CapEnds expected = i == 0 ? CapEnds::Start : i == 4 ? CapEnds::End : CapEnds::None;
        EXPECT_EQ(piece.capEnds, expected) << i;
    }
    EXPECT_EQ(covered, points.size() - 1);
    EXPECT_EQ(pieces.back().line.size(), 2u) << "a short line stays whole, in its place";
}

TEST_F(ShapeBuild, StylesAreSortedByLevelAndALevelBeyondTheTableTakesItsLast) {
    // The first style lists level 10 before level 5 to force a sort, the second has no entries,
    // and the third asks for level 900.
    const auto style =
        makeStyle({.id = "s",
                   .styles = {{At(10, 0x00FF00FF), At(5, 0xFF0000FF)}, {}, {At(900, 0x0000FFFF)}}});
    const auto& sorted = *style->getStyle(0);
    // Level 4 lies under the lowest entry, 5, and gets a colour whose alpha is zero.
    EXPECT_EQ(sorted.getData(4).color.getRGBAColor(), 0xFFFFFF00u) << "nothing below its level";
    EXPECT_EQ(sorted.getData(5).color.getRGBAColor(), 0xFF0000FFu);
    EXPECT_EQ(sorted.getData(10).color.getRGBAColor(), 0x00FF00FFu);
    EXPECT_EQ(style->getStyle(1), nullptr) << "a style without entries draws nothing";
    EXPECT_EQ(style->getStyle(2)->getData(24).color.getRGBAColor(), 0x0000FFFFu);
    ASSERT_NE(style->getStyle(3), nullptr) << "an index past the set falls back, not vanishes";
    // The set has styles 0 to 2. Index 3 gives the level 10 colour of style 0, while index 1,
    // which exists but is empty, stays null.
    EXPECT_EQ(style->getStyle(3)->getData(10).color.getRGBAColor(), 0x00FF00FFu);
}

TEST_F(ShapeBuild, ASetAddedAgainUnderItsIdHasAPaletteOfItsOwn) {
    const auto first = makeStyle({.id = "s", .styles = {{At(0, 0xFF0000FF)}}});
    first->release();
    const auto second = makeStyle({.id = "s", .styles = {{At(0, 0x00FF00FF)}}});
    // The names must differ even though the first set was released, because shapes may still hold
    // it and look their palette up by name.
    EXPECT_NE(first->getStylesName(), second->getStylesName());
    EXPECT_EQ(stylesSet->getStyles(second->getStylesName())->getStyle(0)->getData(0).color,
              image::Color(0x00FF00FFu));
    EXPECT_EQ(first->getStyle(0)->getData(0).color, image::Color(0xFF0000FFu))
        << "shapes that still hold the first keep their look";
}

TEST_F(ShapeBuild, ARemovedSetLeavesTheStylesSetOnceNoShapeHoldsIt) {
    style::StyleTable<PolygonStyle, style::IPolygonStyle> table;
    table.makeFallback(engine.get(), nullptr, DefaultPolygonStyleDatas(), stylesSet);
    // Asking for a name that is gone still has to return a set, so absence is detected by
    // comparing names and not by a null check.
    const auto named = [&](const std::string& name) {
        return stylesSet->getStyles(name)->getName() == name;
    };

    auto held =
        table.add(engine.get(), nullptr,
                  PolygonMultiStyleDatas{.id = "s", .styles = {{At(0, 0xFF0000FF)}}}, stylesSet);
    // The table lets go of the set here, but held still points to it, so its name must stay
    // registered.
    table.remove("s");
    EXPECT_TRUE(named("s")) << "a shape still draws with it";

    const auto again =
        table.add(engine.get(), nullptr,
                  PolygonMultiStyleDatas{.id = "s", .styles = {{At(0, 0x00FF00FF)}}}, stylesSet);
    // "s" is still taken by the held set, so the new one is registered under another name. The
    // copy is kept for the lookup after the table has dropped that set too.
    const std::string againName = again->getStylesName();
    ASSERT_NE(againName, "s");
    held.reset();
    // This removes the second set added as "s". By now nothing holds the first, so its name must
    // be gone, while again keeps the second one registered.
    table.remove("s");
    EXPECT_FALSE(named("s")) << "its last shape has let go";
    EXPECT_TRUE(named(againName)) << "still held here";

    // Sets added and removed over and over leave nothing behind.
    for (int i = 0; i < 3; ++i) {
        // The pointer returned by add() dies with this statement, so remove() finds no other
        // holder. If a round left its set behind, "t" would be taken and the next round would get
        // a different name.
        EXPECT_EQ(
            table
                .add(engine.get(), nullptr,
                     PolygonMultiStyleDatas{.id = "t", .styles = {{At(0, 0x0000FFFF)}}}, stylesSet)
                ->getStylesName(),
            "t")
            << i;
        table.remove("t");
    }
    EXPECT_FALSE(named("t"));
    table.releaseAll();
}

TEST_F(ShapeBuild, APolygonTooLargeForOneMeshIsLeftOutWithOneLine) {
    const auto style = makeStyle({.id = "s", .styles = {{At(0, 0xFF0000FF)}}});
    // Spreads the points evenly on a circle of radius 1000. The ring is left open: the last point
    // does not repeat the first.
    const auto ring = [](std::size_t count) {
        std::vector<Vector2f> points(count);
        for (std::size_t i = 0; i < count; ++i) {
            const double angle = 2 * M_PI * static_cast<double>(i) / static_cast<double>(count);
            points[i] = {static_cast<float>(1000 * std::cos(angle)),
                         static_cast<float>(1000 * std::sin(angle))};
        }
        return points;
    };
    // The two sizes meet different limits: 70000 is refused for its number of points, 17000
    // because the result would not fit in one mesh.
    const struct {
        std::size_t points;
        const char* says;
    } cases[] = {{70000, "polygon of shape big is left out: it has 70000 points"},
                 {17000, "polygon of shape big is left out: it needs more than one mesh"}};
    for (const auto& c : cases) {
        // A new capture for each case keeps the first case's log lines from satisfying the second.
        const test::LogCapture log;
        PolygonComponents components(
            engine.get(), nullptr,
            {.id = "big",
             .polygons = {{.exteriorRing = ring(c.points)}, {.exteriorRing = ring(3)}},
             .style = style});
        components.initialize();
        EXPECT_TRUE(log.contains(c.says)) << c.points;
        EXPECT_FALSE(log.contains("fail to initialize"));
    }
}

TEST(ShapeOutlines, CirclesAndRectanglesAroundTheOrigin) {
    const auto circle = MapVectorManager::getCirclePoints({.radius = 100, .numPoints = 4});
    // Four points come back as five, since the first is repeated to close the ring.
    ASSERT_EQ(circle.size(), 5u);
    const std::pair<float, float> expected[] = {{100, 0}, {0, 100}, {-100, 0}, {0, -100}, {100, 0}};
    for (std::size_t i = 0; i < circle.size(); ++i) {
        EXPECT_NEAR(circle[i].x, expected[i].first, 0.01) << i;
        EXPECT_NEAR(circle[i].y, expected[i].second, 0.01) << i;
    }
    // With no points asked for, there is no closing point either.
    EXPECT_TRUE(MapVectorManager::getCirclePoints({.radius = 100, .numPoints = 0}).empty());

    const auto corners =
        MapVectorManager::getRectanglePoints({.width = 200, .height = 100, .cw = true});
    // Half of 200 by 100 gives corners at 100 and 50 from the origin. They run clockwise from the
    // top left, which is repeated at the end.
    const std::pair<float, float> clockwise[] = {
        {-100, 50}, {100, 50}, {100, -50}, {-100, -50}, {-100, 50}};
    ASSERT_EQ(corners.size(), 5u);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(corners[i].x, clockwise[i].first, 0.01) << i;
        EXPECT_NEAR(corners[i].y, clockwise[i].second, 0.01) << i;
    }
}

}  // namespace
}  // namespace orvex::app::api::shape
