#include <benchmark/benchmark.h>

#include "geometry/font/TextField.h"
#include "geometry/line/processing/DfPolylineBuffering.h"
#include "geometry/style/Baking.h"
#include "geometry/style/StyleFactory.h"
#include "support/map/TestFonts.h"

namespace orvex::geometry {
namespace {

void drawOutlined(const test::TestFonts& fonts, std::wstring text) {
    font::TextField field(fonts.manager);
    field.setText(std::move(text));
    field.setSize(26);
    field.setStroke(2);
    const auto size = field.getPixelSize();
    const auto image = style::makeClearImage(size.width, size.height);
    field.drawBitmap(image.get(), {0, 0});
    benchmark::DoNotOptimize(image->getBuffer());
}

/// A label of six characters that have been seen before, as nearly all have.
void LabelOfCachedGlyphs(benchmark::State& state) {
    static const test::TestFonts fonts;
    for (auto _ : state) {
        drawOutlined(fonts, L"서울역사박물");
    }
}
BENCHMARK(LabelOfCachedGlyphs)->Threads(1)->Threads(4);

/// The same, walking through more syllables than the cache holds.
void LabelOfNewGlyphs(benchmark::State& state) {
    constexpr int kSyllables = 11172;
    const test::TestFonts fonts;
    int next = 0;
    for (auto _ : state) {
        std::wstring text(6, L' ');
        for (wchar_t& character : text) {
            character = L'가' + next++ % kSyllables;
        }
        drawOutlined(fonts, std::move(text));
    }
}
BENCHMARK(LabelOfNewGlyphs);

/// A road with a corner at every point, into a buffer of its own as in a tile.
void StrokeZigzag(benchmark::State& state) {
    using Stroker = line::processing::DfPolylineBufferingT<float>;

    std::vector<math::Vector2f> points;
    for (int i = 0; i < state.range(0); ++i) {
        points.emplace_back(i, i % 2);
    }
    const auto style = factory::StyleFactory::CreatePalleteStyle({});
    line::TesselatedLineT<float> road{{}, style.get(), true, true};
    for (auto _ : state) {
        std::vector<buffer::DFVertexT<float>> vertices;
        std::vector<std::uint16_t> indices;
        Stroker::Param param{.vertices = &vertices, .indices = &indices};
        line::TesselatedLineT<float>::MakeTesselatedLine(&road, 0, 1, 0, points);
        Stroker::MakeVertices(&param, road);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StrokeZigzag)->Arg(4)->Arg(100);

}  // namespace
}  // namespace orvex::geometry
