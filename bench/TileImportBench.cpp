#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "content/IContentManager.h"
#include "content/reader/map/MapReaderFactory.h"
#include "geometry/IGeometryManager.h"
#include "geometry/serialization/vyr/TileShapeData.h"
#include "geometry/style/StyleBuilder.h"
#include "graphics/buffer/MeshMemory.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileSystem.h"
#include "service/data/SampleTown.h"
#include "service/style/Styles.h"
#include "service/tiles/Tiles.h"
#include "support/base/LogCapture.h"
#include "support/readers/CountedRequest.h"
#include "support/readers/Payloads.h"
#include "support/readers/ReadingView.h"

namespace orvex {
namespace {

using namespace service::payload;

constexpr int kBlocksPerSide = 64;
constexpr double kHalfSide = service::Tile::kHalfSide;
constexpr double kBlockSide = 2 * kHalfSide / kBlocksPerSide;

/// Makes a payload, and gives the view the styles for it.
using MakePayload = std::string (*)(test::ReadingView&);

/// Calls `visit` with the lower left corner of each block of a city that fills the tile.
template <class Visit>
void forEachBlock(Visit visit) {
    for (int block = 0; block < kBlocksPerSide * kBlocksPerSide; ++block) {
        visit(block % kBlocksPerSide * kBlockSide - kHalfSide,
              block / kBlocksPerSide * kBlockSide - kHalfSide);
    }
}

Polygon houseAt(double x, double y) {
    Polygon house;
    house.rings = {{{x + 20, y + 20},
                    {x + 100, y + 20},
                    {x + 100, y + 60},
                    {x + 60, y + 60},
                    {x + 60, y + 100},
                    {x + 20, y + 100},
                    {x + 20, y + 20}}};
    return house;
}

/// 4096 footprints and 4096 cased streets with two bends each.
std::string DenseStreets(test::ReadingView&) {
    std::vector<Polygon> houses;
    std::vector<Polyline> streets;
    forEachBlock([&](double x, double y) {
        houses.push_back(houseAt(x, y));
        streets.push_back({test::kCasedRoad,
                           {{x, y + kBlockSide}, {x + 8, y + 60}, {x, y}, {x + kBlockSide, y}}});
    });
    TileWriter tile(TileKind::Vector);
    tile.addPolygons("shapes", houses);
    tile.addPolylines("shapes", streets);
    return tile.finish();
}

/// 4096 buildings of six walls.
std::string DenseBuildings(test::ReadingView&) {
    std::vector<Extrusion> houses;
    forEachBlock([&](double x, double y) { houses.push_back({houseAt(x, y), 0, 30}); });
    TileWriter tile(TileKind::VectorMesh);
    tile.addExtrusions("shapes", houses);
    return tile.finish();
}

/// The middle of the sample town, with its road names.
std::string Town(test::ReadingView& map) {
    const auto [styles, labelStyles] = geometry::builder::StyleBuilder::BuildStylesSet(
        map.view(), service::makeBaseStyle(service::Theme::Day), 1);
    const auto replace = [](const auto& manager, const auto& set) {
        set->setName(test::kLayerId);
        manager->removeStylesSet(test::kLayerId);
        manager->addStylesSet(set);
    };
    replace(map.view().getGeometryManager()->getStyleManager(), styles);
    replace(map.view().getGeometryManager()->getLabelStyleManager(), labelStyles);

    const int level = test::ReadingView::kTile.level;
    const service::Point centre = service::toWorld(service::kTownCentre);
    const scene::ITileSystem& grid = map.tileSystem();
    return service::makeBaseTile(
        service::Atlas(service::makeSampleTown()),
        {level, grid.getRow(level, centre.y), grid.getColumn(level, centre.x)});
}

/// `kCount` squares stacked over the whole tile, 27 bytes each: 100 make 2.7 kB, 2,400 64 kB.
template <int kCount>
std::string StackedSquares(test::ReadingView&) {
    const Polygon square{.style = test::kRedFill,
                         .rings = {test::ringAround(-kHalfSide, -kHalfSide, kHalfSide, kHalfSide)}};
    TileWriter tile(TileKind::Vector);
    tile.addPolygons("shapes", std::vector<Polygon>(kCount, square));
    return tile.finish();
}

/// One land polygon of 4,090 diamonds that touch at their corners, 64 kB: ear clipping's worst.
std::string TouchingDiamonds(test::ReadingView&) {
    TileWriter tile(TileKind::Vector);
    tile.addPolygons("shapes", {test::touchingDiamonds(4090, test::kRedFill)});
    return tile.finish();
}

/// A quarter of it, whose clipping took a sixteenth of the time.
std::string QuarterOfTheDiamonds(test::ReadingView&) {
    TileWriter tile(TileKind::Vector);
    tile.addPolygons("shapes", {test::touchingDiamonds(1022, test::kRedFill)});
    return tile.finish();
}

/// 8 cased roads of 2,000 points that zigzag at every point, 64 kB.
std::string ZigzagRoads(test::ReadingView&) {
    TileWriter tile(TileKind::Vector);
    tile.addPolylines("shapes", test::zigzagRoads(8, 2000, test::kCasedRoad));
    return tile.finish();
}

/// A quarter of them.
std::string QuarterOfTheZigzags(test::ReadingView&) {
    TileWriter tile(TileKind::Vector);
    tile.addPolylines("shapes", test::zigzagRoads(2, 2000, test::kCasedRoad));
    return tile.finish();
}

/// The diamonds' ring as the walls and roof of one building.
std::string DiamondBuilding(test::ReadingView&) {
    TileWriter tile(TileKind::VectorMesh);
    Polygon footprint = test::touchingDiamonds(4090, test::kRedFill);
    footprint.outlines = {{0, static_cast<std::uint16_t>(footprint.rings[0].size())}};
    tile.addExtrusions("shapes", {{footprint, 0, 30}});
    return tile.finish();
}

/// A road's name along a zigzag of `kPoints` points.
template <int kPoints>
std::string NameAlongPoints(test::ReadingView&) {
    TileLabel name{
        test::kPlainName, 4, {"Main Street"}, test::zigzagRoads(1, kPoints)[0].points, "main"};
    TileWriter tile(TileKind::Vector);
    tile.addLabels("names", {name});
    return tile.finish();
}

/// A name of `kLetters` letters along a line of two points.
template <int kLetters>
std::string NameOfLetters(test::ReadingView&) {
    std::string text;
    for (int i = 0; i < kLetters; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    TileWriter tile(TileKind::Vector);
    tile.addLabels("names", {{test::kPlainName, 4, {text}, {{-4000, 0}, {4000, 0}}, "long"}});
    return tile.finish();
}

const test::ReadingViewOptions kView{.size = 64, .unitsPerTile = 2 * kHalfSide};

/// The worker's share.
void ImportTile(benchmark::State& state, MakePayload makePayload) {
    test::ReadingView map(kView);
    const std::string payload = makePayload(map);
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.import(payload));
    }
    state.counters["payload"] = payload.size();
}

/// The frame's share, for which it has a millisecond.
void TileToShape(benchmark::State& state, MakePayload makePayload) {
    test::ReadingView map(kView);
    const auto data = map.import(makePayload(map));
    for (auto _ : state) {
        benchmark::DoNotOptimize(toShape(*data, map.view()));
    }
}

/// The worker's share after the import: the meshes cut into parts that culling and picking test.
void PrepareMeshes(benchmark::State& state, MakePayload makePayload) {
    test::ReadingView map(kView);
    const std::string payload = makePayload(map);
    const double tileSize =
        map.tileSystem().getTileInfoPerLevel(test::ReadingView::kTile.level)->tileSize;
    for (auto _ : state) {
        state.PauseTiming();
        const auto data = std::dynamic_pointer_cast<geometry::serialization::vyr::TileShapeData>(
            map.import(payload));
        state.ResumeTiming();
        data->prepareMeshes(tileSize);
    }
}
BENCHMARK_CAPTURE(PrepareMeshes, ZigzagRoads, ZigzagRoads)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrepareMeshes, QuarterOfTheZigzags, QuarterOfTheZigzags)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrepareMeshes, DenseStreets, DenseStreets)->Unit(benchmark::kMillisecond);

