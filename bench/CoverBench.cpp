// A view's cover table where tiles wait at their places at the horizon, each place full of the
// lines of another layer's tile, while the foreground's deeper places draw: what the layers' look
// at each waiting tile takes, as every frame makes one, by how many deeper places draw, and by how
// many layers wait at each place.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "scene/TileKey.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/CoverTable.h"

namespace orvex {
namespace {

using scene::TileKey;
using scene::node::shape::PlaceCover;
using scene::terrain::CoverTable;

/// Each tile's lines cover its place two thirds of what the lines of a place may take, so that
/// two layers' tiles cannot share one.
constexpr PlaceCover kLines{.times = scene::terrain::kMaxViewLineCover * 2 / 3,
                            .lines = scene::terrain::kMaxViewLineCover * 2 / 3,
                            .indices = 100};
constexpr int kHorizonPlaces = 1000;

void coverOfTilesWaitingAtTheHorizon(benchmark::State& state) {
    const auto deeperPlaces = static_cast<std::int32_t>(state.range(0));
    const std::array<int, 3> layers{};  // Their addresses are the holders.
    CoverTable cover;
    std::vector<std::pair<TileKey, double>> places;
    // The foreground at level 17, in rows of 100 places, and the horizon at level 16 beyond it.
    for (std::int32_t i = 0; i < deeperPlaces; ++i) {
        places.emplace_back(TileKey{17, i / 100, i % 100}, 1.0 + i);
    }
    for (std::int32_t i = 0; i < kHorizonPlaces; ++i) {
        places.emplace_back(TileKey{16, 1000 + i / 100, i % 100}, 1e6 + i);
    }
    cover.showPlaces(places);
    for (const auto& [key, distance] : places) {
        cover.admit(&layers[0], key,
                    key.level == 17 ? PlaceCover{.times = 1, .indices = 6} : kLines);
    }
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kHorizonPlaces; ++i) {
            benchmark::DoNotOptimize(
                cover.admit(&layers[1], TileKey{16, 1000 + i / 100, i % 100}, kLines));
        }
    }
    state.SetItemsProcessed(state.iterations() * kHorizonPlaces);
}

BENCHMARK(coverOfTilesWaitingAtTheHorizon)->ArgName("deeper places")->Arg(1000)->Arg(10000);

/// The horizon's places, each full of one layer's lines, where every other layer's tile waits.
void coverOfLayersWaitingAtEachPlace(benchmark::State& state) {
    const auto layerCount = static_cast<std::size_t>(state.range(0));
    const std::vector<int> layers(layerCount);  // Their addresses are the holders.
    CoverTable cover;
    std::vector<std::pair<TileKey, double>> places;
    for (std::int32_t i = 0; i < kHorizonPlaces; ++i) {
        places.emplace_back(TileKey{16, 1000 + i / 100, i % 100}, 1e6 + i);
    }
    cover.showPlaces(places);
    for (const int& layer : layers) {
        for (const auto& [key, distance] : places) {
            cover.admit(&layer, key, kLines);
        }
    }
    for (auto _ : state) {
        for (std::size_t layer = 1; layer < layerCount; ++layer) {
            for (const auto& [key, distance] : places) {
                benchmark::DoNotOptimize(cover.admit(&layers[layer], key, kLines));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kHorizonPlaces *
                            static_cast<std::int64_t>(layerCount - 1));
}

BENCHMARK(coverOfLayersWaitingAtEachPlace)->ArgName("layers")->Arg(2)->Arg(30);

}  // namespace
}  // namespace orvex
