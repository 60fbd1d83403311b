// orvex-flight [--data FILE] [--at LON,LAT] [--content] [--pictures FRAMES --to DIR]
//              [--device metal|gles]
//
// Flies a tilted map round a circle through the public API, with no display, and prints what that
// costs, then flies the same circle along a route of 100,000 points. With GALLIUM_NOOP=1 Mesa draws
// nothing, which leaves the engine's own share.
//
// --content adds the host's own things before the flight: 1,000 POIs and a route of 10,000 points
// along the circle. --pictures 0,150,300,450 --to DIR writes, in place of the figures, the picture
// at each of those frames of the lap, as DIR/frame-N.png. Each is taken once the map has settled at
// that frame's place, so that it does not depend on how fast the frames before it were drawn.

#include <orvex/maps.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <numeric>
#include <optional>
#include <set>

#include "platform/GLLayer.h"
#include "service/MapService.h"
#include "service/data/Atlas.h"
#include "service/data/GeoJson.h"
#include "service/data/SampleTown.h"

namespace {

using namespace orvex::maps;
using namespace std::chrono_literals;
using orvex::platform::RunLoop;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
namespace fs = std::filesystem;

constexpr unsigned kWidth = 1280;
constexpr unsigned kHeight = 720;
constexpr double kTilt = std::numbers::pi / 4;
constexpr double kMetresPerPixel = 2.4;
constexpr double kRadius = 600;
constexpr int kFrames = 600;
constexpr int kLaps = 10;
constexpr int kFramesOfLaterLaps = 100;
constexpr int kRoutePoints = 100000;
constexpr int kRouteSegments = 10;
constexpr int kContentPois = 1000;
constexpr int kContentRoutePoints = 10000;

/// Along the view's longer side, the camera sees two thirds of its distance.
const double kCameraHeight = kMetresPerPixel * kWidth * 1.5 * std::cos(kTilt);

struct Plan {
    std::string data;
    /// Without it, the flight circles the middle of the data, where the viewer opens.
    std::optional<GeoCoordinate> at;
    bool content = false;
    /// Frames of the lap whose pictures are written, the still map before it being frame 0.
    std::set<int> pictures;
    std::string picturesTo;
    std::string device = "gles";  ///< What the map draws with: "gles" or "metal".
};

std::set<int> framesIn(std::string_view list) {
    std::set<int> frames;
    while (!list.empty()) {
        const std::size_t comma = std::min(list.find(','), list.size());
        // The whole item must be the number: "150abc", "1.5" or "0 150" are not frames.
        const std::string_view item = list.substr(0, comma);
        int frame = -1;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), frame);
        if (error != std::errc() || end != item.data() + item.size() || frame < 0 ||
            frame > kFrames) {
            return {};
        }
        frames.insert(frame);
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
    return frames;
}

Plan parse(int count, char** words) {
    Plan plan;
    for (int i = 1; i < count; ++i) {
        const std::string_view name = words[i];
        const char* value = i + 1 < count ? words[i + 1] : "";
        if (name == "--content") {
            plan.content = true;
            continue;
        }
        if (name == "--data" && *value) {
            plan.data = value;
        } else if (GeoCoordinate at; name == "--at" && std::sscanf(value, "%lf,%lf", &at.longitude,
                                                                   &at.latitude) == 2) {
            plan.at = at;
        } else if (name == "--device" &&
                   (std::string_view(value) == "metal" || std::string_view(value) == "gles")) {
            plan.device = value;
        } else if (name == "--pictures" && !(plan.pictures = framesIn(value)).empty()) {
        } else if (name == "--to" && *value) {
            plan.picturesTo = value;
        } else {
            throw std::runtime_error(
                "the options are [--data FILE] [--at LON,LAT] [--content] "
                "[--pictures FRAME,... --to DIR] [--device metal|gles]");
        }
        ++i;
    }
    if (plan.pictures.empty() != plan.picturesTo.empty()) {
        throw std::runtime_error("--pictures and --to go together");
    }
    return plan;
}

