// A map view of honest data, the local service's town or a dense city of our own making, on screens
// from 800 by 600 to 7680 by 4320 device pixels, flat and at the steepest tilt: still at level 16,
// zooming in from level 10 to 20 and settling at each, or panning at level 16. No bound of what the
// view builds or draws is for such data, so every run should say no line of one; it shows how
// many it said (those of the labels' bounds apart, the first few of the others on standard error),
// the process's resident peak, its CPU and its longest frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Measures.h"
#include "content/AsyncContentManager.h"
#include "service/data/DenseCity.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/config/TownView.h"

namespace orvex {
namespace {

enum Data : int { kTown = 0, kDenseCity = 1 };
enum Motion : int { kStill = 0, kZooming = 1, kPanning = 2 };

struct Screen {
    int width;
    int height;
};
constexpr Screen kScreens[] = {{800, 600}, {1920, 1080}, {3840, 2160}, {7680, 4320}};

/// The steepest tilt that a host may set, in degrees.
constexpr double kSteepest = 54;

/// What the bounds of tiles, labels, meshes, pictures and the view's cover say when they are met.
constexpr const char* kBoundLines[] = {
    "waits to be drawn", "waits for its turn", "are left out",       "may take",
    "may cover",         "may make",           "drawn only in part", "could not be shown",
};

/// What the bounds of a payload's labels and of the labels of the process say.
constexpr const char* kLabelBoundLines[] = {"the labels of a tile may take", "labels of tile"};

constexpr std::size_t kLinesShown = 5;

class HonestRun {
public:
    HonestRun(Data data, Screen screen)
        : town({.width = screen.width,
                .height = screen.height,
                .features =
                    data == kTown ? std::vector<service::Feature>{} : service::makeDenseCity()}) {
        town.open();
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
                          quiet = idle && !drew ? quiet + 1 : 0;
                          return quiet >= 3;
                      },
                      std::chrono::minutes(10)) &&
                  settled;
    }

    bool isIdle() const {
        return dynamic_cast<const content::AsyncContentManager&>(*town.view->getContentManager())
            .isIdle();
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
    double longestFrame = 0;
    bool settled = true;
};

void honestViews(benchmark::State& state) {
    const auto data = static_cast<Data>(state.range(0));
    const Screen screen = kScreens[state.range(1)];
    const double tilt = state.range(2) != 0 ? kSteepest : 0;
    const auto motion = static_cast<Motion>(state.range(3));
    for (auto _ : state) {
        bench::resetResidentPeak();
        const double startCpu = bench::cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        HonestRun run(data, screen);
        if (motion == kZooming) {
            for (int level = 10; level <= 20; ++level) {
                run.town.lookAt(level, tilt);
                run.settle();
            }
        } else if (motion == kPanning) {
            for (int step = 0; step <= 10; ++step) {
                run.town.lookAt(16, tilt, {150.0 * step, 60.0 * step});
                run.settle();
            }
        } else {
            run.town.lookAt(16, tilt);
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
        state.counters["settled"] = run.settled;
    }
}

BENCHMARK(honestViews)
    ->ArgNames({"data", "screen", "steep", "motion"})
    ->ArgsProduct({{kTown, kDenseCity}, {0, 1, 2, 3}, {0, 1}, {kStill, kZooming, kPanning}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace orvex
