/*
 * Adds styles, layers and routes through the route manager of an opened town and checks mostly the
 * pixels that come out. A style set is registered under an id, looked up by it and handed to a
 * route, whose segments each pick one of the set's lists by number. Building happens on another
 * thread, so a test changes something, lets `draw` finish that work and settle the view, and then
 * reads colours at places given in metres. A few tests look past the picture, at vertex buffers,
 * pattern atlases, memory counters and the scene's layers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/api/map/MapViewInfoManager.h"
#include "app/api/route/IRoute.h"
#include "app/api/route/IRouteLayer.h"
#include "app/api/route/MapRouteManager.h"
#include "app/api/route/Route.h"
#include "app/api/route/RouteComponents.h"
#include "app/api/route/style/RouteStyle.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/IStyles.h"
#include "geometry/style/StyleFactory.h"
#include "graphics/texture/MadeTextureMemory.h"
#include "image/ImageData.h"
#include "image/PictureMemory.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/config/TownView.h"
#include "support/graphics/Picture.h"

namespace orvex::test {
namespace {

using app::api::MapRouteManager;
using app::api::route::IRoute;
using app::api::route::IRouteLayer;
using app::api::route::RouteData;
using app::api::route::RoutePointsData;
using app::api::route::style::PatternData;
using app::api::route::style::RouteMultiStyleDatas;
using app::api::route::style::RouteStyleData;

// Packed as red, green, blue and alpha from the highest byte down. The colours lie far enough
// apart that the tolerances used below do not confuse them.
constexpr std::uint32_t kRed = 0xE02020FFu;
constexpr std::uint32_t kBlue = 0x2040E0FFu;
constexpr std::uint32_t kGreen = 0x20C020FFu;
constexpr std::uint32_t kBlack = 0x000000FFu;

// `level` is the zoom level from which the look holds, and a negative `pattern` means a plain
// line.
RouteStyleData Look(std::uint32_t color, std::int32_t level = 0, float width = 8,
                    std::int32_t pattern = -1) {
    return {.level = level,
            .unit = {.width = width, .color = image::Color(color), .patternIndex = pattern}};
}

/// One list for each colour.
RouteMultiStyleDatas Styles(const std::string& id, std::vector<std::uint32_t> colors) {
    RouteMultiStyleDatas style{.id = id};
    for (const std::uint32_t color : colors) {
        // The place in `colors` becomes the number that a segment names: with {kRed, kBlue}, a
        // segment ending in 1 is blue.
        style.styles.push_back({Look(color)});
    }
    return style;
}

/// A rectangle of one colour.
std::shared_ptr<image::ImageData> Block(std::uint32_t rgba, std::uint32_t width,
                                        std::uint32_t height) {
    auto image = std::make_shared<image::ImageData>(width, height, image::PixelFormat::RGBA);
    image->fillColor(image::Color(rgba));
    return image;
}

/// A square of one colour.
std::shared_ptr<image::ImageData> Square(std::uint32_t rgba, std::uint32_t side) {
    return Block(rgba, side, side);
}

struct RouteDrawing : ::testing::Test {
    RouteDrawing() {
        town.open();
        town.lookAt(16);
        town.settle();
        routes = town.manager<MapRouteManager>();
        layer = routes->addLayer({"L", 0});
    }

    /// Metres east and north of the town's centre.
    static math::Vector2d at(double east, double north) {
        return townCentre() + math::Vector2d(east, north);
    }

    /// A straight route from `from` to `to`, in metres from the town's centre, shown.
    std::shared_ptr<IRoute> add(IRouteLayer& into, const std::string& id, const std::string& style,
                                math::Vector2d from, math::Vector2d to, std::int32_t zOrder = 0) {
        // One segment, drawn with list 0 of the style set. The style has to be registered before,
        // as it is looked up by its id here.
        const auto route = into.addRoute({.id = id,
                                          .zOrder = zOrder,
                                          .segments = {{{at(from.x, from.y), at(to.x, to.y)}, 0}},
                                          .style = routes->getRouteStyle(style)});
        route->show();
        return route;
    }

    // Settling alone could show a picture from before a route was built, so the processing
    // thread's work is finished first.
    Picture draw() {
        town.engine.finishProcessing();
        return town.settle();
    }

    /// The colour at a place in metres from the town's centre.
    static image::Color colorAt(const Picture& picture, TownView& town, math::Vector2d place) {
        // The place must project into the picture; the fraction of a pixel is cut off.
        const math::Vector2d point = town.project(place);
        return picture.at(static_cast<int>(point.x), static_cast<int>(point.y));
    }
    image::Color colorAt(const Picture& picture, math::Vector2d place) {
        return colorAt(picture, town, place);
    }

    /// How many pixels of the column through a place are near the colour.
    int thickness(const Picture& picture, math::Vector2d place, std::uint32_t color) {
        // The place gives only the column. Each row of it is counted, so another thing of a like
        // colour above or below the line would add to the result.
        const math::Vector2d point = town.project(place);
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            count += testing::Matches(IsColor(color, 48))(picture.at(static_cast<int>(point.x), y));
        }
        return count;
    }

    // Declared first and so destroyed last: the layer and the manager held below are released
    // while the town still exists.
    TownView town;
    std::shared_ptr<MapRouteManager> routes;
    std::shared_ptr<IRouteLayer> layer;
    LogCapture log;
};

TEST_F(RouteDrawing, DrawsEachSegmentInItsOwnStyleAndCallsBackOnceBuilt) {
    routes->addRouteStyle(Styles("s", {kRed, kBlue}));
    int built = 0;
    const auto route =
        layer->addRoute({.id = "r",
                         .segments = {{{at(-200, 0), at(0, 0)}, 0}, {{at(0, 0), at(200, 0)}, 1}},
                         .style = routes->getRouteStyle("s")},
                        [&] { ++built; });
    route->show();
    const Picture picture = draw();
    EXPECT_EQ(built, 1);
    EXPECT_THAT(colorAt(picture, {-100, 0}), IsColor(kRed, 8));
    EXPECT_THAT(colorAt(picture, {100, 0}), IsColor(kBlue, 8));
    // 100 m past the route's end, so blue here would mean that the line runs on.
    EXPECT_THAT(colorAt(picture, {300, 0}), testing::Not(IsColor(kBlue, 40)));

    // An id that is taken gives the route that has it, and changes nothing.
    EXPECT_EQ(layer->addRoute({.id = "r", .style = routes->getRouteStyle("s")}, [&] { ++built; }),
              route);
    EXPECT_TRUE(log.contains("A route shape with the same ID( r ) already exists."));
    // Gives the second callback the chance to run before the count is checked; it must have been
    // dropped with the refused route.
    draw();
    EXPECT_EQ(built, 1);
}

TEST_F(RouteDrawing, KeepsItsWidthInPixelsWhileZoomingAndTilting) {
    RouteMultiStyleDatas style{.id = "wide"};
    style.styles = {{RouteStyleData{.level = 0,
                                    .unit = {.width = 16,
                                             .color = image::Color(kRed),
                                             .strokeWidth = 4,
                                             .strokeColor = image::Color(kBlack)}}}};
    routes->addRouteStyle(style);
    // 4 km long, so that neither end comes near the measured column at any of the levels.
    add(*layer, "r", "wide", {-2000, 0}, {2000, 0});
    draw();
    int first = -1;
    // A level doubles the map's scale, so a line of fixed width in metres would be four times as
    // thick at 17 as at 15.
    for (const auto& [level, tilt] : {std::pair{15, 0.0}, {16, 0.0}, {17, 0.0}, {16, 40.0}}) {
        town.lookAt(level, tilt);
        const Picture picture = draw();
        const int body = thickness(picture, {0, 0}, kRed);
        EXPECT_GE(body, 5) << level << " " << tilt;
        EXPECT_GT(thickness(picture, {0, 0}, kBlack), 0) << "the outline";
        if (first < 0) {
            first = body;
        }
        // Compared with the first view, not the one before, so that a drift of a pixel at each
        // step cannot add up unseen.
        EXPECT_NEAR(body, first, 1) << level << " " << tilt;
    }
}

TEST_F(RouteDrawing, LaysItsPatternAlongTheLine) {
    RouteMultiStyleDatas style{.id = "p"};
    style.patterns = {PatternData{.pattern = Square(kGreen, 8), .distance = 4}};
    // The set has one pattern, so 5 is past the end and falls back to the last, which is that one.
    style.styles = {{Look(kBlue, 0, 16, 5)}};
    routes->addRouteStyle(style);
    add(*layer, "r", "p", {-300, 0}, {300, 0});
    const Picture picture = draw();
    const math::Vector2d left = town.project({-250, 0});
    const math::Vector2d right = town.project({250, 0});
    int green = 0;
    int blue = 0;
    // One row is enough: both ends lie equally far north and the view is not tilted. The walk
    // starts and ends 50 m inside the route, clear of its caps.
    for (int x = static_cast<int>(left.x); x < static_cast<int>(right.x); ++x) {
        const image::Color color = picture.at(x, static_cast<int>(left.y));
        // Exact matches only, which leaves out pixels blended between the pattern and the line.
        green += color == image::Color(kGreen);
        blue += color == image::Color(kBlue);
    }
    EXPECT_GT(green, 20);
    EXPECT_GT(blue, 20);

    // Hiding the layer hides both.
    layer->setVisible(false);
    const Picture hidden = draw();
    EXPECT_EQ(hidden.count(kGreen), 0);
    EXPECT_EQ(hidden.count(kBlue), 0);
    layer->setVisible(true);
    EXPECT_GT(draw().count(kGreen), 20);
}

TEST_F(RouteDrawing, PatternsWhoseImagesWouldPassTheirBoundsAreLeftOutAndTheirLinesDrawPlain) {
    // Two thin images, one tall, 8 kB each, would make an image of 2,050 x 2,048 and an atlas of
    // 4,096 x 4,096, 64 MiB; past the set's pixels goes the third, whatever its own size.
    RouteMultiStyleDatas style{.id = "p"};
    style.patterns = {
        PatternData{.pattern = Block(kGreen, 2048, 1), .symbol = Block(kGreen, 1, 2048)},
        PatternData{.pattern = Square(kGreen, 1000), .distance = 4},
        PatternData{.pattern = Square(kGreen, 300), .distance = 4},
        PatternData{.pattern = Square(kGreen, 8), .distance = 4},
    };
    // The blue line asks for the first pattern, which is left out, and the red one for the fourth,
    // which is kept.
    style.styles = {{Look(kBlue, 0, 16, 0)}, {Look(kRed, 0, 16, 3)}};
    // Hides the fixture's log, so that only the lines of this addition are counted.
    const LogCapture log;
    // Both counters belong to the whole process, so what they held before is noted and only the
    // change is judged.
    const std::uint64_t pictures = image::PictureMemory::process().held();
    const std::uint64_t made = graphics::texture::MadeTextureMemory::process().held();
    const auto added = routes->addRouteStyle(style);
    EXPECT_EQ(log.count("is left out: its image of"), 2u);
    // The atlas holds the second and the fourth; a key that it lacks reads as its first.
    const auto& atlas = added->getPatternStyles();
    // A pattern's key is 10000 plus its place in the list: 10001 is the second and 10003 the
    // fourth.
    EXPECT_NE(atlas->getStyle(10003), atlas->getStyle(10001));
    EXPECT_EQ(atlas->getStyle(10000), atlas->getStyle(10001));
    EXPECT_EQ(atlas->getStyle(10002), atlas->getStyle(10001));
    EXPECT_LE(atlas->getImage()->getWidth(), 2048u);
    EXPECT_LE(atlas->getImage()->getHeight(), 2048u);

    // The line of the pattern left out draws plain; the atlas counts among the made textures.
    add(*layer, "r", "p", {-300, 0}, {300, 0});
    EXPECT_THAT(colorAt(draw(), {0, 0}), IsColor(kBlue, 8));
    // 1000 x 1000 pixels of 4 bytes, 4,000,000 in all, are what the second pattern needs by
    // itself; the atlas that holds it cannot be smaller.
    EXPECT_GE(graphics::texture::MadeTextureMemory::process().held() - made,
              std::uint64_t{1000} * 1000 * 4);
    // The same bytes must not be counted a second time among the pictures.
    EXPECT_LT(image::PictureMemory::process().held(), pictures + std::uint64_t{1000} * 1000 * 4);
}

TEST_F(RouteDrawing, KeepsTheOldLineUntilTheNewOneIsReady) {
    routes->addRouteStyle(Styles("red", {kRed}));
    routes->addRouteStyle(Styles("blue", {kBlue}));
    const auto route = add(*layer, "r", "red", {-200, 0}, {200, 0});
    draw();
    // The points stay the same, so colour alone tells the old line from the new. `draw` is not
    // called after this, as it would finish the rebuild before a frame could be looked at.
    route->changeDataAndStyle({{{at(-200, 0), at(200, 0)}, 0}}, routes->getRouteStyle("blue"));
    // Frames until the rebuild on the processing thread is drawn, each red or blue, never bare.
    int frame = 0;
    bool onlyRedOrBlue = true;
    EXPECT_TRUE(test::waitUntil([&] {
        town.engine.frame();
        const image::Color color = colorAt(town.engine.picture(), {0, 0});
        const bool blue = color == image::Color(kBlue);
        if (!blue && color != image::Color(kRed)) {
            onlyRedOrBlue = false;
            ADD_FAILURE() << "frame " << frame;
        }
        ++frame;
        // A bare frame ends the wait too, so it is reported once instead of on every poll until
        // time runs out.
        return blue || !onlyRedOrBlue;
    }));
    EXPECT_TRUE(onlyRedOrBlue);
}

TEST_F(RouteDrawing, SwapsCrossingRoutesByTheirOrderAlsoWhenItWasSetWhileHidden) {
    routes->addRouteStyle(Styles("red", {kRed}));
    routes->addRouteStyle(Styles("blue", {kBlue}));
    // The routes cross at the centre, where the one of the higher order shows: 2 over 1 gives
    // blue.
    const auto east = add(*layer, "east", "red", {-200, 0}, {200, 0}, 1);
    const auto north = add(*layer, "north", "blue", {0, -200}, {0, 200}, 2);
    EXPECT_THAT(colorAt(draw(), {0, 0}), IsColor(kBlue, 8));
    // 3 over 2 brings the red route to the top.
    east->setZOrder(3);
    EXPECT_THAT(colorAt(draw(), {0, 0}), IsColor(kRed, 8));
    north->hide();
    // Set with no frame between hiding and showing. If the order were lost on a hidden route,
    // north would return with 2, below east's 3, and the centre would stay red.
    north->setZOrder(4);
    EXPECT_EQ(north->getZOrder(), 4);
    north->show();
    EXPECT_THAT(colorAt(draw(), {0, 0}), IsColor(kBlue, 8));
}

TEST_F(RouteDrawing, LeavesAndComesBackWithItsViewAndClearsOnlyItsLayer) {
    routes->addRouteStyle(Styles("red", {kRed}));
    routes->addRouteStyle(Styles("blue", {kBlue}));
    const auto other = routes->addLayer({"other", 1});
    // The two routes share only the centre, so each can be sampled on its own side.
    add(*layer, "a", "red", {-200, 0}, {0, 0});
    add(*other, "b", "blue", {0, 0}, {200, 0});
    draw();
    const auto views = town.manager<app::api::MapViewInfoManager>();
    views->setVisible(false);
    // The hiding needs a frame of its own; shown again at once, the view might never have left.
    town.engine.frame();
    views->setVisible(true);
    Picture picture = draw();
    EXPECT_THAT(colorAt(picture, {-100, 0}), IsColor(kRed, 8));
    EXPECT_THAT(colorAt(picture, {100, 0}), IsColor(kBlue, 8));

    layer->clearAllRoutes();
    picture = draw();
    EXPECT_EQ(picture.count(kRed, 8), 0);
    EXPECT_THAT(colorAt(picture, {100, 0}), IsColor(kBlue, 8));
    // A missing route is answered with an object and not with null, so the call on it is valid.
    EXPECT_EQ(layer->getRoute("a")->getId(), "") << "the placeholder";
}

TEST_F(RouteDrawing, DrawsNoFrameWhileNothingMoves) {
    routes->addRouteStyle(Styles("red", {kRed}));
    add(*layer, "a", "red", {-200, 0}, {200, 0});
    // Loading and building must be over first, since either would be a good reason to draw.
    draw();
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(town.engine.frame()) << frame;
    }
}

TEST_F(RouteDrawing, GrowsItsBuffersInPowersOfTwoAndDrawsAHugeRouteInPart) {
    routes->addRouteStyle(Styles("red", {kRed}));
    const auto route = add(*layer, "small", "red", {-200, 0}, {200, 0});
    draw();
    const auto& components = dynamic_cast<app::api::route::RouteComponents&>(
        *std::dynamic_pointer_cast<app::api::route::Route>(route)->getComponents());
    // 4,096 is 2 to the 12th, ample for a line of two points.
    EXPECT_EQ(components.getLineVertexCapacity(), 4096u);

    // A zigzag whose every corner is seen and is sharp enough to be split: tens of thousands of
    // vertices in view.
    std::vector<math::Vector2d> zigzag;
    for (int i = 0; i < 20000; ++i) {
        // Steps of 3 cm from -300 m to 299.97 m east, alternating between 50 m south and 50 m
        // north: (-300, -50), (-299.97, 50) and so on.
        zigzag.push_back(at(-300 + i * 0.03, (i % 2) * 100.0 - 50.0));
    }
    const auto huge = layer->addRoute(
        {.id = "huge", .segments = {{zigzag, 0}}, .style = routes->getRouteStyle("red")});
    huge->show();
    const Picture picture = draw();
    const auto& big = dynamic_cast<app::api::route::RouteComponents&>(
        *std::dynamic_pointer_cast<app::api::route::Route>(huge)->getComponents());
    // Growth stops at the limit although more vertices than that are staged, so the route is drawn
    // in part instead of not at all.
    EXPECT_EQ(big.getLineVertexCapacity(), app::api::route::RouteComponents::MAX_COUNT);
    EXPECT_GT(big.getLineStagedVertexCount(), app::api::route::RouteComponents::MAX_COUNT);
    EXPECT_GT(picture.count(kRed, 8), 100);
}

TEST_F(RouteDrawing, TakesStylesInAnyOrderOfLevelsAndKeepsThemForTheirRoutes) {
    RouteMultiStyleDatas style{.id = "s"};
    // The higher level is listed first on purpose. At 16 only the entry from level 0 applies,
    // giving blue; at 17 the red one takes over. The second list is empty.
    style.styles = {{Look(kRed, 17), Look(kBlue, 0)}, {}};
    routes->addRouteStyle(style);
    add(*layer, "r", "s", {-200, 0}, {200, 0});
    EXPECT_THAT(colorAt(draw(), {0, 0}), IsColor(kBlue, 8));
    town.lookAt(17);
    EXPECT_THAT(colorAt(draw(), {0, 0}), IsColor(kRed, 8));

    // A list without entries draws nothing.
    const image::Color ground = colorAt(draw(), {50, 50});
    layer
        ->addRoute({.id = "none",
                    .segments = {{{at(0, 50), at(100, 50)}, 1}},
                    .style = routes->getRouteStyle("s")})
        ->show();
    EXPECT_THAT(colorAt(draw(), {50, 50}), IsColor(ground.getRGBAColor(), 4));

    // The routes that use a removed style keep drawing with it; a set added again under its id
    // draws with its own looks.
    routes->removeRouteStyle("s");
    // Back at 16 the route needs the entry it was not just drawn with, so the whole removed set
    // must still be held.
    town.lookAt(16);
    EXPECT_THAT(colorAt(draw(), {0, 0}), IsColor(kBlue, 8));
    routes->addRouteStyle(Styles("s", {kGreen}));
    add(*layer, "again", "s", {0, -200}, {0, 200}, 5);
    // Sampled 100 m north of the centre, where the older route does not pass.
    EXPECT_THAT(colorAt(draw(), {0, 100}), IsColor(kGreen, 8));
}

TEST_F(RouteDrawing, ChoosesAPatternByItsPlaceOrTheLast) {
    using Patterns = std::vector<std::shared_ptr<geometry::style::pattern::IPattern>>;
    const Patterns none;
    // Two separate patterns with equal content, so the checks below compare identity and not
    // looks.
    const auto a = geometry::factory::StyleFactory::CreatePattern({});
    const auto b = geometry::factory::StyleFactory::CreatePattern({});
    using app::api::route::style::RouteStyle;
    // The four cases in turn: past the end gives the last, a valid place its own, a negative one
    // none, and an empty list none, as it has no last to fall back on.
    EXPECT_EQ(RouteStyle::ToGeometryData({.patternIndex = 5}, Patterns{a, b}).pattern, b);
    EXPECT_EQ(RouteStyle::ToGeometryData({.patternIndex = 0}, Patterns{a, b}).pattern, a);
    EXPECT_EQ(RouteStyle::ToGeometryData({.patternIndex = -1}, Patterns{a, b}).pattern, nullptr);
    EXPECT_EQ(RouteStyle::ToGeometryData({.patternIndex = 2}, none).pattern, nullptr);

    RouteMultiStyleDatas style{.id = "s"};
    style.patterns.resize(3, PatternData{.pattern = Square(kGreen, 4)});
    style.styles = {{Look(kRed)}, {Look(kBlue)}};
    const auto made = routes->addRouteStyle(style);
    EXPECT_EQ(made->getPatternStyles()->getName(), "s_p");
    for (std::uint32_t key : {10000u, 10001u, 10002u}) {
        EXPECT_NE(made->getPatternStyles()->getStyle(key), nullptr) << key;
    }
    // The set's lists are kept under their places, 0 and 1, as styles of their own.
    EXPECT_NE(made->getStyles()->getStyle(0), made->getStyles()->getStyle(1));
    // The id is taken, so the set that has it comes back and the green one is not used.
    EXPECT_EQ(routes->addRouteStyle(Styles("s", {kGreen})), made);
    EXPECT_EQ(routes->getRouteStyle("unknown"), routes->getRouteStyle(""));
}

TEST_F(RouteDrawing, GivesItsSceneLayersNamesOfTheirOwnWhereTheSceneHasThem) {
    const std::string taken = "road";
    // The test means something only if the town's scene already has a layer of this name.
    ASSERT_NE(town.scene().getLayer(taken), nullptr);
    const auto clash = routes->addLayer({taken, 0});
    routes->addRouteStyle(Styles("red", {kRed}));
    add(*clash, "r", "red", {-200, 0}, {200, 0});
    EXPECT_THAT(colorAt(draw(), {0, 0}), IsColor(kRed, 8));
    EXPECT_NE(town.scene().getLayer(taken), nullptr);
    // Removing by the shared name must take the route layer's own scene layer and leave the
    // town's.
    routes->removeLayer(taken);
    EXPECT_NE(town.scene().getLayer(taken), nullptr) << "the other layer stays";
}

}  // namespace
}  // namespace orvex::test