/// The middle of the data, found by a process of its own, so that the features that it reads
/// count against neither the time nor the memory of the flight.
GeoCoordinate centreOf(const std::string& data) {
    if (data.empty()) {
        return {orvex::service::kTownCentre.longitude, orvex::service::kTownCentre.latitude};
    }
    constexpr char kPlace = 'P';
    constexpr char kReason = 'R';
    int ends[2];
    if (pipe(ends) != 0) {
        throw std::runtime_error("can't make a pipe");
    }
    const pid_t child = fork();
    if (child == 0) {
        // Either the place or, when the data can't be read, the reason.
        close(ends[0]);
        std::string answer;
        try {
            const orvex::service::LonLat centre = orvex::service::toLonLat(
                orvex::service::Atlas(orvex::service::loadFeatures(data)).centre());
            const GeoCoordinate at{centre.longitude, centre.latitude};
            answer.assign(1, kPlace).append(reinterpret_cast<const char*>(&at), sizeof at);
        } catch (const std::exception& error) {
            answer.assign(1, kReason).append(error.what());
        }
        _exit(write(ends[1], answer.data(), answer.size()) == ssize_t(answer.size()) ? 0 : 1);
    }
    close(ends[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, std::size_t(count));
    }
    close(ends[0]);
    waitpid(child, nullptr, 0);
    if (answer.size() != 1 + sizeof(GeoCoordinate) || answer[0] != kPlace) {
        throw std::runtime_error(answer.starts_with(kReason) ? answer.substr(1)
                                                             : "can't read " + data);
    }
    GeoCoordinate at;
    std::memcpy(&at, answer.data() + 1, sizeof at);
    return at;
}

/// Starts the service, which ends with this process, and returns its address.
std::string startService(const std::string& data, const fs::path& certificate) {
    const std::string program =
        fs::read_symlink("/proc/self/exe").replace_filename("orvex-map-service");
    int ends[2];
    if (pipe(ends) != 0) {
        throw std::runtime_error("can't make a pipe");
    }
    if (fork() == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(ends[1], STDOUT_FILENO);
        execl(program.c_str(), program.c_str(), "--certificate", certificate.c_str(),
              data.empty() ? nullptr : "--data", data.c_str(), nullptr);
        _exit(1);
    }
    close(ends[1]);
    std::string address;
    for (char c; read(ends[0], &c, 1) == 1 && c != '\n';) {
        address += c;
    }
    if (address.empty()) {
        throw std::runtime_error("the map service did not start");
    }
    return address;
}

/// A line of the kernel's account of this process, such as "VmRSS:".
double megabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key)) {
            return std::stod(line.substr(key.size())) / 1024;
        }
    }
    return 0;
}

class Flight : public MapControllerDelegate {
public:
    explicit Flight(const GeoCoordinate& at) : _centre(MapCoordConverter::fromWGS84ToOrvex(at)) {
        _window.addFillingSubview(_container);
    }

    OXController& controller() { return _controller; }

    /// Returns the time from `initEngine` to the last frame of the settled map.
    Milliseconds load() {
        const Clock::time_point start = Clock::now();
        _controller.initEngine();
        _controller.startEngine();
        if (!_map) {
            throw std::runtime_error("the map could not be made");
        }
        _controller.startRendering();
        return settle() - start;
    }

    Clock::time_point settle() {
        const Clock::time_point start = Clock::now();
        const auto last = [&] {
            return std::max(start, _window.lastPresentTime().value_or(start));
        };
        RunLoop::Current().runUntil([&] { return Clock::now() - last() > 1s; });
        return last();
    }

    /// Writes the picture of the settled map.
    void writePicture(const std::string& path) {
        settle();
        const auto picture = _container->renderView()->layer()->snapshot();
        if (!picture || !picture->writePng(path)) {
            throw std::runtime_error("can't write " + path);
        }
    }

