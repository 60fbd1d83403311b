#include "geometry/font/FontManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <latch>
#include <thread>

#include "base/concurrency/MemoryBudget.h"
#include "content/net/BodyMemory.h"
#include "geometry/font/TextField.h"
#include "support/Paths.h"
#include "support/base/LogCapture.h"
#include "support/base/ManualClock.h"
#include "support/base/WaitUntil.h"
#include "support/content/ChildProcess.h"
#include "support/content/TestServer.h"
#include "support/image/Texels.h"
#include "support/map/ForgedFont.h"
#include "support/map/ForgedPostScriptFont.h"
#include "support/map/TestFonts.h"

// This program has an allocation fail where a test asks.
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

namespace orvex::geometry::font {
namespace {

using base::container::ByteArray;
using testing::ElementsAre;
using testing::IsEmpty;

/// The smaller of the two built-in fonts stands in for every other font.
const std::string& fontFile() {
    static const std::string bytes =
        test::readFile(test::bundlePath() + "/svc/fonts/TwemojiMozilla.ttf");
    return bytes;
}

/// 2,000 bytes that begin as a font file does, and do not open.
std::string brokenFont() {
    return "OTTO" + std::string(1996, 'x');
}

bool isAvailable(IFontManager& manager, const std::string& name) {
    return manager.getFont(name) != manager.getFont("");
}

class FontLoading : public testing::Test {
protected:
    std::shared_ptr<content::asset::AssetManager> makeAssets() const {
        return server.bundleAssetsWithFonts();
    }

    FontCallback callback(std::string name) {
        return std::make_shared<std::function<void()>>([this, name] { calls.push_back(name); });
    }

    [[nodiscard]] bool finishDownloads() {
        return test::waitUntil([this] {
            fonts.update();
            return !fonts.listensToUpdates();
        });
    }

    test::TestServer server;
    std::vector<std::string> calls;
    test::TestFonts fonts{makeAssets()};
    IFontManager& manager = *fonts.manager;
};

TEST_F(FontLoading, OneDownloadAnswersEveryCallbackThatIsNotCancelled) {
    server.serve("/font/", fontFile());
    const FontCallback cancelled = callback("cancelled");
    manager.loadFont("Old Town", callback("first"));
    manager.loadFont("Old Town", cancelled);
    manager.loadFont("Old Town", nullptr);
    manager.loadFont("Old Town", callback("second"));
    manager.loadFont("Noto Sans KR Medium", callback("built in"));
    manager.loadFont("TwemojiMozilla", callback("built in"));
    manager.cancelFontCallback("Old Town", cancelled);
    EXPECT_FALSE(isAvailable(manager, "Old Town"));

    ASSERT_TRUE(finishDownloads());
    manager.loadFont("Old Town", callback("loaded already"));
    EXPECT_TRUE(isAvailable(manager, "Old Town"));
    EXPECT_THAT(calls, ElementsAre("first", "second"));
    EXPECT_THAT(server.requestedPaths(), ElementsAre("/font/Old%20Town.otf"));
}

TEST_F(FontLoading, FewFontsDownloadAtOnceAndTheOthersWaitTheirTurn) {
    // Eight downloads at once, sharing one listener; those asked for meanwhile wait, up to a
    // bound, and come in turn; one past it is refused, with one line.
    server.serve("/font/", fontFile());
    test::LogCapture log;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < FontManager::kMaxWaitingFonts + FontManager::kMaxQueuedFonts + 2;
         ++i) {
        names.push_back("font" + std::to_string(i));
        manager.loadFont(names.back(), callback(names.back()));
    }
    EXPECT_EQ(fonts.listenerCount(), 1u);
    EXPECT_EQ(log.count("fonts wait to download already"), 1u);

    ASSERT_TRUE(finishDownloads());
    names.resize(FontManager::kMaxWaitingFonts + FontManager::kMaxQueuedFonts);
    EXPECT_THAT(calls, testing::UnorderedElementsAreArray(names));
    EXPECT_EQ(server.requests().size(), names.size());

