/*
 * Plays wave animations on circles and checks them by the colour of single pixels and by counting
 * stop callbacks. The fixture makes a ten-second effect and registers the style "red" with both
 * the shape manager and the dim screen. A test builds a circle, waits for it, hands it to an
 * animator and starts that; the world's clock then moves by the frames the test asks for. Colours
 * are read beside `centre`, which has to follow the wave when the camera moves.
 */
#include <cmath>
#include <cstdlib>

#include "support/host/Lakeside.h"

namespace orvex::test {
namespace {

using namespace std::chrono_literals;
using maps::Color;
using maps::Point;

// Red in the top byte and opaque alpha in the lowest, the layout that `IsNear` and `Blend` work
// on.
constexpr std::uint32_t kRed = 0xFF0000FF;
/// Where the waves spread from, away from the cafe's POI.
constexpr Point kCentre{100, 100};

/// Each channel of `a` within 2 of that of `b`.
bool IsNear(std::uint32_t a, std::uint32_t b) {
    // Starting at 8 leaves alpha out. The casts to int let a difference go below zero, where
    // unsigned values would wrap round.
    for (int shift = 8; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 2) {
            return false;
        }
    }
    return true;
}

/// `over` at `alpha` laid on `under`.
std::uint32_t Blend(std::uint32_t over, std::uint32_t under, double alpha) {
    // The result is opaque whatever the alpha of the inputs. Red at 0.5 over black gives 127.5 in
    // the red channel, which rounds to 128, so 0x800000FF.
    std::uint32_t result = 0xFF;
    for (int shift = 8; shift < 32; shift += 8) {
        const double channel =
            ((over >> shift) & 0xFF) * alpha + ((under >> shift) & 0xFF) * (1 - alpha);
        result |= static_cast<std::uint32_t>(std::lround(channel)) << shift;
    }
    return result;
}

/// A map of bare ground at screen scale 1, where a wave from radius 0 to 40 fades out over ten
/// seconds. A radius of 40 is 20 points.
class Waves : public testing::Test {
protected:
    // The style set goes to both owners because the same `circle()` options, which name "red", are
    // used for layer shapes and for highlights.
    Waves() {
        host.start();
        map = addMap(host, kCafe);
        host.settle();
        const maps::PolygonStyleSet red{.styleSetID = "red",
                                        .styles = {{.styles = {{.color = Color::Hex(0xFF0000)}}}}};
        map->getShapeManager()->addPolygonStyleSet(red);
        map->dimScreen()->addPolygonStyleSet(red);
        layer = map->getShapeManager()->addShapeLayer("mine", 10000);
        // Opacity runs from 1 to 0 while the radius runs from 0 to 40, so half way the wave has
        // opacity 0.5 and radius 20, which is 10 points here.
        effect.addAnimationData(1.0f, 0.0f, 0.0f, 40.0f, 0);
        effect.setInterpolation({.duration = 10000});
    }

    /// A circle of radius 1 m, which the wave scales.
    maps::PolygonShapeOptions circle() const {
        return {
            .styleID = "red",
            .basePosition = map->getPosition(kCentre),
            .polygons = {maps::Polygon(maps::Primitives::getCirclePoints(1, 72, false), {}, 0)}};
    }

    // `count` is the total since the fixture was made, not the number of further shapes.
    void waitUntilBuilt(int count) {
        ASSERT_TRUE(world.runUntil([&] { return built >= count; })) << built;
    }

    // A null shape adds nothing, so a failed build shows up as a wait that runs out. The parameter
    // is generic to serve layer shapes and highlights alike.
    auto counted() {
        return [this](const auto& shape) { built += shape != nullptr; };
    }

    std::uint64_t presented() const {
        return host.container->renderView()->layer()->presentCount();
    }

    /// Beside the wave's centre on the screen.
    std::uint32_t at(double dx) const { return world.colorAt({centre.x + dx, centre.y}); }

