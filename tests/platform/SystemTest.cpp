/*
 * Exercises the platform library outside its views: folders, log handler and state of the shared
 * Application, version parsing, the defaults store, backup exclusion, hashing, colours and images.
 * Several tests change process-wide state or write into a home directory, and hold an
 * IsolatedApplication while they do. The tests of short memory follow one scheme: a
 * FailingAllocation lets a number of allocations pass and then fails, one call runs inside its
 * scope, and the number grows by one until a round ends without a failure. Results are checked
 * after that scope has closed, so that the checks themselves have memory.
 */
#include <gmock/gmock.h>
#include <orvex/platform/Application.h>
#include <orvex/platform/Color.h>
#include <orvex/platform/Image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/Log.h"
#include "image/Color.h"
#include "image/ImageEncoder.h"
#include "platform/Backup.h"
#include "platform/Md5.h"
#include "platform/UserDefaults.h"
#include "support/Paths.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/base/RunTool.h"
#include "support/base/ShortCalls.h"
#include "support/platform/IsolatedApplication.h"
#include "support/platform/Pixels.h"

namespace orvex::platform {
namespace {

using test::TempDirectory;
using testing::ElementsAre;
using testing::ElementsAreArray;

// One variable for each case of the rule: an absolute path is used, while a relative or absent one
// gives way to the default below HOME. The bundle's identifier is appended to whichever base was
// chosen, so it has to be set before the folders are asked for.
TEST(Application, FoldersFollowTheXdgRules) {
    test::IsolatedApplication isolated;
    Application& application = Application::Shared();
    application.setMainBundle({.identifier = "org.example.app"});
    isolated.setEnvironment("HOME", "/home/ada");
    isolated.setEnvironment("XDG_CACHE_HOME", "/var/cache");
    // The XDG rules accept absolute paths only, so this value counts as unset and the preferences
    // land in /home/ada/.config.
    isolated.setEnvironment("XDG_CONFIG_HOME", "relative");
    isolated.setEnvironment("XDG_DATA_HOME", nullptr);

    EXPECT_EQ(application.cacheDirectory(), "/var/cache/org.example.app");
    EXPECT_EQ(application.preferencesDirectory(), "/home/ada/.config/org.example.app");
    EXPECT_EQ(application.documentDirectory(), "/home/ada/.local/share/org.example.app");
    // A folder set by hand is used as it stands: it overrides XDG_CACHE_HOME and gets no
    // identifier appended.
    application.setCacheDirectory("/elsewhere");
    EXPECT_EQ(application.cacheDirectory(), "/elsewhere");
}

// Expects the identifier that the program has when no test has set one, so it also fails if
// another test leaves its own main bundle behind.
TEST(Application, FindsResourcesBesideItsProgram) {
    EXPECT_EQ(Application::Shared().mainBundle().identifier, "platform_tests");
    EXPECT_EQ(Application::Shared().mainBundle().path + "/bundle/assets", test::bundlePath());
    EXPECT_EQ(Bundle::Framework().path + "/bundle/assets", test::bundlePath());
}

// Follows two lines from the log functions to the host's handler, with the flag that tells a
// problem from plain information: false for the info line, true for the warning.
TEST(Application, HandsTheLogToTheHost) {
    std::vector<std::pair<bool, std::string>> lines;
    Application::Shared().setLogHandler(
        [&](bool isProblem, std::string_view line) { lines.emplace_back(isProblem, line); });
    common::log2Info("T", "fine");
    common::log2Warn("T", "not fine");
    // The handler holds a reference to the local lines, so it must be gone before this test
    // returns, or the next log line would write into a dead vector.
    Application::Shared().setLogHandler({});
    EXPECT_THAT(lines,
                ElementsAre(std::pair(false, "[I][T] fine"), std::pair(true, "[W][T] not fine")));
}

// Runs a table of calls through the sweep and then tests setLogHandler by hand, because whether a
// handler was taken shows only when something is logged.
TEST(Application, EachCallThatMemoryRunsOutForAnswersAsItsHeaderSays) {
    test::IsolatedApplication isolated;
    Application& application = Application::Shared();
    // Texts longer than those kept without memory of their own.
    application.setMainBundle({.identifier = "org.example.an-application-with-a-long-name"});
    const std::string folder = isolated.home().path("cache");
    std::string text;
    std::optional<Bundle> opened;
    bool elsewhere = false;
    ApplicationState state = ApplicationState::Active;
    // Joins what the calls can change into one text, so that a single comparison shows whether a
    // call left a trace. The steps that clear text and opened keep the result of an earlier call
    // from being taken for that of the present one.
    const auto seen = [&] {
        return application.cacheDirectory() + "|" + application.mainBundle().identifier + "|" +
               text + "|" + (opened ? opened->path : "none") + "|" +
               std::to_string(static_cast<int>(application.state()));
    };
    const test::ShortCall calls[] = {
        {"Shared", true, [&] { (void)Application::Shared(); }, seen},
        {"Framework", true, [&] { text = Bundle::Framework().identifier; }, seen},
        {"Open", true, [&] { opened = Bundle::Open(folder); }, seen, true, [&] { opened.reset(); }},
        {"documentDirectory", true, [&] { text = application.documentDirectory(); }, seen, true,
         [&] { text.clear(); }},
        {"preferencesDirectory", true, [&] { text = application.preferencesDirectory(); }, seen,
         true, [&] { text.clear(); }},
        {"cacheDirectory", true, [&] { text = application.cacheDirectory(); }, seen, true,
         [&] { text.clear(); }},
        {"setCacheDirectory", true,
         [&] {
             // The flag flips at each call, so two calls in a row never set the same folder and a
             // call that took effect can be told from one that did not. Both names have the same
             // length, so the calls ask for equally long texts.
             application.setCacheDirectory((elsewhere = !elsewhere) ? folder + "/one of two"
                                                                    : folder + "/two of two");
         },
         seen},
        {"setMainBundle", true,
         [&] { application.setMainBundle({.identifier = "org.example.another-long-name"}); }, seen},
        {"state and setState", false,
         [&] {
             // Switches to the other state for the same reason: setting the state already in force
             // would show nothing.
             application.setState(state == ApplicationState::Active ? ApplicationState::Background
                                                                    : ApplicationState::Active);
             state = application.state();
         },
         seen, false},
    };
    for (const test::ShortCall& call : calls) {
        test::SweepShortCalls(call);
    }
    // Which state the sweep ends on depends on how many calls it made, so the shared application
    // is put back explicitly.
    application.setState(ApplicationState::Active);

    // A handler that memory was too short to take is not taken, and the log goes where it went.
    for (const long burst : {1L, 1L << 40}) {
        // Has no bound of its own: the round in which the call finishes before its allocation
        // number point is the last, and by then each earlier point has been tried.
        for (long point = 0;; ++point) {
            const std::string at = std::to_string(point) + (burst > 1 ? " for a while" : " once");
            std::vector<std::string> lines;
            lines.reserve(4);
            bool threw = false;
            bool failed = false;
            {
                // Covers the making and the handing over of the handler, but not the logging
                // below. A line that is missing afterwards therefore means that the handler was
                // not taken, and not that the line had no memory.
                const test::FailingAllocation failing(point, burst);
                try {
                    application.setLogHandler(
                        [&](bool, std::string_view line) { lines.emplace_back(line); });
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                failed = test::FailingAllocation::hasFailed();
            }
            common::log2Warn("T", "heard");
            // Needed in each round, since lines ends with the round and the handler refers to it.
            application.setLogHandler({});
            // All or nothing: a call that threw must leave no handler behind, and one that
            // returned must deliver the line exactly once.
            EXPECT_EQ(lines.size(), threw ? 0u : 1u) << at;
            // A shortage that is swallowed would leave the caller believing that the handler is in
            // place.
            EXPECT_TRUE(threw || !failed) << at << ": ran short without a throw";
            if (!failed) {
                break;
            }
        }
    }
}

TEST(Version, ComparesByComponents) {
    EXPECT_EQ(Version::Parse("13.4"), (Version{13, 4}));
    // Components compare as numbers: 10 is greater than 4, although as text "13.10" sorts before
    // "13.4".
    EXPECT_GT(Version::Parse("13.10"), (Version{13, 4}));
    EXPECT_LT(Version::Parse("13.3.9"), (Version{13, 4}));
    // Parsing stops at the first character that cannot continue a version, here the dash, and
    // keeps what it has: 6, 1 and 0. Kernel release names have this form.
    EXPECT_EQ(Version::Parse("6.1.0-18-amd64"), (Version{6, 1, 0}));
    EXPECT_EQ(Version::Parse("7."), Version{7});
    // Text that does not start with a number yields the default version and no error, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(Version::Parse("beta"), Version());
}

TEST(UserDefaults, KeepAnyTextAndShrugOffDamage) {
    const test::IsolatedApplication isolated;
    // Quotes delimit the texts in the store and newlines separate its pairs, so these characters
    // come back intact only if saving escapes them and reading undoes it.
    const std::string awkward = "two \"lines\"\nand a \\";
    UserDefaults defaults = UserDefaults::Standard();
    EXPECT_EQ(defaults.value("key"), std::nullopt);
    defaults.setValue("key", awkward);
    // An empty value is still a value: it must read back as "", while a key that was never set
    // gives nullopt.
    defaults.setValue("empty", "");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults::Standard().value("key"), awkward);
    EXPECT_EQ(UserDefaults::Standard().value("empty"), "");

    // The second pair breaks off before its closing quote. The complete pair before it stays
    // readable, and the cut value is dropped and not returned as "cut sho".
    const UserDefaults damaged(isolated.home().write("damaged", "\"a\" \"1\"\n\"b\" \"cut sho"));
    EXPECT_EQ(damaged.value("a"), "1");
    EXPECT_EQ(damaged.value("b"), std::nullopt);
    // The parent in this path is a plain file, so no store can be created below it, and
    // synchronize has to report that by its result.
    EXPECT_FALSE(UserDefaults(isolated.home().path("damaged/below")).synchronize());
}

// Tests the limits from both sides and then names that do not lead to a plain file. The log counts
// are running totals over the whole test, so a new store added here shifts the later ones.
TEST(UserDefaults, ReadAStoreOnlyWithinItsBoundsAndOnlyFromAPlainFile) {
    const test::IsolatedApplication isolated;
    const TempDirectory& home = isolated.home();
    const test::LogCapture log;
    // One byte past the limit, the shortest text that is refused.
    const std::string longText(UserDefaults::kMaxTextBytes + 1, 'x');
    // One pair is too long in its value and the next in its key. Both are skipped whole, and
    // reading carries on at the following pair, which is why "c" is still found.
    const UserDefaults withLongTexts(home.write(
        "long",
        "\"a\" \"1\"\n\"b\" \"" + longText + "\"\n\"" + longText + "\" \"2\"\n\"c\" \"3\"\n"));
    EXPECT_EQ(withLongTexts.value("a"), "1");
    EXPECT_EQ(withLongTexts.value("b"), std::nullopt);
    EXPECT_EQ(withLongTexts.value(longText), std::nullopt);
    EXPECT_EQ(withLongTexts.value("c"), "3");
    // The two skipped pairs share a single log line, so a badly damaged store cannot flood the
    // log.
    EXPECT_EQ(log.count("passed over"), 1u);

    // Past its size, a store reads as empty: what it holds may be cut anywhere.
    std::string large = "\"a\" \"1\"\n";
    // Spaces add nothing to the content, so it is the size alone that makes this store read as
    // empty.
    large.resize(UserDefaults::kMaxFileBytes + 1, ' ');
    EXPECT_EQ(UserDefaults(home.write("large", large)).value("a"), std::nullopt);
    EXPECT_EQ(log.count("reads as empty"), 1u);
    // Cut back to exactly the limit, the same store is read again: the limit itself is still
    // allowed.
    large.resize(UserDefaults::kMaxFileBytes);
    EXPECT_EQ(UserDefaults(home.write("large", large)).value("a"), "1");

    // The target is a well-formed store, so "theirs" would come back if the link were followed.
    const std::string outside = home.write("outside", "\"a\" \"theirs\"\n");
    std::filesystem::create_symlink(outside, home.path("link"));
    ASSERT_EQ(UserDefaults(home.path("link")).value("a"), std::nullopt);
    // A pipe has no writer, and would keep the reading waiting for one.
    ASSERT_EQ(mkfifo(home.path("pipe").c_str(), 0600), 0);
    EXPECT_EQ(UserDefaults(home.path("pipe")).value("a"), std::nullopt);
    // The oversized store, the link and the pipe make one line each; the store of exactly the
    // allowed size adds none.
    EXPECT_EQ(log.count("reads as empty"), 3u);
}

// Places links at the store's own name and at a name made of it and the process id, both leading
// to a file outside. A save that opened either for writing would overwrite that file.
TEST(UserDefaults, SaveThroughAFileOfTheirOwnAndNeverThroughWhatStandsAtAName) {
    const test::IsolatedApplication isolated;
    const TempDirectory& home = isolated.home();
    const std::string outside = home.write("outside", "theirs");
    const std::string path = home.path("config/defaults");
    std::filesystem::create_directories(home.path("config"));
    // Where a save was once drafted, and the store itself.
    std::filesystem::create_symlink(outside, path + "." + std::to_string(getpid()));
    std::filesystem::create_symlink(outside, path);

    UserDefaults defaults(path);
    defaults.setValue("a", "1");
    // Goes in beside a short value to show that an overlong text costs only itself: the save still
    // succeeds and "a" is stored.
    defaults.setValue("long", std::string(UserDefaults::kMaxTextBytes + 1, 'x'));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(test::readFile(outside), "theirs");
    // The save puts a file of its own in place of the link, which is why the file outside keeps
    // its text.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(UserDefaults(path).value("a"), "1");
    EXPECT_EQ(UserDefaults(path).value("long"), std::nullopt);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home.path("config"))) {
        names.push_back(entry.path().filename());
    }
    // The link placed by hand is still there and nothing else is, so the save has removed or
    // renamed whatever working file it used.
    EXPECT_THAT(names,
                testing::UnorderedElementsAre("defaults", "defaults." + std::to_string(getpid())));
}