    /// Flies the lap of `kFrames` frames, stopping at each of `frames` to write its picture.
    void photograph(const std::set<int>& frames, const std::string& to) {
        const auto path = [&](int frame) {
            return (fs::path(to) / ("frame-" + std::to_string(frame) + ".png")).string();
        };
        fs::create_directories(to);
        int done = 0;
        for (const int frame : frames) {
            if (frame > done) {
                lap(kFrames, done + 1, frame);
                done = frame;
            }
            writePicture(path(frame));
        }
    }

    /// Returns the milliseconds of each frame of a lap of `frames`, from frame `from` to `to`.
    std::vector<double> lap(int frames, int from = 1, int to = 0) {
        const auto& layer =
            dynamic_cast<const orvex::platform::GLLayer&>(*_container->renderView()->layer());
        std::vector<double> times;
        for (int frame = from; frame <= (to ? to : frames); ++frame) {
            const Clock::time_point start = Clock::now();
            _moveTo(double(frame) / frames);
            RunLoop::Current().tick();
            layer.waitForPicture();
            times.push_back(Milliseconds(Clock::now() - start).count());
        }
        return times;
    }

    double metresPerPixel() const {
        const auto xAt = [this](double x) {
            return MapCoordConverter::fromWGS84ToOrvex(
                       _map->getPosition({x, kHeight / 2}).wgsCoord())
                .x;
        };
        return (xAt(kWidth / 2 + 10) - xAt(kWidth / 2 - 10)) / 20;
    }

    /// Adds a route of `points` points that follows the course and wavers about it, in
    /// alternating styles with an outline and a pattern, and returns the time until it is built.
    /// Each route has a style set and a layer of its own, of its name.
    Milliseconds addRoute(int points, const std::string& name) {
        const auto& routes = _map->getRouteManager();
        std::vector<std::uint8_t> arrow(8 * 12 * 4, 0xFF);
        RouteStyleSet set(name, {RouteStyle{{PerLevelRouteStyle{.width = 14,
                                                                .color = {0.1, 0.4, 0.9, 1},
                                                                .strokeWidth = 2,
                                                                .strokeColor = {0, 0, 0.3, 1},
                                                                .patternIndex = 0}}},
                                 RouteStyle{{PerLevelRouteStyle{.width = 14,
                                                                .color = {0.9, 0.3, 0.1, 1},
                                                                .strokeWidth = 2,
                                                                .strokeColor = {0.3, 0, 0, 1}}}}});
        set.addPattern({.pattern = orvex::platform::Image::FromPixels(8, 12, std::move(arrow)),
                        .distance = 24});
        routes->addRouteStyleSet(set);
        const auto layer = routes->addRouteLayer(name, 0);
        RouteOptions options{.styleID = name};
        const int perSegment = points / kRouteSegments;
        for (int segment = 0; segment < kRouteSegments; ++segment) {
            RouteSegment part{.styleIndex = static_cast<std::uint64_t>(segment % 2)};
            // Each segment starts where the one before ended.
            for (int i = segment * perSegment - (segment > 0); i < (segment + 1) * perSegment;
                 ++i) {
                const double turns = double(i) / points;
                const double waver = 15 * std::sin(i * 0.05);
                part.points.push_back(_pointAt(turns, kRadius + waver));
            }
            options.segments.push_back(std::move(part));
        }
        const Clock::time_point start = Clock::now();
        bool answered = false;
        std::shared_ptr<Route> route;
        layer->addRoute(options, [&](const std::shared_ptr<Route>& made) {
            route = made;
            answered = true;
        });
        RunLoop::Current().runUntil([&] { return answered; });
        if (!route) {
            throw std::runtime_error("the route could not be made");
        }
        return Clock::now() - start;
    }