    void picture(const char* name) const {
        if (std::getenv("ORVEX_PICTURES")) {
            (void)world.window.snapshot()->writePng(name);
        }
    }

    Lakeside world;
    TestHost host{world};
    std::shared_ptr<maps::OrvexMap> map;
    std::shared_ptr<maps::ShapeLayer> layer;
    maps::WaveAnimationEffect effect;
    // Not constant, because the zoom test brings the wave to another place on the screen and `at`
    // must measure from there.
    Point centre = kCentre;
    int built = 0;
};

TEST_F(Waves, AreHalfGrownAndHalfFadedHalfWayKeepTheirSizeAsTheMapZoomsAndThenLetItRest) {
    const auto shape = layer->addPolygonShape(circle(), counted());
    waitUntilBuilt(1);
    const auto wave = map->getShapeManager()->addShapeAnimator("wave", effect);
    ASSERT_NE(wave, nullptr);
    wave->addPolygonShape(shape);
    int calls = 0;
    wave->setStopCallback(
        [&](const std::shared_ptr<maps::Animator>& stopped) { calls += stopped == wave; });
    wave->start();
    // `start` takes effect in the next frame, which also shows the shape.
    EXPECT_FALSE(wave->isStart());
    world.frame();
    EXPECT_TRUE(wave->isStart());
    EXPECT_TRUE(shape->isShow());

    // 5000 ms of 10000 is half way. The samples at 8 and 12 points lie on either side of the edge
    // at 10, with room for its smoothing.
    world.frame(5000ms);
    const std::uint32_t half = Blend(kRed, kGroundColor, 0.5);
    EXPECT_TRUE(IsNear(at(0), half)) << std::hex << at(0);
    EXPECT_TRUE(IsNear(at(-8), half)) << std::hex << at(-8);
    EXPECT_EQ(at(12), kGroundColor) << "a radius of 20 is 10 points";
    picture("wave.png");

    // Once the tiles of the next level are in, the wave is as large on the screen as before. (It
    // measures the map before the map has taken a move of the same frame, so it follows a frame
    // later.)
    map->moveCamera(
        maps::CameraUpdate::make(shape->basePosition(), map->zoomLevel() + 1, 0, 0, *map));
    // The camera now looks at the circle's own position, so the wave sits in the middle of the
    // window.
    centre = {200, 150};
    EXPECT_TRUE(world.runUntil([&] {
        return world.colorAt({100, 250}) == kGroundColor && IsNear(at(8), half) &&
               at(12) == kGroundColor;
    }));
    EXPECT_TRUE(IsNear(at(-8), half));

    wave->stop();
    EXPECT_TRUE(world.runUntil([&] { return calls > 0; }));
    EXPECT_FALSE(wave->isStart());
    host.settle();
    // Read after settling, so that the last redraw after the stop is not counted as a new frame.
    const std::uint64_t before = presented();
    world.runFor(1s);
    EXPECT_EQ(presented(), before) << "no frames once every animation has stopped";
    // Checked after the further second, so a late second callback would be caught too.
    EXPECT_EQ(calls, 1);
}

TEST_F(Waves, AlsoRunOnAHighlightOfTheDimScreen) {
    const auto dim = map->dimScreen();
    const auto highlight = dim->addHighlightPolygonShape(circle(), counted());
    dim->setIsEnabled(true);
    waitUntilBuilt(1);
    const auto wave = dim->addShapeAnimator("wave", effect);
    ASSERT_NE(wave, nullptr);
    wave->addPolygonShape(highlight);
    wave->start();
    world.frame();
    world.frame(5000ms);
    // Black at 96/255 leaves about 62% of each ground channel: 200 would become 125.
    const std::uint32_t dimmed = Blend(0x000000FF, kGroundColor, 96 / 255.0);
    // Inside the wave the ground shows undimmed, and the red of the style does not appear; the
    // dimming starts beyond the edge at 10 points.
    EXPECT_EQ(at(0), kGroundColor) << std::hex << at(0);
    EXPECT_EQ(at(-8), kGroundColor);
    EXPECT_TRUE(IsNear(at(12), dimmed)) << std::hex << at(12);
    picture("wave-dim-screen.png");
    // The two owners keep their animators apart, so the name is unknown to the shape manager.
    EXPECT_FALSE(map->getShapeManager()->getShapeAnimator("wave"));
}

TEST_F(Waves, AWaveRemovedMidwayByItsOwnerStopsAndCallsBackOnce) {
    const auto shape = layer->addPolygonShape(circle(), counted());
    const auto dim = map->dimScreen();
    const auto highlight = dim->addHighlightPolygonShape(circle(), counted());
    waitUntilBuilt(2);
    const auto shapes = map->getShapeManager();
    const struct {
        const char* name;
        bool dimmed;
        std::function<void()> remove;
    } cases[] = {
        {"removed from the layers", false, [&] { shapes->removeShapeAnimator("wave"); }},
        {"cleared from the layers", false, [&] { shapes->clearAllShapeAnimators(); }},
        {"removed from the dim screen", true, [&] { dim->removeShapeAnimator("wave"); }},
        {"cleared from the dim screen", true, [&] { dim->clearAllShapeAnimators(); }},
    };
    // The cases share one animator name and the two shapes, so each starts from what the removal
    // before it left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto wave = c.dimmed ? dim->addShapeAnimator("wave", effect)
                                   : shapes->addShapeAnimator("wave", effect);
        ASSERT_NE(wave, nullptr);
        c.dimmed ? wave->addPolygonShape(highlight) : wave->addPolygonShape(shape);
        int calls = 0;
        wave->setStopCallback(
            [&](const std::shared_ptr<maps::Animator>& stopped) { calls += stopped == wave; });
        wave->start();
        world.frame();
        world.frame(1000ms);
        ASSERT_TRUE(wave->isStart());
        c.remove();
        // The wave has played two seconds of its ten by the end of this, so the one callback comes
        // from the removal and not from a natural end.
        world.runFor(1000ms);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(Waves, MayLoseTheirLayerAndTheirMapMidway) {
    const auto shape = layer->addPolygonShape(circle(), counted());
    waitUntilBuilt(1);
    const auto wave = map->getShapeManager()->addShapeAnimator("wave", effect);
    wave->addPolygonShape(shape);
    // `wave` adds 1 and `other` adds 10, so the sum tells who called: 10 means `other` once and
    // `wave` not at all.
    int calls = 0;
    wave->setStopCallback([&](const std::shared_ptr<maps::Animator>&) { ++calls; });
    // Changed after `wave` was made, which keeps its ten seconds; `other` gets 300 ms.
    effect.setInterpolation({.duration = 300});
    const auto other = map->getShapeManager()->addShapeAnimator("other", effect);
    other->addPolygonShape(shape);
    other->setStopCallback([&](const std::shared_ptr<maps::Animator>&) { calls += 10; });
    wave->start();
    other->start();
    world.frame();
    world.frame(100ms);
    map->getShapeManager()->removeShapeLayer("mine");
    // 500 ms have passed by the end of this, beyond the end of `other` and far from that of
    // `wave`.
    world.runFor(400ms);
    EXPECT_EQ(calls, 10) << "a wave whose shapes have gone plays on to its end";
    EXPECT_EQ(at(0), kGroundColor);

    host.controller.removeView("map");
    // The fixture's own handle has to go as well, or it would keep the map object alive after its
    // view was removed.
    map.reset();
    world.runFor(200ms);
    EXPECT_EQ(calls, 10) << "once its map has gone, an animator calls nothing back";
    wave->start();
    wave->stop();
    EXPECT_FALSE(wave->isStart());
}

}  // namespace
}  // namespace orvex::test
