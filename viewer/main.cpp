// The sample host: one map, or one street-level panorama, that fills a window.

#include <orvex/maps.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <numbers>
#include <string>
#include <string_view>
#include <thread>

#include "Options.h"
#include "service/MapService.h"
#include "service/data/GeoJson.h"

namespace {

using namespace orvex::maps;
using namespace std::chrono_literals;
using orvex::platform::Application;
using orvex::platform::RunLoop;
using orvex::platform::Window;
using orvex::service::MapService;
using viewer::Options;

/// The framework's last warning or error line, which says why the engine or a view could not be
/// made. Lines come from any thread.
class LastProblem {
public:
    // Its room is taken beforehand, as the line that matters most often says that memory ran out.
    LastProblem() { _line.reserve(kLongestLine); }

    void take(std::string_view line) {
        const std::lock_guard guard(_mutex);
        _line.assign(line.substr(0, kLongestLine));
        _memoryRanShort |= line.find("bad_alloc") != std::string_view::npos ||
                           line.find("memory is too short") != std::string_view::npos;
    }
    /// Whether a line has said that memory ran short since `forgetMemory`: a line that follows
    /// it may say only what could not be made.
    bool memoryRanShort() const {
        const std::lock_guard guard(_mutex);
        return _memoryRanShort;
    }
    void forgetMemory() {
        const std::lock_guard guard(_mutex);
        _memoryRanShort = false;
    }
    std::string line() const {
        const std::lock_guard guard(_mutex);
        return _line;
    }
    bool says(std::string_view words) const {
        const std::lock_guard guard(_mutex);
        return _line.find(words) != std::string::npos;
    }
    /// Writes the line, if there is one, after `before`, with no memory of its own.
    void write(std::FILE* file, const char* before) const {
        const std::lock_guard guard(_mutex);
        if (!_line.empty()) {
            std::fprintf(file, "%s%s\n", before, _line.c_str());
        }
    }

private:
    static constexpr std::size_t kLongestLine = 4096;

    mutable std::mutex _mutex;
    std::string _line;
    bool _memoryRanShort = false;
};

LastProblem& lastProblem() {
    static LastProblem problem;
    return problem;
}

/// Whether a line of the framework's log has said that memory ran short since the viewer last tried
/// again.
bool memoryRanShort() {
    return lastProblem().memoryRanShort();
}

/// Runs `step`, and again a moment after each time that memory was too short for the viewer's own
/// part of it, for up to a minute.
template <class Step>
void onceMemoryIsBack(const Step& step) {
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    for (;;) {
        try {
            step();
            return;
        } catch (const std::bad_alloc&) {
            if (std::chrono::steady_clock::now() > giveUp) {
                throw;
            }
            std::this_thread::sleep_for(100ms);
        }
    }
}

/// Why the engine or its view could not be made, from the framework's last problem.
std::string causeOfFailure() {
    const std::string line = lastProblem().line();
    // A line is "[E][tag] message".
    const std::size_t message = line.find("] ", line.find(']') + 1);
    return message == std::string::npos ? line : line.substr(message + 2);
}

/// Owns the engine, and adds the map or the panorama when the engine asks for its views.
class Host : public MapControllerDelegate,
             public WayscapeEventDelegate,
             public std::enable_shared_from_this<Host> {
public:
    Host(Window& window, Options options) : _options(std::move(options)) {
        window.addFillingSubview(_container);
    }

    void start(const ServiceSettings& settings) {
        _controller.setDelegate(shared_from_this());
        _controller.setServiceSettings(settings);
        _controller.initEngine();
        const bool started = _controller.startEngine();
        const char* const what = _options.panorama ? "no panorama: " : "no map: ";
        if (!started) {
            throw std::runtime_error(std::string(what) +
                                     (memoryRanShort() ? "memory ran short as the engine started: "
                                                       : "the engine could not be started: ") +
                                     causeOfFailure());
        }
        // A view that memory was too short to make keeps its name until it is removed: the view
        // is removed and added again a moment later, for up to a minute, as memory comes back.
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        while (!_map && !_wayscape && memoryRanShort() &&
               std::chrono::steady_clock::now() < giveUp) {
            onceMemoryIsBack([&] {
                lastProblem().forgetMemory();
                bool waited = false;
                const RunLoop::Schedule wait = RunLoop::Current().after(1s, [&] { waited = true; });
                RunLoop::Current().runUntil([&] { return waited; });
                _controller.removeView("main");
                addViews();
            });
        }
        if (!_map && !_wayscape) {
            if (memoryRanShort()) {
                throw std::runtime_error(std::string(what) +
                                         "memory ran short as it was made: " + causeOfFailure());
            }
            throw std::runtime_error(std::string(what) + settings.viewPrefix +
                                     " can't be reached, and nothing is cached");
        }
        _controller.startRendering();
    }

private:
    void addViews() override {
        if (_options.panorama) {
            _addPanorama();
            return;
        }
        const MapviewInfo info("main", "orvexmap", "map", _options.at, _options.level);
        if (_controller.addView(info, {_container->bounds().width, _container->bounds().height}) !=
            AddViewResult::Ready) {
            return;
        }
        _map = _controller.getView<OrvexMap>("main");
        _map->addCameraStoppedEventHandler(shared_from_this(), &Host::_printCamera);
        _map->moveCamera(CameraUpdate::make(info.defaultPosition(), _options.level,
                                            _options.rotation, _options.tilt, *_map));
    }

    void _addPanorama() {
        const WayscapeInfo info("main", "orvex_wayscape");
        if (_controller.addView(info, {_container->bounds().width, _container->bounds().height}) !=
            AddViewResult::Ready) {
            return;
        }
        _wayscape = _controller.getView<Wayscape>("main");
        _wayscape->setEventDelegate(shared_from_this());
        _requestPanorama();
    }

    void _requestPanorama() {
        // The map's turn and tilt serve as the direction to look in.
        _wayscape->requestWayscape(_options.at.value_or(MapPoint()), std::nullopt,
                                   WayscapeLookAt(_options.rotation, _options.tilt));
    }

    void containerDidResized(const Size& size) override {
        const std::shared_ptr<ViewBase> view =
            _map ? std::static_pointer_cast<ViewBase>(_map) : _wayscape;
        if (view) {
            _controller.resizeSubView(view, {0, 0, size.width, size.height});
        }
    }

    void wayscapeResultDidReceivedWithWayscape(Wayscape&, const std::string& panoID,
                                               const MapPoint& position) override {
        std::printf("panorama %s at %.6f,%.6f\n", panoID.c_str(), position.wgsCoord().longitude,
                    position.wgsCoord().latitude);
        std::fflush(stdout);
    }
    void noWayscapeResult(Wayscape&) override { _complain("no panorama near there"); }
    /// A request that memory ran short for is made again a second later, for up to a minute.
    void wayscapeRequestDidFailed(Wayscape&) override {
        if (!memoryRanShort() || ++_panoramaRequests > kMostPanoramaRequests) {
            _complain("the panorama can't be had");
            return;
        }
        lastProblem().forgetMemory();
        _askAgain = RunLoop::Current().after(1s, [this] { _requestPanorama(); });
    }
    void invalidWayscapeRequest(Wayscape&) override { _complain("the request was refused"); }

    static void _complain(const char* what) { std::fprintf(stderr, "orvex-viewer: %s\n", what); }

    /// Prints the options that would open the map where it now is.
    void _printCamera(const CameraActionEventParam&) {
        constexpr double degrees = 180 / std::numbers::pi;
        const GeoCoordinate at =
            CameraUpdate::make(*_map).cameraPosition()->targetPoint().wgsCoord();
        std::printf("--at %.6f,%.6f --level %d --tilt %.0f --rotation %.0f\n", at.longitude,
                    at.latitude, int(_map->zoomLevel()), _map->tiltAngle() * degrees,
                    _map->rotationAngle() * degrees);
        std::fflush(stdout);
    }

    const Options _options;
    const std::shared_ptr<OXViewContainer> _container = std::make_shared<OXViewContainer>();
    OXController _controller{_container};
    std::shared_ptr<OrvexMap> _map;
    std::shared_ptr<Wayscape> _wayscape;
    static constexpr int kMostPanoramaRequests = 60;
    int _panoramaRequests = 0;
    RunLoop::Schedule _askAgain;
};

/// The map service in this process, and the file by which the framework trusts it.
class LocalService : public MapService {
public:
    LocalService(const std::string& data, const std::string& bundle)
        : MapService(orvex::service::loadFeatures(data),
                     {.fontDirectory = bundle + "/assets/svc/fonts"}) {
        close(mkstemp(trustFile.data()));
        server().writeCertificate(trustFile);
    }
    ~LocalService() { std::remove(trustFile.c_str()); }