    /// Adds `count` POIs with an icon and a name, on and about the course, ranked by turns, and
    /// shows them. Returns once they are built.
    void addPois(int count) {
        const auto& labels = _map->getLabelManager();
        std::vector<std::uint8_t> pin;
        for (int pixel = 0; pixel < 20 * 20; ++pixel) {
            pin.insert(pin.end(), {200, 60, 40, 255});
        }
        labels->addPoiStyle(
            {.styleID = "stop",
             .styles = {{.iconStyle = {.symbol = orvex::platform::Image::FromPixels(20, 20, pin)},
                         .textStyle = PoiTextStyle{.textLineStyles = {{}}}}}});
        const auto layer = labels->addLabelLayer(
            {.layerID = "stops", .competitionType = CompetitionType::All, .zOrder = 1});
        std::vector<PoiOptions> options;
        std::vector<MapPoint> places;
        for (int i = 0; i < count; ++i) {
            PoiOptions option{.styleID = "stop", .rank = i % 7};
            option.addText({"Stop " + std::to_string(i + 1)});
            options.push_back(std::move(option));
            // Three rings: on the course, and a street's width either side of it.
            places.push_back(_pointAt(double(i) / count, kRadius + 60 * (i % 3 - 1)));
        }
        bool built = false;
        const auto made = layer->addPois(options, places, [&](const auto&) { built = true; });
        if (!made || made->size() != options.size()) {
            throw std::runtime_error("the POIs could not be made");
        }
        RunLoop::Current().runUntil([&] { return built; });
        layer->showAllPois();
    }

    void reportRest() {
        const auto presented = _window.lastPresentTime();
        const std::clock_t cpu = std::clock();
        const Clock::time_point start = Clock::now();
        RunLoop::Current().runUntil([&] { return Clock::now() - start > 3s; });
        const double busy = 1000.0 * double(std::clock() - cpu) / CLOCKS_PER_SEC;
        std::printf("still map: %s, %.2f %% of one core\n",
                    _window.lastPresentTime() == presented ? "no frames drawn" : "STILL DRAWING",
                    100 * busy / Milliseconds(Clock::now() - start).count());
    }

private:
    void addViews() override {
        if (_controller.addView(MapviewInfo("flight", "orvexmap", "map", _pointAt(0), 16)) ==
            AddViewResult::Ready) {
            _map = _controller.getView<OrvexMap>("flight");
            _moveTo(0);
        }
    }

    MapPoint _pointAt(double turns, double radius = kRadius) const {
        const double angle = 2 * std::numbers::pi * turns;
        return MapPoint(MapCoordConverter::fromOrvexToWGS84(
            {_centre.x + radius * std::cos(angle), _centre.y + radius * std::sin(angle)}));
    }

    void _moveTo(double turns) {
        _map->moveCamera(
            CameraUpdate::make(CameraPosition(_pointAt(turns), kCameraHeight, 0, kTilt)));
    }

    const CartesianCoordinate _centre;
    orvex::platform::Window _window{
        {.width = kWidth, .height = kHeight, .scale = 1, .offscreen = true}};
    const std::shared_ptr<OXViewContainer> _container = std::make_shared<OXViewContainer>();
    OXController _controller{_container};
    std::shared_ptr<OrvexMap> _map;
};

std::shared_ptr<Flight> prepare(const Plan& plan, const ServiceSettings& settings,
                                const fs::path& cache) {
    orvex::platform::Application::Shared().setCacheDirectory(cache);
    auto flight = std::make_shared<Flight>(*plan.at);
    flight->controller().setDelegate(flight);
    flight->controller().setServiceSettings(settings);
    return flight;
}

/// Loads the map, with the host's content if the plan asks for it, and returns the time from
/// `initEngine` to the complete map, without the content.
Milliseconds load(const Plan& plan, Flight& flight) {
    const Milliseconds loading = flight.load();
    if (plan.content) {
        flight.addPois(kContentPois);
        flight.addRoute(kContentRoutePoints, "course");
        flight.settle();
    }
    return loading;
}

