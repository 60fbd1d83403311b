#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/api/route/IRoute.h"
#include "app/api/route/IRouteLayer.h"
#include "app/api/route/MapRouteManager.h"
#include "support/config/TownView.h"
#include "support/graphics/Picture.h"

namespace orvex::test {
namespace {

using app::api::MapRouteManager;
using app::api::route::RouteData;
using app::api::route::RoutePointsData;
using app::api::route::style::RouteMultiStyleDatas;
using app::api::route::style::RouteStyleData;

constexpr std::uint32_t kRed = 0xE02020FFu;
constexpr std::uint32_t kBlue = 0x2040E0FFu;

struct RouteDrawing : ::testing::Test {
    RouteDrawing() {
        town.open();
        town.lookAt(16);
        town.settle();
        routes = town.manager<MapRouteManager>();
    }

    /// Metres east and north of the town's centre.
    static math::Vector2d at(double east, double north) {
        return townCentre() + math::Vector2d(east, north);
    }

    TownView town;
    std::shared_ptr<MapRouteManager> routes;
};

TEST_F(RouteDrawing, ARouteOfTwoSegmentsDrawsEachInItsOwnStyle) {
    ASSERT_TRUE(routes);
    RouteMultiStyleDatas style{.id = "s"};
    style.styles = {
        {RouteStyleData{.level = 0, .unit = {.width = 8, .color = image::Color(kRed)}}},
        {RouteStyleData{.level = 0, .unit = {.width = 8, .color = image::Color(kBlue)}}}};
    const auto added = routes->addRouteStyle(style);
    const auto layer = routes->addLayer({"L", 0});
    bool built = false;
    const auto route =
        layer->addRoute(RouteData{.id = "r",
                                  .segments = {RoutePointsData{{at(-200, 0), at(0, 0)}, 0},
                                               RoutePointsData{{at(0, 0), at(200, 0)}, 1}},
                                  .style = added},
                        [&] { built = true; });
    route->show();
    town.engine.finishProcessing();
    const Picture picture = town.settle();
    picture.writePng("/tmp/q/route.png");
    EXPECT_TRUE(built);
    const math::Vector2d west = town.project({-100, 0});
    const math::Vector2d east = town.project({100, 0});
    EXPECT_THAT(picture.at(static_cast<int>(west.x), static_cast<int>(west.y)), IsColor(kRed, 8));
    EXPECT_THAT(picture.at(static_cast<int>(east.x), static_cast<int>(east.y)), IsColor(kBlue, 8));
}

}  // namespace
}  // namespace orvex::test
