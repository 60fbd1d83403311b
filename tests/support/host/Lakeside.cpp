/*
 * Creates a world of a lake, a park and a cafe whose colours reveal where a map is looking, plus
 * gestures and helpers for moving maps and checking them. Gestures are sent to the window as
 * touches, each followed by a frame, and time passes only through the application's clock. The
 * free functions add a map to a host, build camera updates and compare places by their longitude
 * and latitude.
 */
#include "support/host/Lakeside.h"

#include <iomanip>
#include <vector>

#include "support/platform/Pixels.h"

namespace orvex::test {

using platform::TouchPhase;

namespace {

constexpr std::chrono::milliseconds kLongerThanAnyTap{1000};
constexpr int kDragSteps = 10;

// `east` and `north` are offsets in degrees, added before the conversion to world coordinates.
service::Point toWorld(const maps::MapPoint& place, double east = 0, double north = 0) {
    return service::toWorld({place.wgsCoord().longitude + east, place.wgsCoord().latitude + north});
}

service::Feature square(service::Kind kind, const maps::MapPoint& centre) {
    // Half a side, so the lake at 127.0 spans 126.98 to 127.02 and the park at 127.1 spans 127.08
    // to 127.12. The cafe at 127.05 is therefore on bare ground.
    constexpr double kHalf = 0.02;
    service::Feature feature;
    feature.kind = kind;
    // The ring starts at the south-west corner and repeats it as a fifth point to close itself.
    feature.paths = {{toWorld(centre, -kHalf, -kHalf), toWorld(centre, kHalf, -kHalf),
                      toWorld(centre, kHalf, kHalf), toWorld(centre, -kHalf, kHalf),
                      toWorld(centre, -kHalf, -kHalf)}};
    return feature;
}

std::vector<service::Feature> makeFeatures() {
    service::Feature cafe;
    cafe.kind = service::Kind::Poi;
    cafe.paths = {{toWorld(kCafe)}};
    cafe.name = "카페";
    cafe.englishName = "The Lakeside Cafe";
    return {square(service::Kind::Water, kLake), square(service::Kind::Park, kPark), cafe};
}

}  // namespace

Lakeside::Lakeside(maps::Size size, double scale)
    : TestApplication(size.width * scale, size.height * scale, scale, makeFeatures()) {}

void Lakeside::longPress(const maps::Point& point) {
    _touch(TouchPhase::Began, point);
    runFor(kLongerThanAnyTap);
    _touch(TouchPhase::Ended, point);
}

void Lakeside::drag(const maps::Point& from, const maps::Point& to) {
    _touch(TouchPhase::Began, from);
    for (int step = 1; step <= kDragSteps; ++step) {
        // Each position is computed from the start, so no rounding builds up: a drag from x = 0 to
        // x = 100 visits 10, 20 and so on, and ends on `to`.
        _touch(TouchPhase::Moved, from + (to - from) * (double(step) / kDragSteps));
    }
    // The finger rests before it lifts, so the release carries no speed. The second wait lets
    // anything the release started play out.
    runFor(kLongerThanAnyTap);
    _touch(TouchPhase::Ended, to);
    runFor(kLongerThanAnyTap);
}

std::uint32_t Lakeside::colorAt(const maps::Point& point) const {
    const maps::Point pixel = point * platform::Screen::Main().scale;
    const auto picture = window.snapshot();
    // A missing snapshot gives 0, which differs from the three map colours, as those are opaque.
    return picture ? pixelAt(*picture, pixel.x, pixel.y) : 0;
}

void Lakeside::_touch(TouchPhase phase, const maps::Point& point) {
    // The constant id ties the phases together as one finger.
    window.sendTouches(phase, {{.id = 1, .location = point}});
    frame();
}

maps::MapviewInfo mapInfo(const std::string& name, const maps::MapPoint& place,
                          std::int64_t level) {
    return {name, "orvexmap", "map", place, level};
}

std::shared_ptr<maps::OrvexMap> addMap(TestHost& host, const maps::MapPoint& place,
                                       std::int64_t level, const std::string& name) {
    // A failed expectation does not stop the function, so the caller still gets the result of the
    // lookup and should check it for null.
    EXPECT_EQ(host.controller.addView(mapInfo(name, place, level), host.container->bounds().size()),
              maps::AddViewResult::Ready);
    return host.controller.getView<maps::OrvexMap>(name);
}

maps::CameraUpdate goTo(const maps::MapPoint& place, const maps::OrvexMap& map) {
    return maps::CameraUpdate::make(place, 15, 0, 0, map);
}

maps::MapPoint centreOf(const maps::OrvexMap& map) {
    return map.getPosition({map.viewRect().width / 2, map.viewRect().height / 2});
}

testing::Matcher<maps::MapPoint> IsAt(const maps::MapPoint& place, double degrees) {
    using maps::GeoCoordinate;
    using testing::DoubleNear;
    using testing::Field;
    // The names bind by position, so they depend on longitude being the first field of the
    // coordinate.
    const auto [longitude, latitude] = place.wgsCoord();
    return testing::Property(
        &maps::MapPoint::wgsCoord,
        testing::AllOf(
            Field("longitude", &GeoCoordinate::longitude, DoubleNear(longitude, degrees)),
            Field("latitude", &GeoCoordinate::latitude, DoubleNear(latitude, degrees))));
}

}  // namespace orvex::test

namespace orvex::maps {

void PrintTo(const MapPoint& point, std::ostream* out) {
    // Twelve digits show what `IsAt` can tell apart: 127.0000001 would print as 127 at the default
    // six.
    const auto [longitude, latitude] = point.wgsCoord();
    *out << std::setprecision(12) << longitude << " E, " << latitude << " N";
}

}  // namespace orvex::maps
