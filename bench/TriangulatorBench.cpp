#include <benchmark/benchmark.h>

#include <random>

#include "geometry/builder/Triangulator.h"

namespace orvex {
namespace {

/// A ring with a rough edge, from the size of a house to that of a lake.
void TriangulateRing(benchmark::State& state) {
    const auto corners = static_cast<std::uint16_t>(state.range(0));
    std::mt19937 random;
    std::uniform_real_distribution<float> radius(4000 - 20000.0f / corners, 4000);
    std::vector<math::Vector2f> points;
    for (int i = 0; i < corners; ++i) {
        points.push_back(math::Vector2f(radius(random), 0).rotate(math::TWO_PI * i / corners));
    }

    std::vector<std::uint16_t> indices;
    for (auto _ : state) {
        geometry::polygon::processing::TriangulatorT<float>::ClipEars(&indices, points,
                                                                      {&corners, 1});
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(state.iterations() * corners);
}
BENCHMARK(TriangulateRing)->Arg(8)->Arg(80)->Arg(1000)->Arg(16000);

}  // namespace
}  // namespace orvex