    // Once they have come, a refused font may be asked for again.
    const std::string refused = "font" + std::to_string(names.size());
    manager.loadFont(refused, callback(refused));
    ASSERT_TRUE(finishDownloads());
    EXPECT_EQ(calls.back(), refused);
}

TEST_F(FontLoading, AFailedDownloadIsNotRepeatedAndLeavesNobodyWaiting) {
    server.serve("/font/Garbage", brokenFont());
    for (const std::string name : {"Missing", "Garbage"}) {
        test::LogCapture log;
        calls.clear();
        manager.loadFont(name, callback("waiting"));
        ASSERT_TRUE(finishDownloads());
        manager.loadFont(name, callback("late"));

        EXPECT_THAT(calls, ElementsAre("waiting", "late"));
        EXPECT_EQ(log.count("[E]"), 1u) << name;
        EXPECT_FALSE(isAvailable(manager, name));
        EXPECT_FALSE(fonts.listensToUpdates());
    }
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(FontLoading, AFontsBodyIsTheProcesssAndTakesNoRoomOfTheViewThatAskedForIt) {
    // A view with a share of its own among the bodies asks for a font, in its frame. The font is
    // every view's and is kept for as long as it is loaded, so its body counts among those of no
    // view, and the view's share stays whole for its tiles.
    auto& bodies = content::net::BodyMemory::process();
    const char view = 0;
    bodies.showPlaces(&view, 8);
    server.serve("/font/", fontFile());
    {
        const base::concurrency::MemoryBudget::ForRoom inRoom(&view);
        manager.loadFont("Old Town", callback("loaded"));
        ASSERT_TRUE(finishDownloads());
    }
    EXPECT_TRUE(isAvailable(manager, "Old Town"));
    EXPECT_GE(bodies.held(), fontFile().size());
    EXPECT_EQ(bodies.heldIn(&view), 0U);
    bodies.showPlaces(&view, 0);
}

TEST_F(FontLoading, TheHostMayStillGiveAFontWhoseDownloadFailed) {
    manager.loadFont("Missing", nullptr);
    ASSERT_TRUE(finishDownloads());
    manager.loadFontFromMemory("Missing", ByteArray::CopyOf(std::string(2000, 'x')),
                               callback("no font"));
    EXPECT_FALSE(isAvailable(manager, "Missing"));

    manager.loadFontFromMemory("Missing", ByteArray::CopyOf(fontFile()), callback("font"));
    EXPECT_TRUE(isAvailable(manager, "Missing"));
    manager.loadFont("Missing", callback("loaded"));
    EXPECT_THAT(calls, ElementsAre("no font"));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(FontLoading, AFontFromOutsideRunsNothingOfItsOwnAndOnlyOpenTypeOpens) {
    // "." is a square of half an em whose glyph program lifts its top to 20 pixels. The name's
    // length makes the file as long as the font reader takes.
    test::ForgedFont lifted = test::fontOfALiftedSquare();
    lifted.familyName = std::string(1000, 'F');
    server.serve("/font/Lifted.otf", lifted.bytes());
    server.serve("/font/Wrapped.otf", test::type42Of(lifted));
    const test::LogCapture log;
    manager.loadFont("Lifted", nullptr);
    manager.loadFont("Wrapped", nullptr);
    ASSERT_TRUE(finishDownloads());
    manager.loadFontFromMemory("From the host", ByteArray::CopyOf(lifted.bytes()), nullptr);
    manager.loadFontFromMemory("Type 1", ByteArray::CopyOf(test::type1Font()), nullptr);

    for (const char* name : {"Lifted", "From the host"}) {
        ASSERT_TRUE(isAvailable(manager, name)) << name;
        TextGlyphsInfo run;
        manager.getFont(name)->renderTextGlyphs(&run, L".", {.size = 30});
        ASSERT_EQ(run.glyphs.size(), 1u) << name;
        EXPECT_EQ(run.glyphs[0].fill->rows, 15) << name;
    }
    // The others are refused, and their text is drawn in the default font.
    for (const char* name : {"Wrapped", "Type 1"}) {
        EXPECT_FALSE(isAvailable(manager, name)) << name;
    }
    EXPECT_EQ(log.count("font Wrapped is of the format Type 42, not OpenType, and is not opened"),
              1u);
    EXPECT_EQ(log.count("font Type 1 is of the format Type 1, not OpenType, and is not opened"),
              1u);
}

TEST_F(FontLoading, AFontThatIsRefusedSaysWhyInOneErrorLine) {
    // Each is as long as the font reader takes. The 404 of "Missing" fails its download; the
    // others come, and do not open.
    test::ForgedFont lifted = test::fontOfALiftedSquare();
    lifted.familyName = std::string(1000, 'F');
    server.serve("/font/Garbage.otf", brokenFont());
    server.serve("/font/Wrapped.otf", test::type42Of(lifted));
    test::ForgedFont blank = lifted;
    blank.characters = {{U'?', 1}};
    server.serve("/font/Blank.otf", blank.bytes());
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"Missing", "font download failed[" + server.url("/font][Missing]")},
        {"Garbage", "failed to load font from memory: Garbage, len[2000]"},
        {"Wrapped", "font Wrapped is of the format Type 42, not OpenType, and is not opened"},
        {"Blank", "font Blank has a glyph for neither \".\" nor U+2705, and is not opened"},
    };
    for (const auto& c : cases) {
        const test::LogCapture log;
        manager.loadFont(c.name, nullptr);
        ASSERT_TRUE(finishDownloads()) << c.name;
        EXPECT_FALSE(isAvailable(manager, c.name)) << c.name;
        EXPECT_EQ(log.count(c.line), 1u) << c.name;
        EXPECT_EQ(log.count("[E]"), 1u) << c.name << testing::PrintToString(log.lines());
    }
}

TEST(FontsThatFailForAWhile, AreAskedForAgainAndComeOrEndAsFailedForGood) {
    // A server that fails for a while, or a page in place of the font as a portal sends, and then
    // the font: it comes. A page that stays is asked for four times in all and never opened.
    // The engine's clock, so that the waits between the asks pass at once.
    test::ManualClock clock;
    const struct {
        const char* name;
        service::Fault fault;
        std::size_t asked;
        bool isAvailable;
        std::size_t unreadLines;
    } cases[] = {
        {"503 twice", {.status = 503, .times = 2}, 3, true, 0},
        {"429 for a while",
         {.status = 429, .headers = {{"retry-after", "5"}}, .times = 4},
         5,
         true,
         0},
        {"a page once", {.status = 200, .times = 1}, 2, true, 1},
        {"a page twice", {.status = 200, .times = 2}, 3, true, 2},
        {"a page that stays", {.status = 200}, 4, false, 3},
    };
    for (const auto& c : cases) {
        test::TestServer server;
        server.setFault("/font/", c.fault);
        server.serve("/font/", fontFile());
        test::TestFonts fonts{server.bundleAssetsWithFonts()};
        const test::LogCapture log;
        fonts.manager->loadFont("Old Town", nullptr);
        EXPECT_TRUE(test::waitUntil([&] {
            fonts.update();
            clock.advance(std::chrono::milliseconds(250));
            return !fonts.listensToUpdates();
        })) << c.name;
        EXPECT_EQ(isAvailable(*fonts.manager, "Old Town"), c.isAvailable) << c.name;
        EXPECT_EQ(server.requests().size(), c.asked) << c.name;
        EXPECT_EQ(log.count("cannot be read: it is asked for again"), c.unreadLines) << c.name;
        // A page is never handed to the font renderer.
        EXPECT_FALSE(log.contains("failed to load font from memory")) << c.name;
    }
}

TEST(FontsThatFailForAWhile, DoNotCostTheFontsAskedForMeanwhile) {
    // Every download waits through a server's bad minute, and one more font is asked for then:
    // it waits its turn, and comes with the others once the server is honest.
    test::ManualClock clock;
    test::TestServer server;
    server.setFault("/font/", {.status = 503});
    server.serve("/font/", fontFile());
    test::TestFonts fonts{server.bundleAssetsWithFonts()};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < FontManager::kMaxWaitingFonts; ++i) {
        names.push_back("font" + std::to_string(i));
        fonts.manager->loadFont(names.back(), nullptr);
    }
    const auto runFor = [&](std::chrono::seconds span) {
        for (auto passed = std::chrono::milliseconds(0); passed < span;
             passed += std::chrono::milliseconds(250)) {
            fonts.update();
            clock.advance(std::chrono::milliseconds(250));
        }
    };
    runFor(std::chrono::seconds(10));
    fonts.manager->loadFont("Late", nullptr);
    runFor(std::chrono::seconds(10));
    server.clearFaults();
    EXPECT_TRUE(test::waitUntil([&] {
        fonts.update();
        clock.advance(std::chrono::milliseconds(250));
        return !fonts.listensToUpdates();
    }));
    // The manager keeps the fonts last used, as many as a view may name.
    EXPECT_TRUE(isAvailable(*fonts.manager, "Late"));
    EXPECT_TRUE(isAvailable(*fonts.manager, names.back()));
    EXPECT_EQ(std::ranges::count(server.requestedPaths(), "/font/Late.otf"), 1);
}