// A save that memory runs short for as it writes the texts out says so and leaves the store as it
// was: a part of them would lose the rest.
TEST(UserDefaults, ASaveThatMemoryRunsOutForLeavesTheStoreWholeAsItWas) {
    const test::IsolatedApplication isolated;
    const std::string path = isolated.home().path("defaults");
    const std::vector<std::string> keys = {"a", "b", "c", "d"};
    bool failed = true;
    // Each round stores the old texts with memory at hand, sets new ones and saves those while
    // allocations fail. The first round in which none failed ends the loop.
    for (long point = 0; failed; ++point) {
        SCOPED_TRACE(point);
        UserDefaults defaults(path);
        for (const std::string& key : keys) {
            // The letters tell the generations apart, 'o' for old and 'n' for new.
            defaults.setValue(key, std::string(600, 'o'));
        }
        ASSERT_TRUE(defaults.synchronize());
        for (const std::string& key : keys) {
            defaults.setValue(key, std::string(600, 'n'));
        }
        bool saved = false;
        {
            const test::FailingAllocation failing(point);
            // A save may report the shortage by returning false or by throwing; in both cases
            // saved stays false, and the store must hold the old texts.
            try {
                saved = defaults.synchronize();
            } catch (const std::bad_alloc&) {
            }
            failed = test::FailingAllocation::hasFailed();
        }
        const UserDefaults stored(path);
        for (const std::string& key : keys) {
            // Read from the file by a fresh object. All four keys must belong to the same
            // generation, since a mixture would mean that the store had been written in part.
            EXPECT_EQ(stored.value(key), std::string(600, saved ? 'n' : 'o')) << key;
        }
        // Holds in both directions: a save that ran short must not claim success, and one that had
        // its memory must not fail.
        EXPECT_EQ(saved, !failed);
    }
}

