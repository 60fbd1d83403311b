// The map with its labels' font served by the font endpoint, as a hostile map service would serve
// it: what laying out the labels costs the map, and how long the engine takes to stop while it
// does. Each font stands for a way in which a font of a few kilobytes once cost the map a minute.

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Measures.h"
#include "app/IAppEngine.h"
#include "common/StringUtils.h"
#include "geometry/font/IFontManager.h"
#include "image/PixelFormat.h"
#include "service/Json.h"
#include "service/data/Geometry.h"
#include "service/data/SampleTown.h"
#include "service/style/Styles.h"
#include "support/Paths.h"
#include "support/base/LogCapture.h"
#include "support/base/TempDirectory.h"
#include "support/base/WaitUntil.h"
#include "support/config/TownView.h"
#include "support/content/Assets.h"
#include "support/map/ForgedFont.h"
#include "support/map/ForgedPostScriptFont.h"

namespace orvex {
namespace {

using bench::cpuSeconds;
using bench::resetResidentPeak;
using bench::residentMegabytes;

constexpr const char* kFontName = "Served";

/// Every character that the sample town's names have, and those that the renderer stands in
/// for missing ones and ellipses.
std::u32string townCharacters() {
    std::set<char32_t> characters{U'.', U'?', U' '};
    for (const service::Feature& feature : service::makeSampleTown()) {
        for (const std::string* name : {&feature.name, &feature.englishName}) {
            for (const wchar_t character : common::StringUtils::Utf8ToUtf16(*name)) {
                characters.insert(static_cast<char32_t>(character));
            }
        }
    }
    return {characters.begin(), characters.end()};
}

/// A TrueType font in which each of the town's characters is its own glyph of 531 points whose
/// program calls functions that shift its zone, to FreeType's cap on the opcodes of a program.
std::string fontOfLoopingGlyphs() {
    test::ForgedFont font;
    font.glyphs.resize(1);
    test::addZoneShifts(font, test::ZoneShifts::InAGlyphProgram, 531, 10);
    const test::ForgedFont::Glyph looping = font.glyphs.back();
    font.characters.clear();
    for (const char32_t character : townCharacters()) {
        font.glyphs.push_back(looping);
        font.characters.emplace_back(character, static_cast<std::uint16_t>(font.glyphs.size() - 1));
    }
    return font.bytes();
}

/// A TrueType font of one glyph, which every character of the town shows, whose programs shift a
/// zone as `where` says.
test::ForgedFont fontThatShifts(test::ZoneShifts where, int points, int levels) {
    test::ForgedFont font;
    font.glyphs.resize(1);
    test::addZoneShifts(font, where, points, levels);
    font.characters.clear();
    for (const char32_t character : townCharacters()) {
        font.characters.emplace_back(character, 1);
    }
    return font;
}

std::string fontName(int index) {
    return index == 0 ? kFontName : kFontName + std::to_string(index + 1);
}

std::string fontPath(int index) {
    return "/mapstyle/z/font/" + fontName(index) + ".otf";
}

/// The served label style, with every text drawn in one of `fonts` served fonts: the labels of
/// each category in one, in turn.
Json::Value labelStyleInTheServedFont(const std::string& path, int fonts = 1) {
    const bool isNight = path.find("/night") != std::string::npos;
    double scale = 1.0;
    for (const auto& [suffix, each] :
         {std::pair("@1.5x", 0.8), std::pair("@2.5x", 1.25), std::pair("@3x", 1.5)}) {
        if (path.find(suffix) != std::string::npos) {
            scale = each;
        }
    }
    Json::Value style =
        service::makeLabelStyle(isNight ? service::Theme::Night : service::Theme::Day, scale);
    for (int font = 0; font < fonts; ++font) {
        style["font_set"][std::to_string(font + 1)] = fontName(font);
    }
    int category = 0;
    for (Json::Value& set : style["style_set"]) {
        for (Json::Value& levels : set["styles"]) {
            for (Json::Value& look : levels) {
                if (look.isMember("size")) {
                    look["font_id"] = 1 + category % fonts;
                }
            }
            ++category;
        }
    }
    return style;
}

std::string realFont() {
    return test::readFile(test::bundlePath() + "/svc/fonts/Noto Sans KR Medium.otf");
}

/// What a town shows and where it is looked at.
struct TownScene {
    std::string name;  ///< Tells one scene from another.
    /// The sample town if empty.
    std::vector<service::Feature> features;
    int level = 16;

