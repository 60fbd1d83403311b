#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "app/api/shape/MapVectorManager.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "support/engine/TestEngine.h"

// What the host's polygons cost: adding many in one call, and a frame that shows them. The view has
// no passes, so a frame is the engine's work up to drawing: the scene and the layers' extraction.
namespace orvex::app::api {
namespace {

/// The view is 800 x 600 pixels from this height, about 1.3 km across.
constexpr double kHeight = 1000;
constexpr double kSpread = 600;
constexpr int kPointsPerPolygon = 100;

struct ShapeMap {
    ShapeMap() : view(engine.addBareView()) {
        vectors = engine.addManager<MapVectorManager>(*view);
        layer = vectors->addLayer({.id = "mine", .zOrder = 10000});
        style = vectors->addPolygonStyle(shape::style::PolygonStyleDatas{
            .id = "red",
            .styles = {{.level = 0, .unitStyle = {.color = image::Color(0xFF0000FFu)}}}});
        auto& camera = *view->getSceneManager()->getCamera();
        camera.setPosition({0, 0, kHeight});
        camera.updateTransform();
    }

    /// Circles of 30 m, each as the bridge makes it from the host's options.
    std::vector<shape::MapPolygonData> circles(std::int64_t count, std::uint32_t seed) const {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> spread(-kSpread, kSpread);
        std::vector<shape::MapPolygonData> datas;
        for (std::int64_t i = 0; i < count; ++i) {
            const double x = spread(random);
            const double y = spread(random);
            shape::MapPolygonPointsData points;
            for (int k = 0; k < kPointsPerPolygon; ++k) {
                const double angle = 2 * M_PI * k / kPointsPerPolygon;
                points.exteriorRing.emplace_back(x + 30 * std::cos(angle),
                                                 y + 30 * std::sin(angle));
            }
            datas.push_back({.id = std::to_string(seed) + "/" + std::to_string(i),
                             .polygons = {std::move(points)},
                             .style = style});
        }
        return datas;
    }

    /// One completion for the whole call, as the bridge gives it.
    void add(std::vector<shape::MapPolygonData> datas, bool& done) {
        auto remaining = std::make_shared<std::size_t>(datas.size());
        for (auto& data : datas) {
            layer->addPolygon(std::move(data), [remaining, &done] { done = --*remaining == 0; });
        }
    }

    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
    std::shared_ptr<MapVectorManager> vectors;
    std::shared_ptr<shape::IVectorLayer> layer;
    std::shared_ptr<shape::style::IPolygonStyle> style;
};

/// From the call to its completion: every polygon built off the frame thread and put in place.
void BM_AddPolygonsInOneCall(benchmark::State& state) {
    ShapeMap map;
    std::uint32_t seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto datas = map.circles(state.range(0), ++seed);
        state.ResumeTiming();
        bool done = false;
        map.add(std::move(datas), done);
        while (!done) {
            map.engine.frame();
        }
        state.PauseTiming();
        map.layer->clearAllShapes();
        map.engine.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddPolygonsInOneCall)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A frame while the camera moves over the shown polygons.
void BM_FrameWithPolygons(benchmark::State& state) {
    ShapeMap map;
    bool done = state.range(0) == 0;
    map.add(map.circles(state.range(0), 1), done);
    while (!done) {
        map.engine.frame();
    }
    map.layer->showAllPolygons();
    map.engine.frame();
    auto& camera = *map.view->getSceneManager()->getCamera();
    double x = 0;
    for (auto _ : state) {
        x = x > 50 ? 0 : x + 1;
        camera.setPosition({x, 0, kHeight});
        camera.updateTransform();
        map.engine.frame();
    }
}
BENCHMARK(BM_FrameWithPolygons)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvex::app::api
