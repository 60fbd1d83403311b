#include <benchmark/benchmark.h>

#include "geometry/IGeometryManager.h"
#include "geometry/style/StyleBuilder.h"
#include "service/data/SampleTown.h"
#include "service/style/Styles.h"
#include "service/tiles/Tiles.h"
#include "support/readers/ReadingView.h"

namespace orvex {
namespace {

using MakeTile = std::string (*)(const service::Atlas&, const service::Tile&);
using MakeStyle = Json::Value (*)(service::Theme);

/// The middle of the sample town as one tile, and a view that has the service's styles for it.
class TownTile {
public:
    TownTile(MakeTile makeTile, MakeStyle makeStyle, int level)
        : map({.size = 64, .unitsPerTile = 2 * service::Tile::kHalfSide}) {
        const service::Point centre = service::toWorld(service::kTownCentre);
        const scene::ITileSystem& grid = map.tileSystem();
        payload = makeTile(service::Atlas(service::makeSampleTown()),
                           {level, grid.getRow(level, centre.y), grid.getColumn(level, centre.x)});

        const auto [styles, labelStyles] = geometry::builder::StyleBuilder::BuildStylesSet(
            map.view(), makeStyle(service::Theme::Day), 1);
        styles->setName(test::kLayerId);
        labelStyles->setName(test::kLayerId);
        const geometry::IGeometryManager& geometry = *map.view().getGeometryManager();
        geometry.getStyleManager()->removeStylesSet(test::kLayerId);
        geometry.getStyleManager()->addStylesSet(styles);
        geometry.getLabelStyleManager()->removeStylesSet(test::kLayerId);
        geometry.getLabelStyleManager()->addStylesSet(labelStyles);
    }

    test::ReadingView map;
    std::string payload;
};

/// The worker's share.
void ImportTile(benchmark::State& state, MakeTile makeTile, MakeStyle makeStyle, int level) {
    TownTile tile(makeTile, makeStyle, level);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tile.map.import(tile.payload));
    }
    state.SetBytesProcessed(state.iterations() * tile.payload.size());
    state.counters["payload"] = tile.payload.size();
}

/// The frame's share, for which it has a millisecond.
void TileToShape(benchmark::State& state, MakeTile makeTile, MakeStyle makeStyle, int level) {
    TownTile tile(makeTile, makeStyle, level);
    const auto data = tile.map.import(tile.payload);
    for (auto _ : state) {
        benchmark::DoNotOptimize(toShape(*data, tile.map.view()));
    }
}

BENCHMARK_CAPTURE(ImportTile, Roads, service::makeBaseTile, service::makeBaseStyle, 14);
BENCHMARK_CAPTURE(ImportTile, NamedRoads, service::makeBaseTile, service::makeBaseStyle, 16);
BENCHMARK_CAPTURE(ImportTile, Footprints, service::makeFootprintTile, service::makeFootprintStyle,
                  15);
BENCHMARK_CAPTURE(ImportTile, Buildings, service::makeBuildingTile, service::makeBuildingStyle, 15);
BENCHMARK_CAPTURE(TileToShape, Roads, service::makeBaseTile, service::makeBaseStyle, 14);
BENCHMARK_CAPTURE(TileToShape, Buildings, service::makeBuildingTile, service::makeBuildingStyle,
                  15);

}  // namespace
}  // namespace orvex