/// The whole read by the layer's reader: the import and the meshes' parts on a worker, the shape on
/// the frame thread.
void ReadTile(benchmark::State& state, MakePayload makePayload) {
    test::ReadingView map(kView);
    const auto reader =
        map.add(content::factory::ReaderFactory::CreateVyrTypeReaderToShape(&map.view(), "tiles"));
    const std::string payload = makePayload(map);
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.read(*reader, payload));
    }
}
BENCHMARK_CAPTURE(ReadTile, ZigzagRoads, ZigzagRoads)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadTile, QuarterOfTheZigzags, QuarterOfTheZigzags)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadTile, TouchingDiamonds, TouchingDiamonds)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadTile, DiamondBuilding, DiamondBuilding)->Unit(benchmark::kMillisecond);

/// The process's resident memory, in MiB.
double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    double resident = 0;
    statm >> pages >> resident;
    constexpr double kPageMiB = 4096.0 / (1 << 20);
    return resident * kPageMiB;
}

/// So many tiles of roads that turn at every point, all held at once, as the layers of a view hold
/// theirs: what their meshes take among the meshes of the process, how many lacked room for some
/// of them, and the resident memory of the process.
void HoldZigzagTiles(benchmark::State& state) {
    const test::LogCapture quiet;
    test::ReadingView map(kView);
    const auto reader =
        map.add(content::factory::ReaderFactory::CreateVyrTypeReaderToShape(&map.view(), "tiles"));
    const std::string payload = ZigzagRoads(map);
    for (auto _ : state) {
        std::vector<std::shared_ptr<scene::IShape>> tiles;
        int partial = 0;
        for (int i = 0; i < state.range(0); ++i) {
            tiles.push_back(std::dynamic_pointer_cast<scene::IShape>(map.read(*reader, payload)));
            partial += tiles.back() && !tiles.back()->getShortfall().isWhole();
        }
        state.counters["meshes_MiB"] =
            static_cast<double>(graphics::buffer::MeshMemory::process().held()) / (1 << 20);
        state.counters["partial"] = partial;
        state.counters["resident_MiB"] = residentMiB();
    }
}
BENCHMARK(HoldZigzagTiles)->Arg(40)->Arg(160)->Iterations(1)->Unit(benchmark::kMillisecond);

