// What FreeType does for a font from outside at each bound that FontCost keeps: the rasteriser's
// steps, a CFF glyph's charstring walk, and a glyph's components, each loaded without hinting as
// such a font is. The counters give the time of one unit of each bound.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <span>
#include <string>
#include <thread>

#include "geometry/font/CffCharstring.h"
#include "geometry/font/FontCost.h"
#include "geometry/font/FontRenderer.h"
#include "geometry/font/FtCacheContext.h"
#include "geometry/font/RasterWork.h"
#include "support/Paths.h"
#include "support/base/TempDirectory.h"
#include "support/map/ForgedFont.h"

namespace orvex::geometry::font {
namespace {

/// One face of `bytes`, in a library of its own.
class Face {
public:
    explicit Face(std::string bytes) : _bytes(std::move(bytes)) {
        FT_Init_FreeType(&_library);
        FT_New_Memory_Face(_library, reinterpret_cast<const FT_Byte*>(_bytes.data()),
                           static_cast<FT_Long>(_bytes.size()), 0, &_face);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
        FT_Done_Face(_face);
        FT_Done_FreeType(_library);
    }

    FT_Face operator->() const { return _face; }
    FT_Face get() const { return _face; }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(_bytes.data()), _bytes.size()};
    }

private:
    std::string _bytes;
    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
};

constexpr FT_Int32 kOutsideLoad = FT_LOAD_NO_BITMAP | FontCost::kUnhinted;

/// Seconds for each unit of `units` a run.
benchmark::Counter perUnit(std::uint64_t units) {
    return {static_cast<double>(units),
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert};
}

/// A zigzag of 63 points whose edges each run its whole height, drawn at the size in pixels that
/// the argument gives: about `kMaxGlyphRasterWork` at 36.
/// Renders the glyph of `character` in `face` at the size that the argument gives, again and again,
/// and counts the rasteriser's work of its outline.
void rasterise(benchmark::State& state, const Face& face, FT_ULong character) {
    FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(state.range(0)));
    const FT_UInt glyph = FT_Get_Char_Index(face.get(), character);
    FT_Load_Glyph(face.get(), glyph, kOutsideLoad);
    const std::uint64_t work = rasterWorkOf(face->glyph->outline);
    for (auto _ : state) {
        FT_Load_Glyph(face.get(), glyph, kOutsideLoad);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
    state.counters["work"] = static_cast<double>(work);
    state.counters["per unit"] = perUnit(work);
}

void RasteriseAZigzag(benchmark::State& state) {
    rasterise(state, Face(test::fontOfZigzags(1).bytes()), 'A');
}
BENCHMARK(RasteriseAZigzag)->Arg(20)->Arg(36)->Unit(benchmark::kMillisecond);

std::string bundledTextFont() {
    return test::readFile(test::bundlePath() + "/svc/fonts/Noto Sans KR Medium.otf");
}

/// A Hangul syllable of the bundled text font, whose fill costs more than its edges at large sizes,
/// at the size that the argument gives.
constexpr wchar_t kSyllable = L'\uc6b8';

void RasteriseARealGlyph(benchmark::State& state) {
    rasterise(state, Face(bundledTextFont()), kSyllable);
}
BENCHMARK(RasteriseARealGlyph)->Arg(40)->Arg(2048)->Unit(benchmark::kMillisecond);

/// A CFF glyph of 96 stems whose subroutines map them for 100 counter masks, as many times as the
/// argument: about `kMaxCharstringWork` at 10. FreeType walks it whether or not it hints.
void WalkACffGlyph(benchmark::State& state, bool isHinted) {
    const Face face(test::cffGlyphOfCounterMasks(100, {static_cast<int>(state.range(0))}));
    FT_Set_Pixel_Sizes(face.get(), 0, 20);
    const FT_UInt glyph = FT_Get_Char_Index(face.get(), 'A');
    bool isCff2 = false;
    const auto table = cffTableOf(face.bytes(), isCff2);
    const std::uint64_t work =
        CffCharstrings::read(*table, isCff2)->walk(glyph, UINT64_MAX).total();
    const FT_Int32 flags = isHinted ? FT_LOAD_NO_BITMAP : kOutsideLoad;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FT_Load_Glyph(face.get(), glyph, flags));
    }
    state.counters["work"] = static_cast<double>(work);
    state.counters["per unit"] = perUnit(work);
}
BENCHMARK_CAPTURE(WalkACffGlyph, unhinted, false)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkACffGlyph, hinted, true)->Arg(10)->Unit(benchmark::kMillisecond);

