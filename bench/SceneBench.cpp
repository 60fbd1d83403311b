/*
 * Times four pieces of map work apart from each other: updating the tile tree, projecting a point,
 * extracting shape layers and letting label chunks compete. Each benchmark sets up its own
 * phone-sized MapView before the loop, then calls the one step it measures.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "geometry/label/ILabel.h"
#include "geometry/label/LabelFactory.h"
#include "physics/bvh/LabelBVHNode.h"
#include "physics/chunk/LabelChunk.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/traverser/ITileTraverser.h"
#include "support/map/MapView.h"
#include "support/map/PickableShapes.h"

namespace orvex {

namespace {

// In 3857 metres, about 127.0 degrees east and 37.6 north.
constexpr math::Vector2d kSeoul(14135126.0, 4518366.0);

// Sizes are in physical pixels; at a scale of 3 the screen is 390 x 844 points.
test::MapView::Options phone() {
    return {.width = 1170, .height = 2532, .screenScale = 3};
}

/// The tile tree following a fast pan at street level, at a tilt in degrees.
void UpdateTileTree(benchmark::State& state) {
    test::MapView map(phone());
    math::Vector2d target = kSeoul;
    for (auto _ : state) {
        // The target never turns back, so each update meets a new position. Ten projected metres
        // are about 8 on the ground at this latitude.
        target.x += 10;
        map.lookAtLevel(target, 17, static_cast<double>(state.range(0)));
        map.scene().update();
    }
    // Read after the loop, so it is the count of the last update; compare the times of the two
    // tilts with it.
    state.counters["leaves"] =
        static_cast<double>(map.terrain().getTraverser()->getLeafNodes().size());
}
BENCHMARK(UpdateTileTree)->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond);

void ProjectPoint(benchmark::State& state) {
    test::MapView map(phone());
    map.lookAtLevel(kSeoul, 17, 45);
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.view().project({kSeoul, 10}));
    }
}
BENCHMARK(ProjectPoint);

/// Culling and collecting 20 layers of 50 shapes, with nothing to draw them.
void ExtractScene(benchmark::State& state) {
    test::MapView map(phone());
    map.lookAt({}, 100);
    for (int i = 0; i < 20; ++i) {
        const auto layer = scene::factory::LayerFactory::CreateLayer("layer " + std::to_string(i));
        map.scene().addLayer(layer, false);
        layer->setVisible(true);
        layer->setEnable(true);
        for (int column = 0; column < 50; ++column) {
            // The column keeps the keys apart within a layer; other layers use the same 50 again.
            layer->addShape({0, 0, column},
                            test::makePickableShape({test::makeSquareChunk("", 1, 0)}));
        }
    }
    for (auto _ : state) {
        map.view().draw(true);
    }
}
BENCHMARK(ExtractScene)->Unit(benchmark::kMicrosecond);

/// So many icons competing for the screen. The time for each should not grow with their number.
void PlaceLabelChunks(benchmark::State& state) {
    test::MapView map(phone());
    std::mt19937 random;
    // Owns the labels, as the chunks are given raw pointers. Declared before the chunks, it is
    // destroyed after them.
    std::vector<std::shared_ptr<geometry::label::ILabel>> labels;
    std::vector<std::shared_ptr<physics::ILabelChunk>> chunks;
    for (int i = 0; i < state.range(0); ++i) {
        // Corners reach 1169 and 2531, so a box of 16 can extend past the right or bottom edge.
        const math::Vector2f corner(random() % 1170, random() % 2532);
        const auto chunk = std::make_shared<physics::chunk::PointLabelIconChunk>();
        chunk->setLabel(
            labels.emplace_back(geometry::factory::LabelFactory::CreatePointLabel(map.view()))
                .get());
        chunk->setLabelBound({corner, corner + 16.0f});
        chunk->getCompetitionBound().getBound() = {corner, corner + 16.0f};
        chunks.push_back(chunk);
    }

    const std::vector<std::string> names{"roads", "stations", "shops"};
    physics::bvh::LabelBVHNode partition(map.view(), names);
    partition.build();
    for (auto _ : state) {
        // Without this the chunks of the previous pass would still be registered and compete with
        // the new ones.
        partition.reset();
        for (const auto& chunk : chunks) {
            benchmark::DoNotOptimize(partition.registChunk(chunk, names, names.back()));
        }
    }
    // Gives a rate per label, so the runs of 500 and 5000 can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlaceLabelChunks)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace orvex