/// Has the service cut every tile of the course, from a process whose memory and cache don't count.
void rehearse(const Plan& plan, const ServiceSettings& settings, const fs::path& cache) {
    const pid_t child = fork();
    if (child == 0) {
        const auto flight = prepare(plan, settings, cache);
        load(plan, *flight);
        flight->lap(kFramesOfLaterLaps);
        flight->settle();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the rehearsal failed");
    }
}

void measure(const Plan& plan, const ServiceSettings& settings, const fs::path& cache) {
    const auto flight = prepare(plan, settings, cache);
    const Milliseconds loading = load(plan, *flight);
    if (!plan.pictures.empty()) {
        flight->photograph(plan.pictures, plan.picturesTo);
        return;
    }
    std::vector<double> times = flight->lap(kFrames);
    std::ranges::sort(times);
    std::printf("ms per frame: %.3f\n", std::accumulate(times.begin(), times.end(), 0.0) / kFrames);
    std::printf("99th-percentile frame: %.3f ms\n", times[kFrames * 99 / 100]);
    std::printf("initEngine to a complete map: %.0f ms\n", loading.count());
    std::printf("metres per pixel at the centre: %.2f\n", flight->metresPerPixel());

    std::printf("resident MB after each lap: %.0f", megabytes("VmRSS:"));
    for (int lap = 1; lap < kLaps; ++lap) {
        flight->lap(kFramesOfLaterLaps);
        std::printf(" %.0f", megabytes("VmRSS:"));
    }
    std::printf("\npeak resident memory: %.0f MB\n", megabytes("VmHWM:"));
    flight->settle();
    flight->reportRest();

    const Milliseconds building = flight->addRoute(kRoutePoints, "flight");
    std::printf("building a route of %d points: %.0f ms\n", kRoutePoints, building.count());
    flight->lap(kFramesOfLaterLaps);
    std::vector<double> routed = flight->lap(kFrames);
    std::ranges::sort(routed);
    std::printf("ms per frame along the route: %.3f\n",
                std::accumulate(routed.begin(), routed.end(), 0.0) / kFrames);
    std::printf("99th-percentile frame along the route: %.3f ms\n", routed[kFrames * 99 / 100]);
    flight->settle();
    flight->reportRest();
}

}  // namespace

int main(int count, char** words) try {
    Plan plan = parse(count, words);
    if (!plan.at) {
        plan.at = centreOf(plan.data);
    }
    if (!plan.picturesTo.empty()) {
        // Found now rather than after the loading: a folder that can't be made ends the flight.
        fs::create_directories(plan.picturesTo);
    }
    std::string scratch = fs::temp_directory_path() / "orvex-flight-XXXXXX";
    if (!mkdtemp(scratch.data())) {
        throw std::runtime_error("can't make " + scratch);
    }
    // The caches go with the flight, also when it fails.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removal(
        &scratch, [](const std::string* folder) {
            std::error_code ignored;
            fs::remove_all(*folder, ignored);
        });
    setenv("no_proxy", "127.0.0.1", true);
    orvex::platform::Application::Shared().setLogHandler([](bool, std::string_view) {});

    const std::string trustFile = scratch + "/trust.pem";
    const ServiceSettings settings{
        .viewPrefix = orvex::service::MapService::ViewPrefix(startService(plan.data, trustFile)),
        .trustFile = trustFile};
    OXViewContainer::setUseMetal(plan.device == "metal");
    OXViewContainer::setUseGL(plan.device != "metal");
    std::printf("device: %s\n", plan.device.c_str());
    std::fflush(stdout);  // before the rehearsal is forked
    rehearse(plan, settings, scratch + "/rehearsal");
    measure(plan, settings, scratch + "/cache");
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "orvex-flight: %s\n", error.what());
    return 1;
}