// Checks the mark through tar, a program that honours it, and not by looking for a certain file.
// With --exclude-caches-all, tar leaves out a marked directory together with its contents, so
// neither cache nor tile is listed.
TEST(Backup, TarPassesOverAnExcludedDirectory) {
    const test::TempDirectory directory;
    directory.write("cache/tile", "x");
    directory.write("kept", "x");
    // The result is an error code, so false means success.
    EXPECT_FALSE(ExcludeFromBackup(directory.path("cache")));
    EXPECT_EQ(test::runTool("tar -cC " + directory.path() + " --exclude-caches-all . | tar -t"),
              "./\n./kept\n");
    EXPECT_EQ(ExcludeFromBackup(directory.path("missing")), std::errc::no_such_file_or_directory);
}

TEST(Md5, AgreesWithRfc1321) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("a"), "0cc175b9c0f1b6a831c399e269772661");
}

// Runs through all 256 values of one channel while green and blue stay at 0x12 and 0x34. Going to
// a fraction and back can end just below the whole number, and truncation would then lose one
// step. For 0x80 the input is 0x801234 and the packed result must be 0x801234FF.
TEST(Color, EveryHexChannelSurvivesTheEnginesTruncation) {
    for (std::uint32_t value = 0; value <= 0xFF; ++value) {
        const Color color = Color::Hex(value << 16 | 0x1234);
        const image::Color packed(float(color.red), float(color.green), float(color.blue), 1.0F);
        EXPECT_EQ(packed.getRGBAColor(), value << 24 | 0x1234FF);
    }
}