TEST(FontsThatFailForAWhile, AWaitingFontThatMemoryRunsShortForAsItStartsStillComes) {
    // Eight downloads, and a ninth that waits its turn. Memory runs short once, at each place in
    // turn from the moment the first of the eight is delivered (its callback) to the end of that
    // update, where the ninth starts: the ninth still comes.
    bool sawItsStart = false;
    for (long place = 0;; ++place) {
        test::TestServer server;
        server.serve("/font/", fontFile());
        test::TestFonts fonts{server.bundleAssetsWithFonts()};
        const test::LogCapture log;
        std::optional<test::FailingAllocation> failing;
        bool hasFailed = false;
        const auto firstDelivered = std::make_shared<std::function<void()>>([&] {
            if (!std::exchange(hasFailed, true)) {
                failing.emplace(place);
            }
        });
        for (std::size_t i = 0; i < FontManager::kMaxWaitingFonts; ++i) {
            fonts.manager->loadFont("font" + std::to_string(i), firstDelivered);
        }
        bool lateCame = false;
        fonts.manager->loadFont("Late",
                                std::make_shared<std::function<void()>>([&] { lateCame = true; }));

        bool failedThere = false;
        ASSERT_TRUE(test::waitUntil([&] {
            fonts.update();
            failedThere = failedThere || (failing && failing->hasFailed());
            failing.reset();
            return !fonts.listensToUpdates();
        })) << place;
        if (!failedThere) {
            break;  // Every place of that update has failed once.
        }
        EXPECT_TRUE(lateCame) << place;
        EXPECT_GE(std::ranges::count(server.requestedPaths(), "/font/Late.otf"), 1) << place;
        sawItsStart = sawItsStart || log.contains("memory ran short as a waiting font's download");
    }
    EXPECT_TRUE(sawItsStart);
}

