#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "physics/chunk/IChunk.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/layer/ZoneLayer.h"
#include "scene/layer/policy/TileFamily.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/traverser/ShapeCollectorTable.h"
#include "support/base/LogCapture.h"
#include "support/map/FedLayer.h"
#include "support/map/PickableShapes.h"

namespace orvex::scene {
namespace {

using factory::LayerFactory;
using factory::ShapeFactory;

/// One frame's extraction of a tilted phone screen of vector tiles, each with a mesh for every
/// sub-layer.
void extractVectorTiles(benchmark::State& state) {
    const test::LogCapture quiet;
    test::MapView map({.width = 1080, .height = 1920});
    test::FedLayer tiles(map, LayerFactory::CreateVyrLayer("map"),
                         LayerFactory::CreateKeepingVisibleNode({}));
    for (int i = 0; i < state.range(0); ++i) {
        map.scene().addLayer(LayerFactory::CreateSubLayer(tiles.layer().get(), std::to_string(i)),
                             false);
    }
    map.lookAtLevel({14135126.0, 4518366.0}, 15, 45);
    map.frame();
    for (const TileKey& key : tiles.pending()) {
        const auto shape = ShapeFactory::CreateShape();
        for (int i = 0; i < state.range(0); ++i) {
            const auto mesh = ShapeFactory::CreateMesh();
            mesh->setName(std::to_string(i));
            mesh->addRenderable(ShapeFactory::CreateRenderable());
            shape->addMesh(mesh);
        }
        tiles.content().answer(key, shape);
    }

    ShapeCollectorTable table;
    for (auto _ : state) {
        table.clear();
        map.scene().extractScene(&table);
    }
    state.counters["tiles"] = static_cast<double>(tiles.held().size());
}

/// Finds the four children of a tile in a square of tiles with the given side.
void findTileFamily(benchmark::State& state) {
    const auto side = static_cast<int>(state.range(0));
    layer::ContentTiles tiles;
    for (int i = 0; i < side * side; ++i) {
        tiles[{15, i / side, i % side}];
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(layer::policy::findFamily(tiles, {14, side / 4, side / 4}));
    }
}

/// One frame of a zone layer that holds the given tiles, each with as many zones as a tile may
/// add, while the camera rests.
void drawZoneTiles(benchmark::State& state) {
    const test::LogCapture quiet;
    test::MapView map;
    test::FedLayer zones(map, LayerFactory::CreateZoneLayer(map.view(), "zones"), nullptr);
    for (int tile = 0; tile < state.range(0); ++tile) {
        std::vector<std::shared_ptr<physics::IChunk>> pieces;
        for (std::size_t piece = 0; piece < layer::ZoneLayer::kMaxPiecesPerTile; ++piece) {
            pieces.push_back(
                test::makeSquareChunk(std::to_string(tile) + "_" + std::to_string(piece), 1, 0));
            pieces.back()->setTagInfo(physics::chunk::ChunkTag::Type, "zone");
            pieces.back()->setTagInfo(physics::chunk::ChunkTag::ZoneInfo, "1F");
        }
        const auto shape = test::makePickableShape(pieces);
        shape->setPosition({100.0 * tile, 0, 0});
        zones->addShape({0, 0, tile}, shape);
    }
    map.lookAtLevel({}, 15);
    for (auto _ : state) {
        map.draw();
    }
}

BENCHMARK(extractVectorTiles)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(findTileFamily)->Arg(8)->Arg(256);
BENCHMARK(drawZoneTiles)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvex::scene