TEST(Image, EveryFormatBecomesRgbaAndSurvivesItsPng) {
    for (const char* name : {"alpha.png", "alpha.webp", "gray.jpg", "gray.png", "ramp-16bit.png",
                             "ramp-palette.png", "ramp.jpg", "ramp.png", "ramp.webp"}) {
        const ImagePtr image = Image::FromFile(test::fixturePath(std::string("image/") + name));
        ASSERT_TRUE(image) << name;
        // PNG is lossless, so whatever the first decoding produced must come back exactly. That
        // holds for the JPEG files too, whose losses are already part of the first image.
        const ImagePtr again = Image::FromData(image->pngData());
        ASSERT_TRUE(again) << name;
        EXPECT_EQ(again->width(), image->width()) << name;
        EXPECT_EQ(test::pixelAt(*again, 1, 1), test::pixelAt(*image, 1, 1)) << name;
    }
}

TEST(Image, IsWrittenTopRowFirstAndNamedOnce) {
    // An image one pixel wide and two high, four bytes to a pixel: 1, 2, 3, 255 is the top one.
    // The second has an alpha of 128, so colours that were multiplied by alpha on the way would
    // show.
    const std::vector<std::uint8_t> pixels{1, 2, 3, 255, 4, 5, 6, 128};
    const ImagePtr image = Image::FromPixels(1, 2, pixels);
    const test::TempDirectory directory;
    ASSERT_TRUE(image->writePng(directory.path("a.png")));
    EXPECT_THAT(Image::FromFile(directory.path("a.png"))->pixels(), ElementsAreArray(pixels));
    EXPECT_FALSE(image->writePng(directory.path("missing/a.png")));
    // This device can be opened but refuses every write for lack of space, so the failure appears
    // only once data is written or flushed.
    EXPECT_FALSE(image->writePng("/dev/full"));

    // A PNG starts with the byte 0x89 and then the letters PNG, so png[1] is 'P' and proves that
    // the function was given encoded data.
    EXPECT_EQ(image->assetId([](Image::Bytes png) { return std::string(1, char(png[1])); }), "P");
    // The first name is kept, and the second function has no effect on it.
    EXPECT_EQ(image->assetId([](Image::Bytes) { return "again"; }), "P");
}