TEST_F(FontLoading, ANameCannotChangeWhatIsRequested) {
    manager.loadFont("../a?b#c%é", nullptr);
    ASSERT_TRUE(finishDownloads());
    EXPECT_THAT(server.requestedPaths(), ElementsAre("/font/..%2Fa%3Fb%23c%25%C3%A9.otf"));
}

TEST_F(FontLoading, AnotherProcessFindsFontsOnDisk) {
    if (const auto cacheDirectory = test::ChildProcess::GetRole()) {
        manager.release();  // A process has one cache index open at a time.
        const auto assets = makeAssets();
        assets->setCacheDirectoryPath(*cacheDirectory);
        test::TestFonts later(assets);
        for (const char* name : {"Downloaded", "From the host"}) {
            later.manager->loadFont(name, callback(name));
            EXPECT_TRUE(isAvailable(*later.manager, name)) << name;
        }
        EXPECT_THAT(calls, IsEmpty());
        return;
    }

    server.serve("/font/", fontFile());
    manager.loadFont("Downloaded", nullptr);
    manager.loadFontFromMemory("From the host", ByteArray::CopyOf(fontFile()), nullptr);
    ASSERT_TRUE(finishDownloads());
    manager.release();
    EXPECT_TRUE(test::ChildProcess::RerunTest(server.cacheDirectory()).succeeds());
}

