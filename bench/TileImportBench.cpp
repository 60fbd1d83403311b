#include <benchmark/benchmark.h>

#include "geometry/IGeometryManager.h"
#include "geometry/style/StyleBuilder.h"
#include "service/data/SampleTown.h"
#include "service/style/Styles.h"
#include "service/tiles/Tiles.h"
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

BENCHMARK_CAPTURE(ImportTile, Town, Town);
BENCHMARK_CAPTURE(ImportTile, DenseStreets, DenseStreets);
BENCHMARK_CAPTURE(ImportTile, DenseBuildings, DenseBuildings);
BENCHMARK_CAPTURE(TileToShape, Town, Town);
BENCHMARK_CAPTURE(TileToShape, DenseStreets, DenseStreets);
BENCHMARK_CAPTURE(TileToShape, DenseBuildings, DenseBuildings);

}  // namespace
}  // namespace orvex