// An image keeps its encoding and its name for later calls. An attempt that failed must not be
// kept as if it were the result, or the image would stay without data for good.
TEST(Image, AnEncodingOrANameThatMemoryRanShortForIsMadeByTheNextCall) {
    const std::vector<std::uint8_t> pixels(8 * 8 * 4, 90);
    const auto name = [](Image::Bytes png) { return std::to_string(png.size()); };
    for (long allowed = 0;; ++allowed) {
        // Made anew in each round, because an image that already had its encoding and name would
        // no longer allocate them.
        const ImagePtr image = Image::FromPixels(8, 8, pixels);
        bool failed = false;
        {
            const test::FailingAllocation failing(allowed);
            try {
                image->assetId(name);
            } catch (const std::bad_alloc&) {
            }
            failed = test::FailingAllocation::hasFailed();
        }
        EXPECT_FALSE(image->pngData().empty()) << allowed;
        // The name is the encoding's length, so it matches only if it was made from the complete
        // data.
        EXPECT_EQ(image->assetId(name), std::to_string(image->pngData().size())) << allowed;
        if (!failed) {
            break;
        }
    }
}

TEST(Image, EachCallThatMemoryRunsOutForAnswersAsItsHeaderSays) {
    const test::TempDirectory directory;
    const std::string source = test::fixturePath("image/ramp.png");
    // Has content from the start, so that a failed writePng shows whether it spoiled a file that
    // was already there.
    const std::string written = directory.write("written.png", "as it was");
    const std::vector<std::uint8_t> pixels(8 * 8 * 4, 90);
    // FromPixels consumes this vector by move, so the step before the call fills it from pixels
    // again.
    std::vector<std::uint8_t> given;
    ImagePtr read;
    ImagePtr made;
    ImagePtr unwritten;
    bool wrote = false;
    const auto answer = [](const ImagePtr& image) { return std::string(image ? "image" : "none"); };

    const test::ShortCall calls[] = {
        {"FromFile", false, [&] { read = Image::FromFile(source); }, [&] { return answer(read); }},
        {"FromPixels", false, [&] { made = Image::FromPixels(8, 8, std::move(given)); },
         [&] { return answer(made); }, true, [&] { given = pixels; }},
        // A picture not yet encoded, so that the encoding runs short too.
        {"writePng", false, [&] { wrote = unwritten->writePng(written); },
         [&] { return test::readFile(written); }, false,
         [&] { unwritten = Image::FromPixels(8, 8, pixels); }, true},
    };
    for (const test::ShortCall& call : calls) {
        test::SweepShortCalls(call);
    }
    // The variables still hold what the calls last gave, which must be complete images and not
    // remains of a failed attempt.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width(), Image::FromFile(source)->width());
    ASSERT_TRUE(made);
    EXPECT_THAT(made->pixels(), ElementsAreArray(pixels));
    EXPECT_TRUE(wrote);
    EXPECT_THAT(Image::FromFile(written)->pixels(), ElementsAreArray(pixels));
}

