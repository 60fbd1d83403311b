// A map view of honest data, the local service's town or a dense city of our own making, of 30 or
// 100 blocks a side, on screens from 800 by 600 to 7680 by 4320 device pixels at screen scales 1 to
// 3, flat, tilted 45 degrees and at the steepest tilt: still at level 16, zooming in from level 10
// to 20 and settling at each, or panning at level 16; alone, beside a second map view of the same,
// each half of the screen, or beside a panorama view of the service's first panorama. No bound of
// what the views build or draw is for such data, so every run should say no line of one and leave
// no tile short of room; it shows how many lines it said (those of the labels' bounds apart, the
// first few of the others on standard error), the tiles left short of room, the process's resident
// peak, its CPU, the frames that it drew and the longest, and the most that each budget and the
// frames have held.
//
// The resident peak holds more than the budgets: the software GL driver that the benches draw
// with keeps the screen's colour and depth buffers (253 MB at 7680 by 4320), and, where it
// rasterises on threads of its own, what its draw calls have binned for them, which it keeps from
// frame to frame, after the views have gone too, until its context goes. Still at level 16 over
// the larger city at 7680 by 4320 tilted 54 degrees, that was some 1,780 MB of a peak of
// 2,695 MB, and the peak was 917 MB with the same tiles and budgets where the driver rasterised on
// the drawing thread (LP_NUM_THREADS=0). The engine's own memory that no budget counts (the tile
// tree, shapes and their bounds) was some 20 MB there; the local service keeps its city and every
// body that it has made.
//
// A real city comes from a GeoJSON file, plain or gzip, that the environment's ORVEX_BENCH_DATA
// names; its views look at the middle of where its features are dense. Where ORVEX_BENCH_PICTURES
// names a folder, each run leaves there what was on the screen at its end, as a PNG named after the
// run's arguments (honestViews_DATA_SCREEN_TILT_SCALE_MOTION_BESIDE.png), so that two builds or two
// runs of one build may be compared pixel by pixel.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BudgetPeaks.h"
#include "Measures.h"
#include "app/api/map/MapViewInfoManager.h"
#include "content/AsyncContentManager.h"
#include "panorama/app/api/PanoramaViewInfoManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/ITerrain.h"
#include "service/data/DenseCity.h"
#include "service/data/GeoJson.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/config/BoundLines.h"
#include "support/config/TownView.h"
#include "support/panorama/PanoramaStage.h"

namespace orvex {
namespace {

/// The dense city of 100 blocks is 7.2 km a side, so that a flat view of 7680 by 4320 pixels at
/// level 15 or 16 is full of it. A file's city is that of ORVEX_BENCH_DATA.
enum Data : int { kTown = 0, kDenseCity = 1, kLargeDenseCity = 2, kFile = 3 };
enum Motion : int { kStill = 0, kZooming = 1, kPanning = 2 };
/// What is beside the map, which then takes the left half of the screen.
enum Beside : int { kAlone = 0, kSecondMap = 1, kPanorama = 2 };

struct Screen {
    int width;
    int height;
};
constexpr Screen kScreens[] = {{800, 600}, {1920, 1080}, {3840, 2160}, {7680, 4320}};

/// The steepest tilt that a host may set, in degrees.
constexpr int kSteepest = 54;

using test::kBoundLines;

/// What the bounds of a payload's labels and of the labels of the process say.
constexpr const char* kLabelBoundLines[] = {"the labels of a tile may take", "labels of tile"};

constexpr std::size_t kLinesShown = 5;

class HonestRun {
public:
    /// `features` are those of a file's city, served in place of the town for `kFile`.
    HonestRun(Data data, Screen screen, float screenScale, Beside beside,
              std::vector<service::Feature> features = {})
        : town({.width = screen.width,
                .height = screen.height,
                .screenScale = screenScale,
                .features = data == kTown        ? std::vector<service::Feature>{}
                            : data == kDenseCity ? service::makeDenseCity()
                            : data == kFile      ? std::move(features)
                                                 : service::makeDenseCity(100)}) {
        if (data == kFile) {
            const service::Point centre = service::toWorld(town.service().centre());
            toCentre = math::Vector2d(centre.x, centre.y) - test::townCentre();
        }
        town.open();
        if (beside == kAlone) {
            return;
        }
        const base::toolkit::RectangleI left{0, 0, screen.width / 2, screen.height};
        const base::toolkit::RectangleI right{screen.width / 2, 0, screen.width - left.width,
                                              screen.height};
        town.manager()->setViewport(left);
        if (beside == kSecondMap) {
            app::api::ViewData second;
            second.name = "second";
            second.viewType = "map";
            second.viewport = right;
            second.cameraPosition = {test::townCentre(), 1500};
            other = app::api::MapViewInfoManager::CreateMapView(town.engine.get(), second);
            isSecondMap = true;
            return;
        }
        app::api::ViewCreateData panorama;
        panorama.name = "wayscape";
        panorama.viewport = right;
        other = app::api::PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), panorama);
        town.engine.frame(test::kFrameTime);
        const service::Panorama& first = town.service().panoramas().all().front();
        app::api::WayscapeSceneManager::Get(town.engine.get(), other.get())
            ->requestWayscape(first.id, test::PanoramaStage::fromGrid(first.place.x, first.place.y),
                              {}, {});
    }

