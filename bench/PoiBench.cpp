/*
 * Measures point labels by two routes, straight into a label group and through the bridge that a
 * host calls. The adding benchmarks hand over one batch, run engine frames until the callback sets
 * a flag, and count the frames that exceed the budget; they empty the group with the timer paused.
 * The frame benchmark adds its labels once, shows them, and then times frames under a moving
 * camera. Random places come from fixed seeds, so repeated runs get the same ones.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <span>

#include <orvex/maps/LabelStyles.h>

#include "app/api/ExternalResourceManager.h"
#include "app/api/label/ILabelGroup.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/label/style/IPointLabelStyle.h"
#include "app/api/map/MapLabelManager.h"
#include "bridge/MapAppModule.h"
#include "bridge/managers/MapLabelManager.h"
#include "image/ImageData.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "support/engine/TestEngine.h"

// What the host's POIs cost: adding many in one call, and a frame that shows them. The view has no
// passes, so a frame is the engine's work up to drawing: the scene, and the labels' extraction,
// competition, transitions and batching.
namespace orvex::app::api {
namespace {

using Clock = std::chrono::steady_clock;

/// A frame takes longer than this, at 60 frames a second.
constexpr auto kFrameBudget = std::chrono::microseconds(16667);
/// The view is 800 x 600 pixels from this height, about 1.3 km across.
constexpr double kHeight = 1000;
// Largest distance from the centre on each axis: a square 1200 wide, a little less than the view
// spans.
constexpr double kSpread = 600;

// A bare view with one label group and one pin style, seen from straight above the origin.
struct PoiMap {
    PoiMap() : view(engine.addBareView()) {
        labels = engine.addManager<MapLabelManager>(*view);
        group = labels->addGroup({.id = "pois", .competitionType = 1});
        label::style::PointLabelStyleData entry;
        entry.unit.icon.symbol =
            std::make_shared<image::ImageData>(24, 24, image::PixelFormat::RGBA);
        entry.unit.icon.symbol->fillColor(image::Color(0xD04020FFu));
        entry.unit.text.textLineStyles.push_back({.fontSize = 22, .strokeThickness = 4});
        style = labels->addStyle({.id = "pin", .styles = {entry}});
        auto& camera = *view->getSceneManager()->getCamera();
        camera.setPosition({0, 0, kHeight});
        camera.updateTransform();
    }

    /// The POIs of `count` places on the screen, named by number.
    std::vector<label::PointLabelData> places(std::int64_t count, std::uint32_t seed = 1) const {
        // The same seed gives the same places again, so a batch can be repeated exactly.
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> spread(-kSpread, kSpread);
        std::vector<label::PointLabelData> datas;
        for (std::int64_t i = 0; i < count; ++i) {
            label::PointLabelData data;
            // The seed is part of the id, so batches with different seeds share no ids: seed 2
            // gives "2/0", "2/1" and so on.
            data.id = std::to_string(seed) + "/" + std::to_string(i);
            data.style = style;
            // Ranks run from 0 to 99, so among 10000 labels about 100 share each rank.
            data.rank = random() % 100;
            data.position = {spread(random), spread(random), 0};
            data.texts.lines = {{"Place " + std::to_string(i), 0}};
            datas.push_back(std::move(data));
        }
        return datas;
    }

    // Declared first because the constructor takes the view from it; it is also destroyed last,
    // after the handles below are released.
    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
    std::shared_ptr<MapLabelManager> labels;
    std::shared_ptr<label::ILabelGroup> group;
    std::shared_ptr<label::style::IPointLabelStyle> style;
};

/// From the call to its completion, which is one build and one callback for the whole batch.
void BM_AddPoisInOneCall(benchmark::State& state) {
    PoiMap map;
    std::uint32_t seed = 0;
    std::int64_t overBudget = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Made while the timer is paused, with a new seed for each pass, so neither the making nor
        // a repeated id affects the result.
        auto datas = map.places(state.range(0), ++seed);
        state.ResumeTiming();
        bool done = false;
        // The callback writes to a local variable, so the loop below must not be left before it
        // has run.
        map.group->addLabels(std::move(datas), [&] { done = true; });
        while (!done) {
            const auto start = Clock::now();
            map.engine.frame();
            // The comparison adds 1 or 0: a frame of 20 ms counts, one of 10 ms does not. The
            // frame in which the batch completes is judged like the others.
            overBudget += Clock::now() - start > kFrameBudget;
        }
        state.PauseTiming();
        // Emptying the group, and the frame after it, stay out of the time, so the next batch
        // starts with none of this one's labels.
        map.group->clearAllLabels();
        map.engine.frame();
        state.ResumeTiming();
    }
    // Divided by the number of iterations: 30 slow frames over 10 batches are reported as 3.
    state.counters["frames over budget"] =
        benchmark::Counter(static_cast<double>(overBudget), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AddPoisInOneCall)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The host's one call, from the bridge on: the options and places converted on the host's thread,
/// one command, one build and one callback.
void BM_HostAddsPoisInOneCall(benchmark::State& state) {
    test::TestEngine engine;
    const auto view = engine.addBareView();
    const auto module = std::make_shared<bridge::MapAppModule>(engine.shared());
    module->onControllerInitialized();
    engine.addManager<ExternalResourceManager>(*view);
    const auto labels = engine.addManager<MapLabelManager>(*view);
    bridge::MapLabelManager bridge{module};
    std::vector<std::uint8_t> red;
    for (int pixel = 0; pixel < 24 * 24; ++pixel) {
        // Four bytes a pixel, 24 * 24 * 4 = 2304 in all. They match the colour of the icon in
        // PoiMap, 0xD04020FF: 208 is 0xD0, 64 is 0x40 and 32 is 0x20.
        red.insert(red.end(), {208, 64, 32, 255});
    }
    bridge.createPoiStyle({{.iconStyle = {.symbol = maps::Image::FromPixels(24, 24, red)},
                            .textStyle = maps::PoiTextStyle{.textLineStyles = {{}}}}},
                          "pin", "map");
    bridge.createLabelLayer({.layerID = "pois", .competitionType = maps::CompetitionType::All},
                            "map", {});
    // Run before timing, so that work left over from making the style and layer does not fall into
    // the first batch.
    engine.frame();

    // The bridge links things by name: this must be the id given to createPoiStyle, just as "pois"
    // must match the layer's id in createPois and getGroup.
    maps::PoiOptions options{.styleID = "pin", .clickable = true};
    options.addText({"Place"});
    std::mt19937 random(1);
    // In degrees; 0.005 is about 557 m at the equator, close to kSpread.
    std::uniform_real_distribution<double> spread(-0.005, 0.005);
    std::vector<maps::MapPoint> places;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        places.emplace_back(spread(random), spread(random));
    }
    std::int64_t batch = 0;
    std::int64_t overBudget = 0;
    Clock::duration longest{};
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> ids;
        ids.reserve(places.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            // The places are reused for each batch, so the batch number keeps the ids apart:
            // "0/5", then "1/5". Ids and places are paired by index and must be equal in number.
            ids.push_back(std::to_string(batch) + "/" + std::to_string(i));
        }
        ++batch;
        state.ResumeTiming();
        bool done = false;
        // The callback's results are ignored; its arrival alone ends the wait.
        bridge.createPois(ids, options, places, "pois", 0, "map",
                          [&](std::span<const bool>) { done = true; });
        while (!done) {
            const auto start = Clock::now();
            engine.frame();
            const auto took = Clock::now() - start;
            overBudget += took > kFrameBudget;
            // The worst frame of all batches together. Unlike the counter above it is not
            // averaged, so one slow frame stays visible.
            longest = std::max(longest, took);
        }
        state.PauseTiming();
        labels->getGroup("pois")->clearAllLabels();
        engine.frame();
        state.ResumeTiming();
    }
    state.counters["frames over budget"] =
        benchmark::Counter(static_cast<double>(overBudget), benchmark::Counter::kAvgIterations);
    state.counters["longest frame ms"] = std::chrono::duration<double, std::milli>(longest).count();
}
BENCHMARK(BM_HostAddsPoisInOneCall)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A frame that places the shown POIs anew, as while the camera moves.
void BM_FrameWithPois(benchmark::State& state) {
    PoiMap map;
    bool done = false;
    // With an argument of 0 the batch is empty, and the loop below relies on the callback coming
    // for that too.
    map.group->addLabels(map.places(state.range(0)), [&] { done = true; });
    while (!done) {
        map.engine.frame();
    }
    map.group->showAllLabels();
    // Gives the transitions begun by showing the labels time to run before the measured frames.
    for (int i = 0; i < 60; ++i) {
        map.engine.frame();
    }
    auto& camera = *map.view->getSceneManager()->getCamera();
    double x = 0;
    for (auto _ : state) {
        // Runs 1 to 51, then back to 0, so the camera moves before each frame yet stays near the
        // centre.
        x = x > 50 ? 0 : x + 1;
        camera.setPosition({x, 0, kHeight});
        camera.updateTransform();
        map.engine.frame();
    }
}
// The run with 0 POIs gives the cost of an empty frame, to subtract from the others.
BENCHMARK(BM_FrameWithPois)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvex::app::api