TEST(Image, IsEncodedLookingForRunsAlone) {
    // Two colours in turn: the filtered rows repeat every 8 bytes and hold no run of one byte, so
    // zlib's usual search for repeats would shrink them to a few hundred bytes.
    constexpr std::uint32_t kSide = 96;
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t i = 0; i < kSide * kSide; ++i) {
        // Adding the row number shifts each row by one pixel. As a row has an even 96 pixels, i
        // alone would start every row with the same colour and make stripes; with it, pixel 96
        // gives 96 + 1, odd, and differs from pixel 0 above it.
        const bool odd = (i + i / kSide) % 2 != 0;
        pixels.insert(pixels.end(), {std::uint8_t(odd ? 200 : 17), std::uint8_t(odd ? 90 : 33),
                                     std::uint8_t(odd ? 140 : 251), std::uint8_t(odd ? 128 : 7)});
    }
    const ImagePtr image = Image::FromPixels(kSide, kSide, pixels);
    // The raw pixels take 96 * 96 * 4 = 36864 bytes, so the encoding must exceed 4608, which a
    // search for longer repeats would stay well below.
    EXPECT_GT(image->pngData().size(), pixels.size() / 8);
    EXPECT_THAT(Image::FromData(image->pngData())->pixels(), ElementsAreArray(pixels));
}

