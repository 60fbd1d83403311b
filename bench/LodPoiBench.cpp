#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>

#include "app/api/label/ILodLabelGroup.h"
#include "app/api/label/style/IPointLabelStyle.h"
#include "app/api/map/MapLabelManager.h"
#include "image/ImageData.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "support/engine/TestEngine.h"

// What a layer of levels of detail costs: working out the tiles of many POIs added in one call, and
// a frame over them from near and far. The view has no passes, so a frame is the engine's work up
// to drawing.
namespace orvex::app::api {
namespace {

/// Over about 20 km.
constexpr double kSpread = 10'000;

/// The process's peak resident memory so far, in megabytes.
double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

struct LodMap {
    LodMap() : view(engine.addBareView()) {
        labels = engine.addManager<MapLabelManager>(*view);
        label::LodLabelGroupData data;
        data.group = {.id = "many", .competitionType = 1};
        group = labels->addLodGroup(data);
        label::style::PointLabelStyleData entry;
        entry.unit.icon.symbol =
            std::make_shared<image::ImageData>(16, 16, image::PixelFormat::RGBA);
        entry.unit.icon.symbol->fillColor(image::Color(0xD04020FFu));
        style = labels->addStyle({.id = "pin", .styles = {entry}});
    }

    std::vector<label::PointLabelData> places(std::int64_t count, std::uint32_t seed) const {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> spread(-kSpread, kSpread);
        std::vector<label::PointLabelData> datas;
        datas.reserve(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i) {
            label::PointLabelData data;
            data.id = std::to_string(seed) + "/" + std::to_string(i);
            data.style = style;
            data.rank = random() % 1000;
            data.position = {spread(random), spread(random), 0};
            datas.push_back(std::move(data));
        }
        return datas;
    }

    void add(std::vector<label::PointLabelData> datas) {
        bool done = false;
        group->addLabels(std::move(datas), [&] { done = true; });
        while (!done) {
            engine.frame();
        }
    }

    void atLevel(int level) {
        auto& scene = *view->getSceneManager();
        const double height =
            scene.getTerrain()->getTileSystem()->getTileInfoPerLevel(level)->height * 0.75;
        scene.getCamera()->setPosition({0.0, 0.0, height});
        scene.getCamera()->updateTransform();
        engine.frame();
    }

    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
    std::shared_ptr<MapLabelManager> labels;
    std::shared_ptr<label::ILodLabelGroup> group;
    std::shared_ptr<label::style::IPointLabelStyle> style;
};

/// From the call to its one callback: the builds of the POIs and the thinning of every level.
void BM_AddLodPoisInOneCall(benchmark::State& state) {
    LodMap map;
    std::uint32_t seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto datas = map.places(state.range(0), ++seed);
        state.ResumeTiming();
        map.add(std::move(datas));
        state.PauseTiming();
        map.group->clearAllLabels();
        map.engine.frame();
        state.ResumeTiming();
    }
    state.counters["peak MB"] = PeakMegabytes();
}
BENCHMARK(BM_AddLodPoisInOneCall)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A frame over the shown POIs, which hands placement only those of the tiles in view.
void BM_FrameOverLodPois(benchmark::State& state) {
    LodMap map;
    map.add(map.places(100'000, 1));
    map.group->showAllLabels();
    map.atLevel(static_cast<int>(state.range(0)));
    for (int i = 0; i < 30; ++i) {
        map.engine.frame();
    }
    auto& camera = *map.view->getSceneManager()->getCamera();
    const math::Vector3d start = camera.getAbsolutePosition();
    double x = 0;
    for (auto _ : state) {
        x = x > 50 ? 0 : x + 1;
        camera.setPosition({start.x + x, start.y, start.z});
        camera.updateTransform();
        map.engine.frame();
    }
}
BENCHMARK(BM_FrameOverLodPois)->Arg(10)->Arg(14)->Arg(18)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvex::app::api
