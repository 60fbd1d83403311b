/*
 * Checks the value types of the public API: coordinate conversions, points, rectangles, view infos
 * and the two registries for the converter and the logger. What is registered is shared state that
 * outlives a test, and even the default position of a MapviewInfo goes through the registered
 * converter. A test that registers a type of its own therefore has to put the stock one back
 * before it ends.
 */
#include <orvex/maps/Coordinates.h>

#include <gmock/gmock.h>
#include <orvex/maps/ViewInfo.h>

#include "public_api/values/OXCoordConverter.h"
#include "public_api/values/OXLogger.h"
#include "support/base/LogCapture.h"
#include "support/base/ShortCalls.h"

namespace orvex::maps {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::FieldsAre;

// Unpacks a type of two fields without naming them, so one matcher serves geographic and cartesian
// coordinates alike.
auto IsNear(const auto& pair, double tolerance) {
    const auto [first, second] = pair;
    return FieldsAre(DoubleNear(first, tolerance), DoubleNear(second, tolerance));
}

TEST(MapCoordConverter, AllTwelveConversionsAgreeWithProj) {
    using C = MapCoordConverter;
    constexpr GeoCoordinate wgs{128, 36};
    constexpr CartesianCoordinate wtm{290165.1155, 278507.1710};
    constexpr CartesianCoordinate wnubra{725412.78875, 696267.9275};
    constexpr CartesianCoordinate orvex{14248894.8215, 4300621.3720};
    // All four constants are the same place, so each system is reached from the other three. The
    // tolerances agree as well: 1e-8 degrees of latitude is about a millimetre.
    constexpr double metres = 0.001;
    constexpr double degrees = 1e-8;

    for (const auto got :
         {C::fromWTMToWGS84(wtm), C::fromWNubraToWGS84(wnubra), C::fromOrvexToWGS84(orvex)}) {
        EXPECT_THAT(got, IsNear(wgs, degrees));
    }
    for (const auto got :
         {C::fromWGS84ToWTM(wgs), C::fromWNubraToWTM(wnubra), C::fromOrvexToWTM(orvex)}) {
        EXPECT_THAT(got, IsNear(wtm, metres));
    }
    for (const auto got :
         {C::fromWGS84ToWNubra(wgs), C::fromWTMToWNubra(wtm), C::fromOrvexToWNubra(orvex)}) {
        EXPECT_THAT(got, IsNear(wnubra, metres));
    }
    for (const auto got :
         {C::fromWGS84ToOrvex(wgs), C::fromWTMToOrvex(wtm), C::fromWNubraToOrvex(wnubra)}) {
        EXPECT_THAT(got, IsNear(orvex, metres));
    }
    // WNubra is WTM times 2.5, so 4 and 10 become exactly 10 and 25 and need no tolerance.
    EXPECT_THAT(C::fromWTMToWNubra({4, 10}), FieldsAre(10, 25));
}

TEST(MapPoint, WithoutACoordinateReadsAsZeroButIsNotIt) {
    MapPoint point(1, 2);
    point.setValueFrom(MapPoint());
    EXPECT_THAT(point.wgsCoord(), FieldsAre(0, 0));
    EXPECT_EQ(point, MapPoint());
    // Setting zero explicitly gives the point a coordinate, which makes it differ from an empty
    // one that merely reads as zero.
    point.setWgsCoord({0, 0});
    EXPECT_NE(point, MapPoint());
}

TEST(AreaRect, BoundsJoinsAndHalves) {
    const AreaRect bounds({MapPoint(127, 38), MapPoint(126, 37.5), MapPoint(128, 36)});
    EXPECT_THAT(bounds.southWest().wgsCoord(), IsNear(GeoCoordinate{126, 36}, 1e-9));
    EXPECT_THAT(bounds.northEast().wgsCoord(), IsNear(GeoCoordinate{128, 38}, 1e-9));

    // With no points the corners stay crossed, south-west near the north pole and north-east near
    // the south pole, so the result is no real area.
    const AreaRect ofNothing(std::vector<MapPoint>{});
    EXPECT_GT(ofNothing.southWest().wgsCoord().latitude, 89);
    EXPECT_LT(ofNothing.northEast().wgsCoord().latitude, -89);

    // The smaller value wins for south-west, 0 and -4, the larger for north-east, 5 and 30; the
    // middle is then 2.5 and 13.
    const AreaRect both = AreaRect::unionOf({{0, 10}, {5, 20}}, {{2, -4}, {3, 30}});
    EXPECT_EQ(both, AreaRect({0, -4}, {5, 30}));
    EXPECT_EQ(both.center(), MapPoint(2.5, 13));
}

TEST(ViewInfo, FillsInWhatIsLeftOut) {
    const MapviewInfo map("view", "app", "map", std::nullopt, 15);
    EXPECT_THAT(map.defaultPosition().wgsCoord(), IsNear(GeoCoordinate{126.9783, 37.5667}, 1e-4));
    EXPECT_EQ(map.viewName(), "view");
    EXPECT_EQ(map.appName(), "app");

    const WayscapeInfo panorama("view", "street", false);
    EXPECT_EQ(panorama.appName(), "wayscape");
    EXPECT_EQ(panorama.viewInfoType(), ViewInfoType::Wayscape);
    EXPECT_FALSE(panorama.enabledInitially());
}

TEST(Registries, StartOutFilledAndCanBeReplaced) {
    struct Flat : bridge::OXCoordConverter {
        GeoCoordinate fromWTMToWGS84(CartesianCoordinate) const override { return {1, 2}; }
    };
    CoordConverter::registerType<Flat>();
    // Getting Flat's fixed answer shows that the default position is converted from WTM when the
    // info is made, by whichever converter is registered then.
    EXPECT_EQ(MapviewInfo("", "", "", std::nullopt, 0).defaultPosition(), MapPoint(1, 2));
    CoordConverter::registerType<bridge::OXCoordConverter>();

    struct Silent : bridge::OXLogger {
        void logWarn(std::string_view) const override {}
    };
    const test::LogCapture log;
    // The percent signs must come out as they are: the message is text, not a format string.
    Logger::registered().logWarn("100%s %n");
    Logger::registerType<Silent>();
    Logger::registered().logWarn("unheard");
    Logger::registerType<bridge::OXLogger>();
    EXPECT_THAT(log.lines(), ElementsAre("[W][API] 100%s %n"));
}

TEST(Registries, AskAndReplaceWithoutAllocating) {
    struct Flat : bridge::OXCoordConverter {
        GeoCoordinate fromWTMToWGS84(CartesianCoordinate) const override { return {1, 2}; }
    };
    struct Silent : bridge::OXLogger {
        void logWarn(std::string_view) const override {}
    };
    GeoCoordinate converted;
    const test::ShortCall calls[] = {
        {"CoordConverter", false,
         [&] {
             CoordConverter::registerType<Flat>();
             converted = CoordConverter::registered().fromWTMToWGS84({});
             // Putting the stock converter back inside the call lets the sweep repeat it from the
             // same state.
             CoordConverter::registerType<bridge::OXCoordConverter>();
         },
         [] { return std::string(); }, false},
        {"Logger", false,
         [] {
             Logger::registerType<Silent>();
             Logger::registered().logWarn("unheard");
             Logger::registerType<bridge::OXLogger>();
         },
         [] { return std::string(); }, false},
    };
    for (const test::ShortCall& call : calls) {
        test::SweepShortCalls(call);
    }
    EXPECT_EQ(converted.longitude, 1);
    EXPECT_EQ(converted.latitude, 2);
}

}  // namespace
}  // namespace orvex::maps
