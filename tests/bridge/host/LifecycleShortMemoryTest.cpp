// This program's operator new, which lets an allocation fail.
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

#include <gmock/gmock.h>
#include <orvex/maps.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "math/coords/GeoCoords2.h"
#include "support/host/TestHost.h"
#include "support/platform/Pixels.h"

namespace orvex::test {
namespace {

using maps::AddViewResult;

/// Whether the GL driver, which is not written to take a failed allocation, is making this one.
bool isTheDrivers() {
    std::array<void*, 48> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    for (int i = 1; i < count; ++i) {
        Dl_info info{};
        if (dladdr(frames[static_cast<std::size_t>(i)], &info) != 0 && info.dli_fname) {
            const std::string_view file = info.dli_fname;
            for (const std::string_view driver : {"LLVM", "dri", "EGL", "GLES", "glapi", "libGL"}) {
                if (file.find(driver) != std::string_view::npos) {
                    return true;
                }
            }
        }
    }
    return false;
}

/// Spares the driver's allocations from the program's start on. `backtrace` loads what it needs
/// at its first call, which is made here.
const bool kSparesTheDriver = [] {
    isTheDrivers();
    FailingAllocation::spares = isTheDrivers;
    return true;
}();

enum class Views { Map, Panorama, Both };

std::string nameOf(Views views) {
    return views == Views::Map ? "Map" : views == Views::Panorama ? "Panorama" : "Both";
}

/// A host on the shared application, with a map, a panorama or both side by side.
class Stage {
public:
    Stage(TestApplication& application, Views views) : views(views), host(application) {}

    void start() {
        host.controller.initEngine();
        started = host.controller.startEngine();
        host.controller.startRendering();
    }

    /// Whether every view was added.
    bool addViews() {
        const maps::Size size = host.container->bounds().size();
        const maps::Size half{size.width / 2, size.height};
        bool ready = true;
        if (views != Views::Panorama) {
            ready &=
                host.controller.addView(host.application.town("map"),
                                        views == Views::Both ? half : size) == AddViewResult::Ready;
        }
        if (views != Views::Map) {
            ready &=
                host.controller.addView(maps::WayscapeInfo("pano", "orvex_wayscape"),
                                        views == Views::Both ? half : size) == AddViewResult::Ready;
            if (const auto pano = host.controller.getView<maps::Wayscape>("pano")) {
                if (views == Views::Both) {
                    host.controller.resizeSubView(pano, {half.width, 0, half.width, half.height});
                }
                pano->requestWayscape(placeOf("101"), std::nullopt, maps::WayscapeLookAt(1.5, 0));
            }
        }
        return ready;
    }

    void removeViews() {
        for (const char* name : {"map", "pano"}) {
            host.controller.removeView(name);
        }
    }

    void stop() {
        host.controller.stopRendering();
        host.controller.stopEngine();
    }

    maps::MapPoint placeOf(const std::string& id) const {
        const service::Panorama& panorama = *host.application.service.panoramas().find(id);
        math::coords::GeoCoords2 place;
        place.from5181({panorama.place.x, panorama.place.y});
        const math::Vector2d degrees = place.toDegreeLonLat();
        return {degrees.x, degrees.y};
    }

    Views views;
    TestHost host;
    bool started = false;
};

using Picture = std::shared_ptr<const platform::Image>;

Picture settled(Stage& stage) {
    stage.host.settle();
    return stage.host.application.window.snapshot();
}

int countDifferences(const Picture& left, const Picture& right) {
    if (!left || !right || left->width() != right->width() || left->height() != right->height()) {
        return std::numeric_limits<int>::max();
    }
    int differences = 0;
    for (std::size_t y = 0; y < left->height(); ++y) {
        for (std::size_t x = 0; x < left->width(); ++x) {
            differences += pixelAt(*left, x, y) != pixelAt(*right, x, y);
        }
    }
    return differences;
}

/// What a sweep saw.
struct Figures {
    /// Where an allocation failed.
    int points = 0;
    /// Where an exception left the host's call.
    int escaped = 0;
};

/// Fails the N-th allocation of this thread within `operation`, for N = 0, 1, 2, … until it runs
/// without a failure; after each, `check` runs with memory back.
Figures sweep(const std::function<void()>& operation, const std::function<void(long)>& check) {
    Figures figures;
    for (long allowed = 0;; ++allowed) {
        std::string escaped;
        bool failed = false;
        {
            const FailingAllocation failing(allowed);
            try {
                operation();
            } catch (const std::exception& error) {
                escaped = error.what();
            } catch (...) {
                escaped = "an exception";
            }
            failed = FailingAllocation::hasFailed();
        }
        if (!escaped.empty()) {
            ++figures.escaped;
            ADD_FAILURE() << "point " << allowed << ": " << escaped << " left the call";
        }
        check(allowed);
        if (!failed) {
            figures.points = static_cast<int>(allowed);
            return figures;
        }
    }
}

class LifecycleShortMemory : public testing::TestWithParam<Views> {
protected:
    LifecycleShortMemory() {
        // What a run that never ran short draws.
        Stage stage(application, GetParam());
        stage.start();
        EXPECT_TRUE(stage.addViews());
        expected = settled(stage);
        stage.stop();
    }

    /// Starts again, if need be, whatever a point left, and shows what a run that never ran short
    /// shows. The engine is left started, with its views.
    void expectSound(Stage& stage, long point) {
        if (!stage.host.controller.engineStarted()) {
            stage.start();
            EXPECT_TRUE(stage.started) << "point " << point;
        }
        EXPECT_TRUE(stage.addViews()) << "point " << point;
        EXPECT_LT(countDifferences(settled(stage), expected), 200) << "point " << point;
    }

    void report(const char* what, const Figures& figures) {
        std::printf("%s, %s: %d points, %d escaped\n", what, nameOf(GetParam()).c_str(),
                    figures.points, figures.escaped);
    }

    TestApplication application{320, 240, 1, service::makeSampleTown(), 64};
    Picture expected;
    std::optional<Stage> stage;
};

TEST_P(LifecycleShortMemory, AStopThatMemoryRunsOutForReleasesEveryViewAndTheEngineStartsAgain) {
    stage.emplace(application, GetParam());
    stage->start();
    stage->addViews();
    stage->host.settle();
    report("stop", sweep([&] { stage->stop(); },
                         [&](long point) {
                             EXPECT_FALSE(stage->host.controller.engineStarted());
                             expectSound(*stage, point);
                         }));
}

TEST_P(LifecycleShortMemory, ATeardownThatMemoryRunsOutForEndsNothing) {
    stage.emplace(application, GetParam());
    stage->start();
    stage->addViews();
    stage->host.settle();
    report("teardown", sweep([&] { stage.reset(); },
                             [&](long point) {
                                 stage.reset();
                                 stage.emplace(application, GetParam());
                                 expectSound(*stage, point);
                             }));
}

TEST_P(LifecycleShortMemory, AViewThatMemoryRunsOutForAsItIsRemovedLeavesTheEngineSound) {
    stage.emplace(application, GetParam());
    stage->start();
    stage->addViews();
    stage->host.settle();
    report("removal", sweep([&] { stage->removeViews(); },
                            [&](long point) {
                                stage->removeViews();
                                expectSound(*stage, point);
                            }));
}

INSTANTIATE_TEST_SUITE_P(, LifecycleShortMemory,
                         testing::Values(Views::Map, Views::Panorama, Views::Both),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace
}  // namespace orvex::test