    test::TownView make() const { return test::TownView({.features = features}); }
    void open(test::TownView& town) const {
        town.open();
        if (level != 16) {
            town.lookAt(level);
        }
    }
};

const TownScene& sampleTown() {
    static const TownScene scene{.name = "the sample town"};
    return scene;
}

/// The scene in the default font, as every label in a font that is refused is drawn, and where
/// the service's label style is.
struct RealTown {
    test::Picture picture;
    std::string labelStylePath;
};

const RealTown& realTown(const TownScene& scene) {
    static std::map<std::string, RealTown> towns;
    if (const auto found = towns.find(scene.name); found != towns.end()) {
        return found->second;
    }
    test::TownView town = scene.make();
    scene.open(town);
    town.settle();
    town.engine.finishProcessing();
    RealTown real{town.settle(), {}};
    for (const service::Request& request : town.server().requests()) {
        if (request.path.find("/styles/landcover_label/") != std::string::npos) {
            real.labelStylePath = request.path;
        }
    }
    return towns.emplace(scene.name, std::move(real)).first->second;
}

/// The scene with its labels in `fonts`, each served under a name of its own, looked at until
/// the fonts have come and everything has been drawn, or, if `stopsEarly`, stopped in the frames
/// after they have come, while their labels are laid out.
void townInServedFonts(benchmark::State& state, const TownScene& scene,
                       const std::vector<std::string>& served, bool stopsEarly,
                       const std::string& name) {
    const RealTown& real = realTown(scene);
    const int count = static_cast<int>(served.size());
    for (auto _ : state) {
        resetResidentPeak();
        const test::LogCapture quiet;
        test::TownView town = scene.make();
        town.serve(real.labelStylePath,
                   service::toText(labelStyleInTheServedFont(real.labelStylePath, count)));
        for (int font = 0; font < count; ++font) {
            town.serve(fontPath(font), served[static_cast<std::size_t>(font)]);
        }
        const double startCpu = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        scene.open(town);
        auto& fonts = *town.engine->getFontManager();
        // A download has ended when its font opens, or when it is known not to.
        const auto hasCome = [&](int font) {
            const std::string served = fontName(font);
            std::string failed = "font download failed[";
            failed += service::MapService::FontEndpoint(town.url(""));
            failed += "][";
            failed += served;
            failed += ']';
            // Or when it has come and been refused.
            const std::string refused = "font " + served + " ";
            return fonts.getFont(served) != fonts.getFont("") || quiet.contains(failed) ||
                   std::ranges::any_of(quiet.lines(), [&](const std::string& line) {
                       return line.find(refused) != std::string::npos &&
                              line.find("not opened") != std::string::npos;
                   });
        };
        const auto isLoaded = [&] {
            int loaded = 0;
            for (int font = 0; font < count; ++font) {
                loaded += fonts.getFont(fontName(font)) != fonts.getFont("");
            }
            return loaded;
        };
        // The longest frame of those that this loop times: until the fonts have come, and after.
        double longestFrame = 0;
        const auto timedFrame = [&] {
            const auto begin = std::chrono::steady_clock::now();
            town.engine.frame();
            longestFrame = std::max(
                longestFrame,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        };
        const bool fontsCame = test::waitUntil([&] {
            timedFrame();
            for (int font = 0; font < count; ++font) {
                if (!hasCome(font)) {
                    return false;
                }
            }
            return true;
        });
        if (stopsEarly) {
            for (int frame = 0; frame < 10; ++frame) {
                timedFrame();
            }
        } else {
            for (int frame = 0; frame < 100; ++frame) {
                timedFrame();
            }
            // Labels are laid out on the processing thread, which draws nothing while it works.
            town.settle();
            town.engine.finishProcessing();
            const test::Picture picture = town.settle();
            if (const char* folder = std::getenv("ORVEX_BENCH_PICTURES")) {
                picture.writePng(std::string(folder) + "/" + name + ".png");
            }
            state.counters["differing pixels"] = picture.countDifferences(real.picture);
        }
        const double cpu = cpuSeconds() - startCpu;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["loaded"] = isLoaded();
        const auto stopping = std::chrono::steady_clock::now();
        town.engine->stop();
        state.counters["stop s"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stopping).count();
        state.counters["CPU s"] = cpu;
        state.counters["longest frame s"] = longestFrame;
        state.counters["wall s"] = wall;
        state.counters["fonts came"] = fontsCame;
        state.counters["errors"] = static_cast<double>(quiet.count("[E]"));
        if (std::getenv("ORVEX_BENCH_ERRORS")) {
            for (const std::string& line : quiet.lines()) {
                if (line.starts_with("[E]")) {
                    std::fprintf(stderr, "%s\n", line.substr(0, 300).c_str());
                }
            }
        }
        state.counters["peak resident MB"] = residentMegabytes("VmHWM");
    }
}

void townInAServedFont(benchmark::State& state, const std::string& font, bool stopsEarly,
                       const std::string& name) {
    townInServedFonts(state, sampleTown(), {font}, stopsEarly, name);
}

/// A colour font in which each of the town's characters is a glyph of its own, of 16 layers each
/// the same square of 127.5 em, which FreeType would compose over the square's whole box once a
/// layer.
std::string fontOfLayeredSquares() {
    // The square alone, and then a glyph of it for each character.
    test::ForgedFont font = test::fontOfLayeredSquares(16, 255, 0);
    font.glyphs.resize(2);
    font.characters.clear();
    font.colorLayers.clear();
    const std::vector<std::uint16_t> squares(16, 1);
    for (const char32_t character : townCharacters()) {
        const auto glyph = static_cast<std::uint16_t>(font.glyphs.size());
        font.glyphs.emplace_back();
        font.characters.emplace_back(character, glyph);
        font.colorLayers.emplace_back(glyph, squares);
    }
    return font.bytes();
}

std::string type42OfAGlyphProgramThatShifts() {
    return test::type42Of(fontThatShifts(test::ZoneShifts::InAGlyphProgram, 32756, 7));
}

std::string type42OfAControlValueProgramThatShifts() {
    return test::type42Of(fontThatShifts(test::ZoneShifts::InTheControlValueProgram, 32000, 8));
}

std::string type1OfStemsAndMoves() {
    return test::type1Font(96, 65536);
}

void settled(benchmark::State& state, std::string (*make)(), const char* name) {
    townInAServedFont(state, make(), false, name);
}

void stoppedAsItLaysOut(benchmark::State& state, std::string (*make)(), const char* name) {
    townInAServedFont(state, make(), true, name);
}

/// Hangul syllable `index`, counted from the first, in UTF-8.
std::string syllable(int index) {
    const auto code = static_cast<std::uint32_t>(0xAC00 + index);
    return {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
            static_cast<char>(0x80 | (code & 0x3F))};
}

/// The sample town whose POIs are 900 others, in a square of 150 m at its middle, which the
/// deepest levels show all of: each is named by a syllable of its own, one of the first 900, and
/// the first syllable after it.
const TownScene& townOf900Pois() {
    static const TownScene scene = [] {
        constexpr int kPois = 900;
        constexpr int kSide = 30;
        constexpr double kSpacing = 5;
        TownScene town{.name = "900 POIs", .features = service::makeSampleTown(), .level = 18};
        std::erase_if(town.features, [](const service::Feature& feature) {
            return feature.kind == service::Kind::Poi;
        });
        const service::Point middle = service::toWorld(service::kTownCentre);
        for (int i = 0; i < kPois; ++i) {
            service::Feature& poi = town.features.emplace_back();
            poi.kind = service::Kind::Poi;
            poi.paths = {{{middle.x + kSpacing * (i % kSide - kSide / 2),
                           middle.y + kSpacing * (i / kSide - kSide / 2)}}};
            poi.name = syllable(i) + syllable(0);
            poi.poiClass = static_cast<std::size_t>(i) % service::kPoiClasses.size();
        }
        return town;
    }();
    return scene;
}

/// Every character of ASCII and the first 900 Hangul syllables, each a glyph of its own of 16
/// layers of a square of `halfEms` / 2 em.
std::string layeredSquaresOfEverySyllable(int halfEms, const std::string& family) {
    test::ForgedFont font = test::fontOfLayeredSquares(16, halfEms, 900);
    font.familyName = family;
    return font.bytes();
}

/// The squares of 127.5 em: what no label can show.
std::string squaresPastEveryBound(const std::string& family = "Squares") {
    return layeredSquaresOfEverySyllable(255, family);
}

/// Squares of 11.5 em, whose glyphs at the labels' size of 22 pixels are boxes of 253 pixels: 16
/// layers of them are as much as a glyph, and as a run, may have FreeType compose.
std::string squaresAtTheirBound() {
    return layeredSquaresOfEverySyllable(23, "Squares");
}

/// The labels' size, in pixels to the em: the one size that a font of pictures is drawn at.
constexpr int kLabelPixels = 22;

/// An sbix font whose every character is one picture of an atlas page, the largest that a colour
/// glyph may be.
std::string picturesOfAPage() {
    return test::sbixFontOf(test::makePng(1024, 1024, image::PixelFormat::RGBA, 0xC03020FF),
                            kLabelPixels);
}

/// A font of colour bitmaps of the other format at the labels' size, whose every character is one
/// picture of 255 pixels a side, the largest that its metrics can claim.
std::string picturesAtTheirBound() {
    return test::cbdtFontOf(test::makePng(255, 255, image::PixelFormat::RGBA, 0xC03020FF), 255, 255,
                            kLabelPixels, true);
}

void poisInFonts(benchmark::State& state, std::vector<std::string> fonts, const char* name) {
    townInServedFonts(state, townOf900Pois(), fonts, state.range(0) != 0, name);
}

// The town of 900 POIs in the real font, in a font of squares past every bound, in three of them,
// in squares at the bounds of a glyph and a run, in pictures of an atlas page and in the largest
// pictures of the other format; settled (0) or stopped as their labels are laid out (1).
#define POIS_IN(name, ...)                                                             \
    BENCHMARK_CAPTURE(poisInFonts, name, std::vector<std::string>{__VA_ARGS__}, #name) \
        ->ArgName("stopped")                                                           \
        ->Arg(0)                                                                       \
        ->Arg(1)                                                                       \
        ->Iterations(1)                                                                \
        ->Unit(benchmark::kSecond)                                                     \
        ->UseRealTime()
POIS_IN(realFont, realFont());
POIS_IN(squaresPastEveryBound, squaresPastEveryBound());
POIS_IN(threeFontsOfSquares, squaresPastEveryBound("Squares"), squaresPastEveryBound("Squares 2"),
        squaresPastEveryBound("Squares 3"));
POIS_IN(squaresAtTheirBound, squaresAtTheirBound());
POIS_IN(picturesOfAPage, picturesOfAPage());
POIS_IN(picturesAtTheirBound, picturesAtTheirBound());

// A real font; a TrueType font of each character a glyph of 531 points that loops; a Type 42 font
// whose glyph program shifts 32,756 points 16,384 times; one whose control value program shifts a
// twilight zone of 32,000 points 65,536 times; and a Type 1 font of 96 stems and 65,536 moves.
#define TOWN_IN(font)                                        \
    BENCHMARK_CAPTURE(settled, font, font, #font)            \
        ->Iterations(1)                                      \
        ->Unit(benchmark::kSecond)                           \
        ->UseRealTime();                                     \
    BENCHMARK_CAPTURE(stoppedAsItLaysOut, font, font, #font) \
        ->Iterations(1)                                      \
        ->Unit(benchmark::kSecond)                           \
        ->UseRealTime()
TOWN_IN(realFont);
TOWN_IN(fontOfLoopingGlyphs);
TOWN_IN(type42OfAGlyphProgramThatShifts);
TOWN_IN(type42OfAControlValueProgramThatShifts);
TOWN_IN(type1OfStemsAndMoves);
TOWN_IN(fontOfLayeredSquares);

}  // namespace
}  // namespace orvex