TEST(Image, AnImageWithASideOfMoreThan8192PixelsIsRefusedUnread) {
    // Makes real files with the engine's own encoder, so that a refusal is due to the size and not
    // to a malformed header. JPEG has no alpha, hence the RGB bitmap for it.
    const auto encode = [](std::uint32_t width, std::uint32_t height, image::ImageFormat format) {
        const image::PixelFormat pixels =
            format == image::ImageFormat::PNG ? image::PixelFormat::RGBA : image::PixelFormat::RGB;
        image::ImageData bitmap(width, height, pixels);
        std::fill_n(bitmap.getBuffer(), bitmap.getLength(), 0x80);
        const auto encoded = image::ImageEncoder().encode(bitmap, format, false);
        return std::vector<std::uint8_t>(encoded->asBytes().begin(), encoded->asBytes().end());
    };
    // One pixel over the limit, in width and in height, and through both decoders.
    const struct {
        std::uint32_t width, height;
        image::ImageFormat format;
    } cases[] = {
        {8193, 1, image::ImageFormat::PNG},
        {1, 8193, image::ImageFormat::PNG},
        {8193, 2, image::ImageFormat::JPEG},
    };
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        test::LogCapture log;
        EXPECT_FALSE(Image::FromData(encode(c.width, c.height, c.format))) << size;
        // Exactly one line that names the size: a decoder that started on the image and failed
        // later would report something else.
        EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] an image of " + size + " is too large"));
    }
    // The limit itself is allowed.
    const ImagePtr widest = Image::FromData(encode(8192, 1, image::ImageFormat::PNG));
    ASSERT_TRUE(widest);
    EXPECT_EQ(widest->width(), 8192u);
}

TEST(Image, BadInputGivesNoImage) {
    const test::TempDirectory directory;
    const std::string png = test::readFile(test::fixturePath("image/ramp.png"));
    EXPECT_FALSE(Image::FromFile(directory.path("missing")));
    // A directory, which can be opened on Linux but not read as a file.
    EXPECT_FALSE(Image::FromFile(directory.path()));
    EXPECT_FALSE(Image::FromFile(directory.write("empty", "")));
    EXPECT_FALSE(Image::FromFile(directory.write("text", "not an image at all")));
    // Keeps the start of the file, so decoding begins normally and runs out of data on the way. A
    // picture decoded in part must not be handed out.
    EXPECT_FALSE(Image::FromFile(directory.write("cut", png.substr(0, png.size() / 2 + 10))));
    // Four bytes for 2 x 2 pixels, which need 16; accepting them would mean reading past the end.
    EXPECT_FALSE(Image::FromPixels(2, 2, {0, 0, 0, 0}));
    // Here the byte count does match the size, so an empty image has to be refused for its own
    // sake.
    EXPECT_FALSE(Image::FromPixels(0, 0, {}));
}

}  // namespace
}  // namespace orvex::platform
