#pragma once

// A small world in which a pixel's colour tells where a map is.

#include <gmock/gmock.h>
#include <orvex/maps.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "support/host/TestHost.h"

namespace orvex::test {

/// A lake and a park, squares of 0.04 degrees, and between them on bare ground a cafe.
inline const maps::MapPoint kLake{127.0, 37.5};
inline const maps::MapPoint kCafe{127.05, 37.5};
inline const maps::MapPoint kPark{127.1, 37.5};
inline constexpr std::uint32_t kLakeColor = 0xA8D1EBFF;
inline constexpr std::uint32_t kGroundColor = 0xF2EFE9FF;
inline constexpr std::uint32_t kParkColor = 0xCDE3BCFF;

/// An application whose service has those three places and nothing else.
class Lakeside : public TestApplication {
public:
    /// The size is in points.
    explicit Lakeside(maps::Size size = {400, 300}, double scale = 1);

    void longPress(const maps::Point& point);

    /// Ends at rest, so that the map does not coast.
    void drag(const maps::Point& from, const maps::Point& to);

    /// The window's pixel at a point, as 0xRRGGBBAA.
    std::uint32_t colorAt(const maps::Point& point) const;

private:
    void _touch(platform::TouchPhase phase, const maps::Point& point);
};

maps::MapviewInfo mapInfo(const std::string& name, const maps::MapPoint& place = kLake,
                          std::int64_t level = 15);

/// Adds a map that fills the host's container. Null if that fails.
std::shared_ptr<maps::OrvexMap> addMap(TestHost& host, const maps::MapPoint& place,
                                       std::int64_t level = 15, const std::string& name = "map");

/// Goes to a place at level 15, north up.
maps::CameraUpdate goTo(const maps::MapPoint& place, const maps::OrvexMap& map);

/// The place in the middle of a map.
maps::MapPoint centreOf(const maps::OrvexMap& map);

/// Within a centimetre or so, by default.
testing::Matcher<maps::MapPoint> IsAt(const maps::MapPoint& place, double degrees = 1e-7);

}  // namespace orvex::test

namespace orvex::maps {

void PrintTo(const MapPoint& point, std::ostream* out);

}  // namespace orvex::maps