/// A composite of as many references as the argument to one glyph of one point, loaded whole:
/// `kMaxGlyphComponents` at 10,000.
void LoadAComposite(benchmark::State& state) {
    const Face face(test::compositeOfHintedLeaves(static_cast<int>(state.range(0))));
    FT_Set_Pixel_Sizes(face.get(), 0, 20);
    const FT_UInt glyph = FT_Get_Char_Index(face.get(), 'A');
    for (auto _ : state) {
        benchmark::DoNotOptimize(FT_Load_Glyph(face.get(), glyph, kOutsideLoad));
    }
    state.counters["per unit"] = perUnit(static_cast<std::uint64_t>(state.range(0)));
}
BENCHMARK(LoadAComposite)->Arg(10'000)->Unit(benchmark::kMillisecond);

/// A colour glyph of 16 layers, each a square of 127.5 em, loaded and composed by FreeType at the
/// size that the argument gives, as a colour face is drawn: its layers times its box, which
/// `FontCost::kMaxColorComposeWork` bounds, counts a unit.
void ComposeAColourGlyph(benchmark::State& state) {
    constexpr int kLayers = 16;
    const Face face(test::fontOfLayeredSquares(kLayers, 255, 1).bytes());
    FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(state.range(0)));
    const FT_UInt glyph = FT_Get_Char_Index(face.get(), 'A');
    constexpr FT_Int32 kColourLoad = FT_LOAD_COLOR | FT_LOAD_RENDER | FontCost::kUnhinted;
    FT_Load_Glyph(face.get(), glyph, kColourLoad);
    const std::uint64_t box = std::uint64_t{face->glyph->bitmap.width} * face->glyph->bitmap.rows;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FT_Load_Glyph(face.get(), glyph, kColourLoad));
    }
    state.counters["box"] = static_cast<double>(box);
    state.counters["per unit"] = perUnit(kLayers * box);
}
BENCHMARK(ComposeAColourGlyph)->Arg(2)->Arg(4)->Arg(8)->Arg(14)->Unit(benchmark::kMillisecond);

/// How long opening a font waits, at the longest, while another thread lays out text of fresh
/// glyphs in a colour font whose every glyph is 16 layers of a square of 127.5 em, at the size that
/// the argument gives. The frame thread opens the fonts that come while workers lay labels out.
void OpenAFontWhileAnotherThreadComposes(benchmark::State& state) {
    const auto context = std::make_shared<FtCacheContext>();
    context->initialize({});
    const auto squares = base::container::ByteArray::CopyOf(test::fontOfLayeredSquares().bytes());
    const auto text = base::container::ByteArray::CopyOf(bundledTextFont());
    const int size = static_cast<int>(state.range(0));
    std::atomic<bool> isDone = false;
    std::atomic<int> rounds = 0;
    std::thread worker([&] {
        // A font of a new name each round, so that every glyph is drawn anew.
        for (int round = 0; !isDone; ++round, ++rounds) {
            const auto renderer = std::make_shared<FontRenderer>();
            renderer->setFtCacheContext(context);
            renderer->loadFontFromMemory("squares" + std::to_string(round), squares);
            TextGlyphsInfo run;
            renderer->renderTextGlyphs(&run, L"ABCD", {.size = size});
        }
    });
    while (rounds == 0) {
        std::this_thread::yield();
    }
    double longest = 0;
    int opened = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            context->lookupFaceInCache("text" + std::to_string(opened++), text));
        longest = std::max(
            longest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    isDone = true;
    worker.join();
    state.counters["longest wait ms"] = longest * 1000;
    state.counters["runs composed"] = rounds.load();
}
BENCHMARK(OpenAFontWhileAnotherThreadComposes)
    ->Arg(2)
    ->Arg(8)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvex::geometry::font
