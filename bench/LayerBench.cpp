#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/concurrency/MemoryBudget.h"
#include "physics/chunk/IChunk.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/layer/RoomClaims.h"
#include "scene/layer/ZoneLayer.h"
#include "scene/layer/policy/TileFamily.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/traverser/ShapeCollectorTable.h"
#include "support/base/LogCapture.h"
#include "support/map/BarePolicy.h"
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

/// What the layers of 30 views do in each frame where `state.range(0)` tiles wait for room: each
/// looks for the room of each of its tiles, nearest first. Nine in ten lack labels, which are full;
/// the rest lack a little of the meshes, which have room for a few, so that most find the turn of
/// a tile of a view that looks after theirs.
void lookForRoomOfWaitingTiles(benchmark::State& state) {
    constexpr int kViews = 30;
    base::concurrency::MemoryBudget meshes(1 << 20);
    base::concurrency::MemoryBudget pictures(1 << 20);
    base::concurrency::MemoryBudget labels(1 << 20);
    const auto held = meshes.hold((1 << 20) - 10'000);
    layer::RoomClaims claims(meshes, pictures, labels);
    const auto waiting = static_cast<int>(state.range(0));
    std::vector<int> views(kViews);
    struct Tile {
        node::shape::RoomShortfall shortfall;
        layer::RoomRank rank;
        layer::RoomClaims::Place place;
    };
    std::vector<Tile> tiles;
    tiles.reserve(static_cast<std::size_t>(waiting));
    for (int i = 0; i < waiting; ++i) {
        Tile tile{.shortfall = i % 10 == 0 ? node::shape::RoomShortfall{.meshBytes = 1'000}
                                           : node::shape::RoomShortfall{.labelBytes = 2 << 20},
                  .rank = {.view = &views[static_cast<std::size_t>(i % kViews)],
                           .distance = static_cast<double>(i / kViews)}};
        tile.place = claims.wait(tile.shortfall, tile.rank);
        tiles.push_back(std::move(tile));
    }
    std::size_t claimed = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<layer::RoomClaims::Claim>> answered;
        for (int view = 0; view < kViews; ++view) {
            for (auto i = static_cast<std::size_t>(view); i < tiles.size(); i += kViews) {
                if (auto claim = claims.claim(tiles[i].place, tiles[i].shortfall, tiles[i].rank)) {
                    answered.push_back(std::move(claim));
                }
            }
        }
        claimed = answered.size();
    }
    state.counters["claimed a frame"] = static_cast<double>(claimed);
}

/// Keeps what its layer holds and asks for none of it again.
class AsksForNoneAgain final : public test::BarePolicy {
public:
    bool asksAgainFor(const TileKey&) const override { return false; }
};

/// One look of a layer for the room of its tiles that lack it, as it makes at each update of the
/// tile system and each extraction: the layer holds the given number of tiles, one in ten of which
/// lack room, and its policy asks for none of them again, so that what is measured is how the
/// look finds them.
void findTilesThatLackRoom(benchmark::State& state) {
    const test::LogCapture quiet;
    test::MapView map;
    const std::shared_ptr<ILayer> layer = LayerFactory::CreateLayer("held");
    map.scene().addLayer(layer, false);
    layer->setLayerPolicy(std::make_shared<AsksForNoneAgain>());
    layer->setVisible(true);
    layer->setEnable(true);
    const auto count = static_cast<std::int32_t>(state.range(0));
    for (std::int32_t i = 0; i < count; ++i) {
        const auto shape = ShapeFactory::CreateShape();
        if (i % 10 == 0) {
            shape->setShortfall({.meshBytes = 1'000});
        }
        layer->addShape({17, i / 1000, i % 1000}, shape);
    }
    const auto collector = layer->getShapeCollector();
    for (auto _ : state) {
        layer->extractVisibleShape(collector);
    }
    state.counters["tiles"] = static_cast<double>(layer->getContentTiles().size());
}

BENCHMARK(extractVectorTiles)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(findTileFamily)->Arg(8)->Arg(256);
BENCHMARK(drawZoneTiles)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(lookForRoomOfWaitingTiles)->Arg(1000)->Arg(24000)->Unit(benchmark::kMillisecond);
BENCHMARK(findTilesThatLackRoom)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvex::scene
