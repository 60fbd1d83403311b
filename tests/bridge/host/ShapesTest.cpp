#include <cstdlib>

#include "support/host/Lakeside.h"
#include "support/platform/Pixels.h"

namespace orvex::test {
namespace {

using maps::Color;
using maps::MapPoint;
using maps::MapPolygon;
using maps::MapPolygonShapeOptions;
using maps::Point;

constexpr std::uint32_t kRed = 0xFF0000FF;

/// A square of `half` degrees either way around a place.
std::vector<MapPoint> Square(const MapPoint& centre, double half) {
    const auto [lon, lat] = centre.wgsCoord();
    return {{lon - half, lat - half},
            {lon + half, lat - half},
            {lon + half, lat + half},
            {lon - half, lat + half}};
}

/// A map of bare ground around the cafe, with a style set of red at every level.
class HostedShapes : public testing::Test {
protected:
    HostedShapes() {
        host.start();
        map = addMap(host, kCafe);
        host.settle();
        map->getShapeManager()->addPolygonStyleSet(
            {.styleSetID = "red", .styles = {{.styles = {{.color = Color::Hex(0xFF0000)}}}}});
    }

    /// Degrees of longitude across one point of the screen, at the middle.
    double degreesPerPoint() const {
        return (map->getPosition({300, 150}).wgsCoord().longitude -
                map->getPosition({200, 150}).wgsCoord().longitude) /
               100;
    }

    Lakeside world;
    TestHost host{world};
    std::shared_ptr<maps::OrvexMap> map;
};

TEST_F(HostedShapes, APolygonIsDrawnOnlyOnceShownAndItsHoleShowsTheMap) {
    const auto layer = map->getShapeManager()->addShapeLayer("mine", 10000);
    // A ring from 40 to 100 points out from the middle, where the cafe is.
    const double point = degreesPerPoint();
    const MapPolygonShapeOptions options{
        .shapeID = "square",
        .styleID = "red",
        .zOrder = 0,
        .polygons = {MapPolygon(Square(kCafe, 100 * point), {{Square(kCafe, 40 * point)}}, 0)}};
    int built = 0;
    const auto square =
        layer->addMapPolygonShape(options, [&](const auto& shape) { built += shape != nullptr; });
    ASSERT_TRUE(square);
    host.settle();
    EXPECT_EQ(built, 1);
    const Point onTheRing{270, 150};
    EXPECT_EQ(world.colorAt(onTheRing), kGroundColor);

    square->show();
    host.settle();
    EXPECT_EQ(world.colorAt(onTheRing), kRed);
    EXPECT_EQ(world.colorAt({200, 120}), kGroundColor);
    EXPECT_EQ(world.colorAt({330, 150}), kGroundColor);
    if (std::getenv("ORVEX_PICTURES")) {
        (void)world.window.snapshot()->writePng("shapes.png");
    }

    square->hide();
    host.settle();
    EXPECT_EQ(world.colorAt(onTheRing), kGroundColor);
}

}  // namespace
}  // namespace orvex::test