TEST_F(FontLoading, AFontThatMemoryRunsOutForWhileItOpensIsMissingAlone) {
    const auto bytes = ByteArray::CopyOf(fontFile());
    test::LogCapture log;
    {
        const test::FailingAllocation failing(0);
        manager.loadFontFromMemory("a", bytes, nullptr);
        EXPECT_TRUE(failing.hasFailed());
    }
    EXPECT_FALSE(isAvailable(manager, "a"));
    EXPECT_TRUE(log.contains("font a could not be opened: std::bad_alloc"));
    manager.loadFontFromMemory("a", bytes, nullptr);
    EXPECT_TRUE(isAvailable(manager, "a"));
}

TEST_F(FontLoading, AFontPastThoseThatAViewMayNameEvictsTheLeastRecentlyUsed) {
    const auto bytes = ByteArray::CopyOf(fontFile());
    manager.loadFontFromMemory("a", ByteArray::CopyOf(""), nullptr);
    manager.loadFontFromMemory("a", ByteArray::CopyOf(std::string(2000, 'x')), nullptr);
    EXPECT_FALSE(isAvailable(manager, "a"));

    const std::vector<std::string> names{"a", "b", "c", "d", "e", "f", "g", "h"};
    ASSERT_EQ(names.size(), FontCacheOption{}.maxFonts);
    for (const std::string& name : names) {
        manager.loadFontFromMemory(name, bytes, callback(name));
    }
    for (const std::string& name : names) {
        EXPECT_TRUE(isAvailable(manager, name)) << name;
    }
    EXPECT_TRUE(isAvailable(manager, "a"));
    manager.loadFontFromMemory("i", bytes, nullptr);
    EXPECT_TRUE(isAvailable(manager, "a"));
    EXPECT_FALSE(isAvailable(manager, "b"));
    for (const char* name : {"c", "d", "e", "f", "g", "h", "i"}) {
        EXPECT_TRUE(isAvailable(manager, name)) << name;
    }
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_THAT(server.requests(), IsEmpty());
}

TEST_F(FontLoading, AViewKeepsAndDrawsEveryFontThatItNamesEachFetchedOnce) {
    server.serve("/font/", fontFile());
    const std::vector<std::string> names{"a", "b", "c", "d", "e", "f", "g", "h"};
    ASSERT_EQ(names.size(), FontCacheOption{}.maxFonts);
    // The stand-in font has no Latin letters: its "a" is drawn from nothing, the default's from its
    // own.
    const auto drawn = [this](const std::string& name) {
        TextField field(fonts.manager);
        field.setFont(name);
        field.setText(L"a");
        const auto image = test::solidImage(40, 40, 0);
        field.drawBitmap(image.get(), {0, 0}, -1);
        std::vector<std::uint32_t> texels;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                texels.push_back(test::texelAt(*image, x, y));
            }
        }
        return texels;
    };
    const auto defaultTexels = drawn("");
    // As the labels of a view do: every font asked for, and drawn in, at every frame, until each
    // has come.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const std::string& name : names) {
            manager.loadFont(name, callback(name));
            drawn(name);
        }
        fonts.update();
        return std::ranges::all_of(names,
                                   [&](const auto& name) { return isAvailable(manager, name); });
    }));
    for (int frame = 0; frame < 10; ++frame) {
        for (const std::string& name : names) {
            manager.loadFont(name, callback(name));
            EXPECT_TRUE(isAvailable(manager, name)) << name;
            EXPECT_NE(drawn(name), defaultTexels) << name;
        }
        fonts.update();
    }
    EXPECT_EQ(server.requests().size(), names.size());
}