    /// Looks at the city's centre in each map view.
    void lookAt(int level, double tilt, const math::Vector2d& offset = {}) {
        town.lookAt(level, tilt, toCentre + offset);
        if (other && isSecondMap) {
            test::TownView::lookAt(*other, level, tilt, toCentre + offset);
        }
    }

    /// Until nothing loads and nothing is drawn for three frames; `settled` is false once a run
    /// did not come to rest in time.
    void settle() {
        int quiet = 0;
        settled = test::waitUntil(
                      [&] {
                          const bool idle = isIdle();
                          bool drew = false;
                          bench::timeFrame(longestFrame, [&] {
                              drew = town.engine.frame(idle ? test::kFrameTime
                                                            : std::chrono::milliseconds(0));
                          });
                          noteHeld();
                          framesDrawn += drew ? 1 : 0;
                          quiet = idle && !drew ? quiet + 1 : 0;
                          return quiet >= 3;
                      },
                      std::chrono::minutes(10)) &&
                  settled;
    }

    /// The most that each budget of the process has held at the end of a frame.
    void noteHeld() {
        heldPeaks.note();
        std::uint64_t counted = 0;
        for (const auto& view : {town.view, isSecondMap ? other : nullptr}) {
            if (view && view->getSceneManager()->getTerrain()) {
                counted += view->getSceneManager()->getTerrain()->getCover().countedIndices();
            }
        }
        countedPeak = std::max(countedPeak, counted);
    }

    /// The tiles that the layers of the views hold short of the room that they lacked.
    int tilesLackingRoom() const {
        int lacking = 0;
        for (const auto& view : {town.view, other}) {
            if (!view) {
                continue;
            }
            for (const auto& [id, layer] : view->getSceneManager()->getLayers()) {
                for (const auto& [key, shape] : layer->getContentTiles()) {
                    lacking += shape && !shape->getShortfall().isWhole() ? 1 : 0;
                }
            }
        }
        return lacking;
    }

    bool isIdle() const {
        return std::ranges::all_of(std::array{town.view, other}, [](const auto& view) {
            return !view ||
                   dynamic_cast<const content::AsyncContentManager&>(*view->getContentManager())
                       .isIdle();
        });
    }

    /// The lines of the bounds of labels, or of the others, the first few of which go to standard
    /// error.
    std::size_t boundLines(bool ofLabels) const {
        std::size_t count = 0;
        for (const std::string& line : log.lines()) {
            const bool isOfLabels = std::ranges::any_of(kLabelBoundLines, [&](const char* bound) {
                return line.find(bound) != std::string::npos;
            });
            const bool isBound = std::ranges::any_of(kBoundLines, [&](const char* bound) {
                return line.find(bound) != std::string::npos;
            });
            if (isBound && isOfLabels == ofLabels) {
                if (!ofLabels && count < kLinesShown) {
                    std::fprintf(stderr, "%s\n", line.c_str());
                }
                ++count;
            }
        }
        return count;
    }