    std::string trustFile = std::filesystem::temp_directory_path() / "orvex-trust-XXXXXX";
};

/// Keeps requests to this machine away from any proxy that the environment names.
void exemptLoopback() {
    const char* others =
        std::getenv("no_proxy") ? std::getenv("no_proxy") : std::getenv("NO_PROXY");
    setenv("no_proxy", (std::string("127.0.0.1,localhost,") + (others ? others : "")).c_str(),
           true);
}

/// Whether every pixel of a picture is of one colour.
bool isOneColour(const Image& picture) {
    const Image::Bytes pixels = picture.pixels();
    const std::size_t size = Image::kBytesPerPixel;
    for (std::size_t at = size; at + size <= pixels.size(); at += size) {
        if (!std::equal(pixels.begin(), pixels.begin() + size, pixels.begin() + at)) {
            return false;
        }
    }
    return true;
}

/// The processor time that every thread of this process has taken so far.
std::chrono::nanoseconds processorTime() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

/// A map draws only when it has changed, so it has settled once it has neither drawn nor worked
/// for a moment: a tile read from the disk cache, decoded and built takes the processor but draws
/// nothing until it is done, and on a busy machine that can take longer than the moment. Where
/// something works on without drawing, a quiet of presents far longer than the moment is enough.
/// A screenshot or its encoding that memory is too short for is made again a moment later, for up
/// to a minute.
void settleAndSave(const Window& window, const MapService* local, const std::string& path) {
    using Clock = std::chrono::steady_clock;
    const auto shortMoment = local ? 600ms : 2000ms;
    constexpr auto kLongerMoment = 5s;
    // Idle, the viewer takes well under a hundredth of one core; a thread that decodes or builds,
    // a tenth or more.
    constexpr double kIdleShare = 0.03;
    constexpr int kQuietEnoughMoments = 30;
    const auto settle = [&](Clock::duration moment) {
        Clock::time_point drawn = Clock::now();
        Clock::time_point idleFrom = drawn;
        std::chrono::nanoseconds workedBefore = processorTime();
        RunLoop::Current().runUntil([&] {
            const Clock::time_point now = Clock::now();
            const Clock::time_point presented =
                local && local->isBusy()
                    ? now
                    : std::max(drawn, window.lastPresentTime().value_or(drawn));
            const std::chrono::nanoseconds worked = processorTime();
            if (presented > drawn) {
                drawn = idleFrom = presented;
                workedBefore = worked;
            }
            if (now - drawn > kQuietEnoughMoments * moment) {
                return true;
            }
            if (now - idleFrom <= moment) {
                return false;
            }
            if (worked - workedBefore < kIdleShare * (now - idleFrom)) {
                return true;
            }
            idleFrom = now;
            workedBefore = worked;
            return false;
        });
    };
    settle(shortMoment);
    ImagePtr picture = window.snapshot();
    // Tiles that the disk cache holds ask nothing of the service, and at a large screen the first
    // of them can take longer than the moment to be drawn: a picture of the ground alone waits
    // for a longer quiet, which a view that shows nothing but ground (the sea) costs once.
    if (picture && isOneColour(*picture)) {
        settle(kLongerMoment);
        picture = window.snapshot();
    }
    // A picture has no encoding only where memory was too short for it.
    const auto isEncoded = [&] { return picture && !picture->pngData().empty(); };
    const Clock::time_point giveUp = Clock::now() + 60s;
    while (!isEncoded() && (picture || memoryRanShort()) && Clock::now() < giveUp) {
        settle(shortMoment);
        if (!picture) {
            picture = window.snapshot();
        }
    }
    if (!isEncoded()) {
        throw std::runtime_error(
            "can't write " + path +
            (picture || memoryRanShort() ? ": memory is too short for it" : ": nothing was drawn"));
    }
    if (!picture->writePng(path)) {
        throw std::runtime_error("can't write " + path);
    }
}

/// The same, from the start again where memory was too short for the viewer's own steps.
void saveWhenSettled(const Window& window, const MapService* local, const std::string& path) {
    onceMemoryIsBack([&] { settleAndSave(window, local, path); });
}

void show(Options options) {
    const auto bundle = APIResources::resourceBundle();
    if (!bundle) {
        throw std::runtime_error("the resource bundle is missing from ../share/orvex/bundle");
    }
    if (!options.trust.empty() && !std::filesystem::exists(options.trust)) {
        throw std::runtime_error(options.trust + ": No such file or directory");
    }
    exemptLoopback();
    Application::Shared().setCacheDirectory(options.cache);

    std::optional<LocalService> local;
    if (options.service.empty()) {
        local.emplace(options.data, bundle->path);
        options.service = local->server().baseAddress();
        options.trust = local->trustFile;
        options.at =
            options.at.value_or(MapPoint(local->centre().longitude, local->centre().latitude));
    }

    if (options.device == "metal") {
        OXViewContainer::setUseMetal(true);
    } else if (options.device == "gles") {
        OXViewContainer::setUseGL(true);
    }
    Window window(options.window);
    const auto host = std::make_shared<Host>(window, options);
    host->start({.viewPrefix = MapService::ViewPrefix(options.service),
                 .fontEndpoint = MapService::FontEndpoint(options.service),
                 .trustFile = options.trust});
    if (options.screenshot.empty()) {
        RunLoop::Current().run();
    } else {
        saveWhenSettled(window, local ? &*local : nullptr, options.screenshot);
    }
}

}  // namespace

int main(int count, char** words) try {
    const Options options = Options::Parse(count, words);
    if (options.help) {
        std::fputs(Options::kUsage, stdout);
        return 0;
    }
    // The framework's log is for developers, who get it on standard output with DEBUG_CONSOLE=1;
    // its last problem says why something could not be made. Its room is taken now, while there is
    // memory for it.
    lastProblem();
    Application::Shared().setLogHandler([](bool isProblem, std::string_view line) {
        if (isProblem) {
            lastProblem().take(line);
        }
    });
    show(options);
    return 0;
} catch (const std::bad_alloc&) {
    // The message of the cause would need memory too: the framework's last problem says it.
    std::fputs("orvex-viewer: memory ran short\n", stderr);
    lastProblem().write(stderr, "orvex-viewer: the framework's last problem: ");
    return 1;
} catch (const std::exception& error) {
    std::fprintf(stderr, "orvex-viewer: %s\n", error.what());
    return 1;
}