TEST_F(FontLoading, FontsThatALiveClaimNamesStayAndThoseOfNoneGoLeastRecentFirst) {
    const auto bytes = ByteArray::CopyOf(fontFile());
    const auto named = [](const std::string& prefix, int from, int to) {
        std::vector<std::string> names;
        for (int i = from; i <= to; ++i) {
            names.push_back(prefix + std::to_string(i));
        }
        return names;
    };
    const auto available = [this](const std::vector<std::string>& names) {
        std::vector<std::string> found;
        std::ranges::copy_if(names, std::back_inserter(found),
                             [this](const auto& name) { return isAvailable(manager, name); });
        return found;
    };
    const int first = 0;
    const int second = 0;
    const std::vector<std::string> firsts = named("first ", 1, 8);
    const std::vector<std::string> seconds = named("second ", 1, 8);
    FontClaim firstClaim = manager.claimFonts(&first, firsts, 8);
    const FontClaim secondClaim = manager.claimFonts(&second, seconds, 8);
    EXPECT_EQ(firstClaim.fonts, firsts);
    EXPECT_EQ(secondClaim.fonts, seconds);
    // A room's claims name at most their most together, the names that they hold already aside.
    const FontClaim again = manager.claimFonts(&first, {"first 2", "first 9", "first 2"}, 8);
    EXPECT_THAT(again.fonts, ElementsAre("first 2"));

    for (const auto* names : {&firsts, &seconds}) {
        for (const std::string& name : *names) {
            manager.loadFontFromMemory(name, bytes, nullptr);
        }
    }
    // One past those that nobody names that the manager keeps: the least recently used goes.
    const std::vector<std::string> others = named("other ", 1, 9);
    ASSERT_EQ(others.size(), FontCacheOption{}.maxFonts + 1);
    for (const std::string& name : others) {
        manager.loadFontFromMemory(name, bytes, nullptr);
    }
    EXPECT_EQ(available(firsts), firsts);
    EXPECT_EQ(available(seconds), seconds);
    EXPECT_EQ(available(others), named("other ", 2, 9));

    // Once the first claim goes, its fonts are named by none but "first 2", which the other claim
    // of the room names. They were used before the others, and go first.
    firstClaim = {};
    manager.loadFontFromMemory("other 10", bytes, nullptr);
    EXPECT_EQ(available(seconds), seconds);
    EXPECT_THAT(available(firsts), ElementsAre("first 2"));
    EXPECT_EQ(available(others), named("other ", 3, 9));
    EXPECT_TRUE(isAvailable(manager, "other 10"));
    EXPECT_THAT(server.requests(), IsEmpty());
}

TEST_F(FontLoading, AClaimThatMemoryRunsShortForCountsNothingAndTheNextIsWhole) {
    const int room = 0;
    const std::vector<std::string> names{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    const FontClaim kept = manager.claimFonts(&room, {"a"}, 8);
    bool hasFailed = true;
    for (long allowed = 0; hasFailed; ++allowed) {
        SCOPED_TRACE(allowed);
        FontClaim claim;
        {
            const test::FailingAllocation failing(allowed);
            try {
                claim = manager.claimFonts(&room, names, 8);
            } catch (const std::bad_alloc&) {
                EXPECT_EQ(claim.hold, nullptr);
            }
            hasFailed = failing.hasFailed();
        }
        // Whole or not at all: the room still names "a" alone, and may name seven more.
        if (claim.hold) {
            EXPECT_THAT(claim.fonts, ElementsAre("a", "b", "c", "d", "e", "f", "g", "h"));
            claim = {};
        }
        EXPECT_THAT(manager.claimFonts(&room, names, 8).fonts,
                    ElementsAre("a", "b", "c", "d", "e", "f", "g", "h"));
    }
    EXPECT_THAT(kept.fonts, ElementsAre("a"));
}

TEST_F(FontLoading, FontsEvictedWhileDownloadingStillAnswerTheirCallbacks) {
    server.serve("/font/", fontFile());
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        manager.loadFont(name, callback(name));
    }
    ASSERT_TRUE(finishDownloads());
    EXPECT_THAT(calls, testing::UnorderedElementsAre("a", "b", "c", "d", "e"));
}

TEST_F(FontLoading, ACancelledCallbackStaysSilentThroughEveryDownloadOfItsFont) {
    // The first download of "a" is evicted, so that asking again starts a second one.
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        manager.loadFont(name, nullptr);
    }
    const FontCallback cancelled = callback("cancelled");
    manager.loadFont("a", cancelled);
    manager.loadFont("a", callback("kept"));
    manager.cancelFontCallback("a", cancelled);
    ASSERT_TRUE(finishDownloads());
    EXPECT_THAT(calls, ElementsAre("kept"));
}