    test::LogCapture log;
    test::TownView town;
    /// From the town's centre to that of the city that the views show.
    math::Vector2d toCentre{};
    std::shared_ptr<view::IRenderView> other;  ///< The view beside the map, if any.
    bool isSecondMap = false;
    double longestFrame = 0;
    /// The frames that drew something: a view that comes to rest in more steps draws more of them.
    int framesDrawn = 0;
    bool settled = true;
    bench::BudgetPeaks heldPeaks;
    /// The most that the frames of the map views counted together against their bound.
    std::uint64_t countedPeak = 0;
};

void honestViews(benchmark::State& state) {
    const auto data = static_cast<Data>(state.range(0));
    const Screen screen = kScreens[state.range(1)];
    const auto tilt = static_cast<double>(state.range(2));  // Degrees.
    const auto screenScale = static_cast<float>(state.range(3));
    const auto motion = static_cast<Motion>(state.range(4));
    const auto beside = static_cast<Beside>(state.range(5));
    const char* file = std::getenv("ORVEX_BENCH_DATA");
    if (data == kFile && (file == nullptr || *file == '\0')) {
        state.SkipWithError("ORVEX_BENCH_DATA names no GeoJSON file of a city");
        return;
    }
    const char* pictures = std::getenv("ORVEX_BENCH_PICTURES");
    for (auto _ : state) {
        // Read before the measuring starts, as the service would have read it.
        std::vector<service::Feature> features =
            data == kFile ? service::readGeoJson(file).features : std::vector<service::Feature>{};
        bench::resetResidentPeak();
        const double startCpu = bench::cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        HonestRun run(data, screen, screenScale, beside, std::move(features));
        if (motion == kZooming) {
            for (int level = 10; level <= 20; ++level) {
                run.lookAt(level, tilt);
                run.settle();
            }
        } else if (motion == kPanning) {
            for (int step = 0; step <= 10; ++step) {
                run.lookAt(16, tilt, {150.0 * step, 60.0 * step});
                run.settle();
            }
        } else {
            run.lookAt(16, tilt);
            run.settle();
        }
        state.counters["bound lines"] = static_cast<double>(run.boundLines(/*ofLabels=*/false));
        state.counters["label bound lines"] =
            static_cast<double>(run.boundLines(/*ofLabels=*/true));
        state.counters["CPU s"] = bench::cpuSeconds() - startCpu;
        state.counters["wall s"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["peak resident MB"] = bench::residentMegabytes("VmHWM");
        state.counters["longest frame s"] = run.longestFrame;
        state.counters["frames drawn"] = run.framesDrawn;
        state.counters["tiles lacking room"] = run.tilesLackingRoom();
        state.counters["settled"] = run.settled;
        state.counters["frame indices peak"] = static_cast<double>(run.countedPeak);
        run.heldPeaks.show(state);
        // After the measuring, which the writing would add to.
        if (pictures != nullptr && *pictures != '\0') {
            std::string name = "honestViews";
            for (int arg = 0; arg < 6; ++arg) {
                name += "_" + std::to_string(state.range(arg));
            }
            run.town.engine.picture().writePng(std::string(pictures) + "/" + name + ".png");
        }
    }
}

BENCHMARK(honestViews)
    ->ArgNames({"data", "screen", "tilt", "scale", "motion", "beside"})
    ->ArgsProduct({{kTown, kDenseCity, kLargeDenseCity, kFile},
                   {0, 1, 2, 3},
                   {0, 45, kSteepest},
                   {1, 2, 3},
                   {kStill, kZooming, kPanning},
                   {kAlone, kSecondMap, kPanorama}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace orvex
