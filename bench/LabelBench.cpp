#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "geometry/IGeometryManager.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/builder/PolylineLabelBuilder.h"
#include "support/image/Texels.h"
#include "support/map/LabelStage.h"
#include "support/map/TestFonts.h"

namespace orvex::geometry {
namespace {

using builder::PointLabelBuilder;
using builder::PolylineLabelBuilder;
using label::policy::CollectionType;
using label::policy::CompetitionType;
using test::LabelStage;

constexpr double kTownRadius = 2000;
constexpr double kFlightRadius = 600;
/// The camera goes round in this many frames. What a frame costs depends on where on the circle the
/// camera is, so each iteration is a whole lap: every size is measured over the same frames.
constexpr int kFramesPerLap = 120;

style::LabelStyleData makeStyle(bool withIcon) {
    using enum style::LayoutType;
    style::LabelStyleData style;
    style.icon.image = withIcon ? test::solidImage(32, 32, 0xD04020FF) : nullptr;
    style.text.formats.emplace_back().size = 22;
    style.text.formats.back().stroke = 4;
    style.text.layouts = {Bottom, Right, Left, Top};
    return style;
}

/// Places with an icon and a name; every fifth label is a road name.
void populate(LabelStage& stage, std::int64_t count) {
    for (const auto& [name, zOrder] : {std::pair("road", 2), std::pair("poi", 1)}) {
        stage.addPolicy({.name = name,
                         .competitionType = CompetitionType::All,
                         .collectionType = CollectionType::Internal,
                         .zOrder = zOrder});
    }
    const style::LabelStyleData poiStyle = makeStyle(true);
    const style::LabelStyleData roadStyle = makeStyle(false);
    std::mt19937 random(1);
    std::uniform_real_distribution<double> spread(-kTownRadius, kTownRadius);
    for (std::int64_t i = 0; i < count; ++i) {
        label::PointLabelData poi;
        poi.position = {stage.kCity.x + spread(random), stage.kCity.y + spread(random), 0, 0};
        poi.data.score = random() % 100;
        if (i % 5 == 0) {
            const math::Vector4d run(spread(random) / 5, spread(random) / 5, 0, 0);
            stage.labels("road").push_back(PolylineLabelBuilder::BuildLabel(
                stage.view(),
                {poi.data, "Street " + std::to_string(i), {poi.position, poi.position + run}},
                roadStyle));
        } else {
            poi.text.lines = {{"Place " + std::to_string(i), 0}};
            stage.labels("poi").push_back(
                PointLabelBuilder::BuildLabel(stage.view(), poi, poiStyle));
        }
    }
}

/// The label manager's whole frame, uploads included, under a tilted camera that circles a town,
/// a lap at a time; "frame" is the time of one frame. Nothing is drawn.
void LabelFrame(benchmark::State& state) {
    const test::TestFonts fonts;
    LabelStage stage(
        {.width = 1280, .height = 720, .screenScale = 1, .fontManager = fonts.manager});
    populate(stage, state.range(0));
    stage.lookAt(stage.kCity, 1900, 45);
    stage.draw();

    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerLap; ++frame) {
            const double angle = 2 * math::PI * frame / kFramesPerLap;
            stage.lookAt(stage.kCity + math::Vector2d(kFlightRadius, 0).rotate(angle), 1900, 45);
            stage.view().getGeometryManager()->extractScene(stage.view().getShapeCollectorTable());
        }
    }

    state.SetItemsProcessed(state.iterations() * kFramesPerLap * state.range(0));
    state.counters["frame"] = benchmark::Counter(
        kFramesPerLap, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["shown"] = std::ranges::count_if(stage.labels("poi"), test::isShown) +
                              std::ranges::count_if(stage.labels("road"), test::isShown);
    state.counters["draw calls"] = stage.countBatches();
}
BENCHMARK(LabelFrame)->Arg(300)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvex::geometry