TEST_F(FontLoading, ACallbackMayCancelTheNextOneOrReleaseTheManager) {
    const FontCallback cancelled = callback("cancelled");
    manager.loadFont("a", std::make_shared<std::function<void()>>(
                              [&] { manager.cancelFontCallback("a", cancelled); }));
    manager.loadFont("a", cancelled);
    manager.loadFont("a", callback("kept"));
    manager.loadFont("a", std::make_shared<std::function<void()>>([&] { manager.release(); }));
    manager.loadFont("a", callback("too late"));
    ASSERT_TRUE(finishDownloads());
    EXPECT_THAT(calls, ElementsAre("kept"));
}

TEST_F(FontLoading, CancellationsOfLoadedFontsDoNotPileUp) {
    FontCallback first = callback("first");
    const std::weak_ptr watched = first;
    manager.cancelFontCallback("a", std::exchange(first, nullptr));
    manager.cancelFontCallback("a", callback("second"));
    EXPECT_TRUE(watched.expired());
}

TEST_F(FontLoading, ReleaseEndsDownloadsAndDeferredCallbacks) {
    auto& concrete = static_cast<FontManager&>(manager);
    concrete._addEngineUpdateListenerForLoadedFonts(callback("deferred"));
    EXPECT_THAT(calls, IsEmpty());
    fonts.update();
    fonts.update();

    concrete._addEngineUpdateListenerForLoadedFonts(callback("too late"));
    server.setFault("/font/", {.hold = true});
    manager.loadFont("Slow", callback("too late"));
    manager.release();
    manager.loadFont("Other", callback("too late"));
    fonts.update();

    EXPECT_THAT(calls, ElementsAre("deferred"));
    EXPECT_FALSE(fonts.listensToUpdates());
    EXPECT_EQ(manager.getFont(""), nullptr);
}

TEST_F(FontLoading, EachThreadHasItsOwnRendererAndACloneSharesThem) {
    const auto mine = manager.getFont("");
    std::jthread([&] { EXPECT_NE(manager.getFont(""), mine); });
    EXPECT_EQ(manager.getFont(""), mine);
    EXPECT_EQ(std::dynamic_pointer_cast<IFontManager>(manager.memberwiseClone())->getFont(""),
              mine);
}

TEST_F(FontLoading, WorkersRenderAtTheirOwnSizesWhileFontsAreEvictedAndReleased) {
    constexpr int kWorkers = 4;
    constexpr int kFonts = 6;
    constexpr int kRounds = 60;
    std::latch started(kWorkers);
    std::atomic<int> rounds = 0;

    const auto work = [&](std::stop_token stop, int size) {
        const auto renderer = manager.getFont("");
        started.count_down();
        for (int round = 0; !stop.stop_requested(); ++round, ++rounds) {
            GlyphInfo glyph;
            const wchar_t syllable = L'가' + round % 10000;
            EXPECT_TRUE(
                renderer->renderCharGlyph(&glyph, syllable, {.size = size, .stroke = 1}, {}));
            EXPECT_EQ(renderer->getFaceMaxAscender(), (size * 116 + 99) / 100);

            TextField field(fonts.manager);
            field.setFont(std::to_string(round % kFonts));
            field.setSize(size);
            field.setText(std::wstring{L'a', static_cast<wchar_t>(L'\U0001F600' + round % 64)});
            field.drawBitmap(test::solidImage(32, 32, 0).get(), {0, 0});
        }
    };
    std::vector<std::jthread> workers;
    for (int i = 0; i < kWorkers; ++i) {
        workers.emplace_back(work, 11 + 3 * i);
    }
    started.wait();

    const auto letWorkersRun = [&] {
        const int target = rounds + 2 * kWorkers;
        EXPECT_TRUE(test::waitUntil([&] { return rounds >= target; }));
    };
    const auto bytes = ByteArray::CopyOf(fontFile());
    for (int round = 0; round < kRounds; ++round) {
        manager.loadFontFromMemory(std::to_string(round % kFonts), bytes, nullptr);
        letWorkersRun();
    }
    manager.release();
    letWorkersRun();
}

}  // namespace
}  // namespace orvex::geometry::font
