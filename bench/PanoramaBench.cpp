/*
 * Times a panorama view in three ways: requests until loading has settled, frames of a turning
 * camera, and arrows made again. Each benchmark builds its own engine, view and scene manager,
 * requests a panorama by id and place, then runs frames until the contents are idle. That wait
 * keeps first loads out of the timed loop; the request benchmark repeats it inside the loop as
 * part of what it measures.
 */
#include <benchmark/benchmark.h>

#include <numbers>

#include "content/AsyncContentManager.h"
#include "math/algebra/Quaternion.h"
#include "math/coords/GeoCoords2.h"
#include "panorama/app/api/PanoramaViewInfoManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "panorama/app/api/WayscapeTransitionGuiManager.h"
#include "panorama/app/event/WayscapeEvent.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/config/TownView.h"

namespace orvex::app {
namespace {

using api::WayscapeSceneManager;

/// A panorama view of the local service, as a host makes it.
struct PanoramaBench {
    PanoramaBench() {
        api::ViewCreateData data;
        data.name = "wayscape";
        data.viewport = {0, 0, 320, 240};
        view = api::PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), data);
        scenes = WayscapeSceneManager::Get(town.engine.get(), view.get());
    }

    // Turns the service's 5181 coordinates into 3857 ones at height 0. The id must be one the
    // service holds, because the result of the lookup is dereferenced at once.
    math::Vector3d placeOf(const std::string& id) const {
        const service::Panorama& panorama = *town.service().panoramas().find(id);
        math::coords::GeoCoords2 place;
        place.from5181({panorama.place.x, panorama.place.y});
        const math::Vector2d world = place.to3857();
        return {world.x, world.y, 0};
    }

    /// Until nothing loads.
    void settle() {
        const auto& contents =
            dynamic_cast<const content::AsyncContentManager&>(*view->getContentManager());
        // One idle check is not enough, since the frame just run may lead to new loads. Idle,
        // busy, idle, idle counts 1, 0, 1, 2 and ends there.
        int quiet = 0;
        const bool settled = test::waitUntil([&] {
            town.engine.frame(contents.isIdle() ? test::kFrameTime : std::chrono::milliseconds(0));
            quiet = contents.isIdle() ? quiet + 1 : 0;
            return quiet >= 2;
        });
        benchmark::DoNotOptimize(settled);
    }

    // Declared before the town, so it is made first and destroyed last, and spans the engine's
    // whole life.
    const test::LogCapture quiet;
    test::TownView town{{.width = 320, .height = 240}};
    std::shared_ptr<view::IRenderView> view;
    std::shared_ptr<WayscapeSceneManager> scenes;
};

/// From a request by place to the whole picture on the screen, its tiles of 512 pixels included;
/// the service's pictures are made once, before timing.
void requestToPicture(benchmark::State& state) {
    PanoramaBench bench;
    const std::string ids[] = {"101", "102", "103"};
    for (const std::string& id : ids) {
        bench.scenes->requestWayscape(id, bench.placeOf(id), {}, {});
        bench.settle();
    }
    std::size_t next = 0;
    for (auto _ : state) {
        // The warm-up ended on 103 and this starts at 101, so each request names another panorama
        // than the one before.
        const std::string& id = ids[next++ % std::size(ids)];
        bench.scenes->requestWayscape(id, bench.placeOf(id), {}, {});
        bench.settle();
    }
}

/// One frame of a camera that turns, drawn or only updated.
void turningFrame(benchmark::State& state) {
    PanoramaBench bench;
    bench.scenes->requestWayscape("101", bench.placeOf("101"), {}, {});
    bench.settle();
    // Hidden after settling, so both runs start with the panorama loaded.
    bench.view->setVisible(state.range(0) != 0);
    scene::ICamera& camera = *bench.view->getSceneManager()->getCamera();
    const math::Quaterniond start = camera.getAbsoluteOrientation();
    double yaw = 0;
    for (auto _ : state) {
        yaw += 0.05;
        // A turn by yaw about the z axis, applied on top of the start orientation. Computing it
        // from the start each time keeps rounding errors from piling up; at 0.05 radians a pass, a
        // full turn takes about 126 frames.
        camera.setOrientation(math::Quaterniond(0, 0, std::sin(yaw / 2), std::cos(yaw / 2)) *
                              start);
        camera.updateTransform();
        bench.view->getSceneManager()->getTerrain()->needUpdate();
        bench.town.engine->needDrawing();
        benchmark::DoNotOptimize(bench.town.engine.frame());
    }
}

/// The arrows of a panorama between two others, made again as each move ends.
void arrowsOfAMove(benchmark::State& state) {
    PanoramaBench bench;
    bench.scenes->requestWayscape("102", bench.placeOf("102"), {}, {});
    bench.settle();
    const auto transitions =
        api::WayscapeTransitionGuiManager::Get(bench.town.engine.get(), bench.view.get());
    const auto shown = static_cast<std::int32_t>(event::PanoramaUpdateActionType::MainShown);
    for (auto _ : state) {
        // Calling the handler directly leaves the move and its frames out of the time.
        transitions->_onWayscapeUpdated(shown);
        benchmark::DoNotOptimize(transitions->getArrows().size());
    }
}

// Wall time, because the main thread's CPU time would miss the waiting for loads.
BENCHMARK(requestToPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(arrowsOfAMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(turningFrame)
    ->ArgName("drawn")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace orvex::app