/// How long the view's content manager takes to let go, as its owner does when the engine stops or
/// the view is removed, while a reader's worker builds the tile of touching diamonds.
void ReleaseWhileAWorkerBuilds(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        test::ReadingView map(kView);
        const auto reader = map.add(
            content::factory::ReaderFactory::CreateVyrTypeReaderToShape(&map.view(), "tiles"));
        reader->setOption(std::make_shared<content::LoadingOption>(content::LoadingOption{
            .tileKey = test::ReadingView::kTile, .layerId = test::kLayerId}));
        const auto request = std::make_shared<test::CountedRequest>();
        reader->read(content::ByteArray::CopyOf(TouchingDiamonds(map)), request,
                     [](const auto&) {});
        // The worker has begun once it has looked at the request, and is well into the polygon
        // a few milliseconds later.
        while (request->asked() == 0) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.ResumeTiming();
        request->cancel();
        map.content().release();
    }
}
BENCHMARK(ReleaseWhileAWorkerBuilds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_CAPTURE(ImportTile, Town, Town);
BENCHMARK_CAPTURE(ImportTile, DenseStreets, DenseStreets);
BENCHMARK_CAPTURE(ImportTile, DenseBuildings, DenseBuildings);
BENCHMARK_CAPTURE(ImportTile, TouchingDiamonds, TouchingDiamonds)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportTile, QuarterOfTheDiamonds, QuarterOfTheDiamonds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportTile, DiamondBuilding, DiamondBuilding)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportTile, ZigzagRoads, ZigzagRoads)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportTile, QuarterOfTheZigzags, QuarterOfTheZigzags)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportTile, NameAlong16000Points, NameAlongPoints<16000>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportTile, NameAlong4000Points, NameAlongPoints<4000>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportTile, NameOf16000Letters, NameOfLetters<16000>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportTile, NameOf4000Letters, NameOfLetters<4000>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TileToShape, Town, Town);
BENCHMARK_CAPTURE(TileToShape, DenseStreets, DenseStreets);
BENCHMARK_CAPTURE(TileToShape, DenseBuildings, DenseBuildings);

/// The frame's drawing of the tile alone, which fills the middle half of a screen of 1,024 pixels:
/// what its fills cost follows the pixels that they cover.
void DrawTile(benchmark::State& state, MakePayload makePayload) {
    test::ReadingView map({.size = 1024, .unitsPerTile = 2 * kHalfSide});
    const auto shape = toShape(*map.import(makePayload(map)), map.view());
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.show({shape}, "vector"));
    }
}
BENCHMARK_CAPTURE(DrawTile, Town, Town)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawTile, HundredStackedSquares, StackedSquares<100>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawTile, StackedSquaresOf64kB, StackedSquares<2400>)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvex
