// The map with its labels' font served by the font endpoint, as a hostile map service would serve
// it: what laying out the labels costs the map, and how long the engine takes to stop while it
// does. Each font stands for a way in which a font of a few kilobytes once cost the map a minute.

#include <benchmark/benchmark.h>
#include <json/value.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>

#include "app/IAppEngine.h"
#include "common/StringUtils.h"
#include "geometry/font/IFontManager.h"
#include "service/Json.h"
#include "service/data/SampleTown.h"
#include "service/style/Styles.h"
#include "support/Paths.h"
#include "support/base/LogCapture.h"
#include "support/base/TempDirectory.h"
#include "support/base/WaitUntil.h"
#include "support/config/TownView.h"
#include "support/map/ForgedFont.h"
#include "support/map/ForgedPostScriptFont.h"

namespace orvex {
namespace {

constexpr const char* kFontName = "Served";
constexpr const char* kFontPath = "/mapstyle/z/font/Served.otf";

/// Seconds of CPU that the process has had, on every thread.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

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

/// The served label style, with every text drawn in the served font.
Json::Value labelStyleInTheServedFont(const std::string& path) {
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
    style["font_set"]["1"] = kFontName;
    for (Json::Value& set : style["style_set"]) {
        for (Json::Value& levels : set["styles"]) {
            for (Json::Value& look : levels) {
                if (look.isMember("size")) {
                    look["font_id"] = 1;
                }
            }
        }
    }
    return style;
}

std::string realFont() {
    return test::readFile(test::bundlePath() + "/svc/fonts/Noto Sans KR Medium.otf");
}

/// The town in the default font, as every label in a font that is refused is drawn.
const test::Picture& realPicture() {
    static const test::Picture picture = [] {
        test::TownView town;
        town.open();
        town.settle();
        return town.settle();
    }();
    return picture;
}

/// Where the service's label style is.
const std::string& labelStylePath() {
    static const std::string path = [] {
        test::TownView town;
        town.open();
        town.settle();
        for (const service::Request& request : town.server().requests()) {
            if (request.path.find("/styles/landcover_label/") != std::string::npos) {
                return request.path;
            }
        }
        return std::string();
    }();
    return path;
}

/// The town with its labels in `font`, looked at until the font has come and everything has been
/// drawn, or, if `stopsEarly`, stopped in the frames after the font has come, while its labels are
/// laid out.
void townInAServedFont(benchmark::State& state, const std::string& font, bool stopsEarly,
                       const std::string& name) {
    const std::string stylePath = labelStylePath();
    const test::Picture& real = realPicture();
    for (auto _ : state) {
        const test::LogCapture quiet;
        test::TownView town;
        town.serve(stylePath, service::toText(labelStyleInTheServedFont(stylePath)));
        town.serve(kFontPath, font);
        const double startCpu = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        town.open();
        auto& fonts = *town.engine->getFontManager();
        // Its download has ended when the font opens, or when it is known not to.
        std::string failed = "font download failed[";
        failed += service::MapService::FontEndpoint(town.url(""));
        failed += "][";
        failed += kFontName;
        failed += ']';
        // The longest frame of those that this loop times: until the font has come, and after.
        double longestFrame = 0;
        const auto timedFrame = [&] {
            const auto begin = std::chrono::steady_clock::now();
            town.engine.frame();
            longestFrame = std::max(
                longestFrame,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        };
        const bool fontCame = test::waitUntil([&] {
            timedFrame();
            return fonts.getFont(kFontName) != fonts.getFont("") || quiet.contains(failed);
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
            state.counters["differing pixels"] = picture.countDifferences(real);
        }
        const double cpu = cpuSeconds() - startCpu;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["loaded"] = fonts.getFont(kFontName) != fonts.getFont("");
        const auto stopping = std::chrono::steady_clock::now();
        town.engine->stop();
        state.counters["stop s"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stopping).count();
        state.counters["CPU s"] = cpu;
        state.counters["longest frame s"] = longestFrame;
        state.counters["wall s"] = wall;
        state.counters["font came"] = fontCame;
        state.counters["errors"] = static_cast<double>(quiet.count("[E]"));
    }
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
