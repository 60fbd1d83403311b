/*
 * Checks how StyleBuilder turns a style file in JSON into a set of line styles and a set of label
 * styles with their icons. Most tests write a small file, read it and look at the resulting
 * styles, icons and logged lines. Besides the meaning of the fields, they cover the limits on icon
 * sheets, icons, palettes and label styles: whatever passes a limit is replaced by a default while
 * the rest of the file is still read. Budgets passed in by the caller are shared between readings,
 * and their claims last as long as something read under them is held.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/command/Command.h"
#include "base/command/WorkStop.h"
#include "base/toolkit/Base64.h"
#include "content/Json.h"
#include "geometry/style/IconBudget.h"
#include "geometry/style/IconSheetMemory.h"
#include "geometry/style/PaletteBudget.h"
#include "geometry/style/StyleBuilder.h"
#include "image/ImageEncoder.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/image/Texels.h"
#include "support/math/Matchers.h"

namespace orvex::geometry::style {
namespace {

using builder::StyleBuilder;
using image::ImageData;
using image::ImageFormat;
using image::PixelFormat;
using test::IsNear;
using test::texelAt;
using testing::ElementsAre;
using enum LayoutType;

// Logged when a reading is broken off; values that are merely out of range must not cause it.
constexpr const char* kParseFailure = "failed to parse style file";

Json::Value json(const std::string& text) {
    return content::parseJson(text).value();
}

// The two scales differ so that a result shows which one was applied: a per-level text size is
// multiplied by 1.5, while a plain label keeps its size and carries the scale 2.
StyleBuilder::StylesSets read(const Json::Value& root) {
    return StyleBuilder::BuildStylesSet(root, {.scale = 1.5f, .labelScale = 2.0f});
}

/// A sheet, 8 x 8 unless told, whose every byte is 200.
std::string greySheet(PixelFormat pixelFormat, ImageFormat imageFormat,
                      ImageData::Size size = {8, 8}) {
    ImageData sheet(size, pixelFormat);
    // The fill covers alpha as well where the format has it, so such a sheet is half transparent
    // and a conversion that loses alpha shows up.
    std::fill_n(sheet.getBuffer(), sheet.getLength(), 200);
    const auto file = image::ImageEncoder().encode(sheet, imageFormat, false);
    const auto text = base::toolkit::Base64::Encode(file->asText());
    return text->asText().data();
}

// The first entry names level 5 but shows from level 4; the second starts at its own level 10. The
// hidden levels before them have no size and clear colour, yet keep the cap and dash of the first
// entry.
TEST(StyleFile, LineStylesStartOneLevelEarlyAndAreHiddenBefore) {
    const auto [lines, labels] = read(json(R"({"style_set": [{
        "category_id": "roads", "type": "LOD_set",
        "dash_set": {"scale": 2.5, "pattern": [{"dash_array": []}, {"dash_array": [3, 1.5]}]},
        "styles": {
            "0": [{"size": 50}],
            "1": [{"level": 5, "size": 8, "color": "#FF000080", "stroke_size": 2,
                   "stroke_color": "112233FF", "cap": 3, "dash_id": 1},
                  {"level": 10, "size": 9, "color": "FFFFFF", "stroke_color": "112233FF"}],
            "2": []}}]})"));

    const auto roads = lines->getStyles("roads");
    const IStyle& road = *roads->getStyle(1);
    for (int level = 0; level <= 20; ++level) {
        EXPECT_EQ(road.getData(level).size, level < 4 ? 0 : level < 10 ? 8 : 9) << level;
    }
    EXPECT_EQ(road.getData(3).color.getAlpha(), 0);
    EXPECT_EQ(road.getData(0).cap, LineCap::Arrow);
    EXPECT_EQ(road.getData(0).dashId, 1);
    // Six digits are read as a plain number, so FFFFFF becomes 00FFFFFF: red is 0 and alpha is
    // full.
    EXPECT_EQ(road.getData(10).color.getRGBAColor(), 0x00FFFFFFu);
    // The second entry gives an outline colour but no outline size, and the colour is then
    // dropped.
    EXPECT_EQ(road.getData(10).strokeColor.getRGBAColor(), kClearColor);
    // The file's size of 50 for id 0 would show here if it were taken.
    EXPECT_EQ(roads->getMaxWidth(), 9) << "id 0 stays the default style";
    // A style without entries is given the default style itself, not a copy.
    EXPECT_EQ(roads->getStyle(2), roads->getStyle(0));

    // The empty dash takes no row of its own, so [3, 1.5] lies in row 1 and the styles begin in
    // row 2. Its lengths are scaled and cut: 3 x 2.5 = 7.5 gives 7 and 1.5 x 2.5 = 3.75 gives 3.
    const ImageData& palette = *roads->getImage();
    EXPECT_EQ(texelAt(palette, 0, 1), 0x0A0102FFu) << "7 + 3, prescaled by 2";
    // Style 1 begins at column 21, after the 21 levels of the default style, and is first visible
    // at its level 4.
    EXPECT_EQ(texelAt(palette, 21 + 4, 2), 0xFF000080u);
    EXPECT_EQ(texelAt(palette, 21 + 4, 3), 0x112233FFu);
    // The width includes the outline on both sides: 8 + 2 x 2 = 12, or 0x0C, followed by outline 2
    // and dash 1.
    EXPECT_EQ(texelAt(palette, 21 + 4, 4), 0x0C020100u);
}

TEST(StyleFile, PlainLabelsTakeTheDisplayScaleAndPerLevelLabelsTheTextScale) {
    const auto [lines, labels] = read(json(R"({"font_set": {"2": "Serif"}, "style_set": [
        {"category_id": "plain", "type": "label", "styles": {
            "1": {"anchor": "left", "upright": true, "icon_image": "unknown", "text": [
                {"size": 12, "font_id": 2, "stroke_size": 1, "stroke_color": "112233FF"},
                {"size": 10, "font_id": 9, "stroke_color": "112233FF"}]},
            "2": {"anchor": "center", "size": 11, "color": "445566FF"}}},
        {"category_id": "lod", "type": "LOD_set", "category_type": "label", "styles": {
            "1": [{"level": 5, "size": 13, "stroke_size": 2, "origin": [0.5, 1], "offset": [3, -4]},
                  {"level": 10, "origin": [1], "offset": [1, 2, 3]}],
            "2": []}},
        {"category_id": "shouting", "type": "LABEL"}]})"));

    // A plain label has one record for all levels, so even level 30 is answered.
    const LabelStyleData& twoLines = labels->getStyles("plain")->getStyle(1)->getData(30);
    // In a plain label "left" still allows all four sides; the per-level labels tested further
    // down get just the side they name.
    EXPECT_THAT(twoLines.text.layouts, ElementsAre(Bottom, Right, Left, Top));
    EXPECT_EQ(twoLines.scale, 2);
    EXPECT_EQ(twoLines.orientationMethod, OrientationMethod::Upright);
    // An icon name that is not in the file gives a 1 x 1 picture, whereas a style that names no
    // icon has a null image.
    EXPECT_EQ(twoLines.icon.image->getSize(), ImageData::Size(1, 1));
    ASSERT_EQ(twoLines.text.formats.size(), 2u);
    EXPECT_EQ(twoLines.text.formats[0].size, 12u);
    EXPECT_EQ(twoLines.text.formats[0].font, "Serif");
    EXPECT_EQ(twoLines.text.formats[0].strokeColor.getRGBAColor(), 0x112233FFu);
    // Font 9 is not in the font set, which leaves the name empty and the line of text in place.
    EXPECT_EQ(twoLines.text.formats[1].font, "");
    EXPECT_EQ(twoLines.text.formats[1].strokeColor.getRGBAColor(), kClearColor);

    const LabelStyleData& oneLine = labels->getStyles("plain")->getStyle(2)->getData(0);
    EXPECT_THAT(oneLine.text.layouts, ElementsAre(Center));
    // Without a "text" array the style's own fields describe its single line of text.
    EXPECT_EQ(oneLine.text.formats.at(0).color.getRGBAColor(), 0x445566FFu);
    EXPECT_EQ(oneLine.icon.image, nullptr);

    const ILabelStyle& perLevel = *labels->getStyles("lod")->getStyle(1);
    EXPECT_EQ(perLevel.getData(9).scale, 1);
    // 13 x 1.5 = 19.5 is cut to 19, and the outline 2 x 1.5 is 3.
    EXPECT_EQ(perLevel.getData(9).text.formats.at(0).size, 19u);
    EXPECT_EQ(perLevel.getData(9).text.formats.at(0).stroke, 3u);
    EXPECT_THAT(perLevel.getData(9).icon.origin, IsNear(0.5, 1, 1e-6));
    EXPECT_THAT(perLevel.getData(9).offset, IsNear(3, -4, 1e-6));
    // An origin or offset must have exactly two numbers. One or three are ignored, and the origin
    // falls back to the middle and the offset to zero.
    EXPECT_THAT(perLevel.getData(10).icon.origin, IsNear(0.5, 0.5, 1e-6));
    EXPECT_THAT(perLevel.getData(10).offset, IsNear(0, 0, 1e-6));

    EXPECT_EQ(labels->getStyles("lod")->getStyle(2)->getData(0).text.formats.at(0).size, 16u);
    // Type names are matched with their case, so "LABEL" makes no category and the lookup gives
    // the default set.
    EXPECT_EQ(labels->getStyles("shouting")->getName(), "default");
}

TEST(StyleFile, PerLevelAnchorsNameOneSide) {
    // Names are compared with their case, and an unknown or empty one means Bottom.
    const std::pair<const char*, std::vector<LayoutType>> cases[] = {
        {"center", {Center}}, {"all", {Bottom, Right, Left, Top}},
        {"top", {Top}},       {"left", {Left}},
        {"right", {Right}},   {"Top", {Bottom}},
        {"", {Bottom}},
    };
    Json::Value root = json(R"({"style_set": [
        {"category_id": "poi", "type": "LOD_set", "category_type": "label"}]})");
    for (const auto& [anchor, layouts] : cases) {
        // The first round creates the style and its entry through the indexing; later rounds only
        // replace the anchor.
        root["style_set"][0]["styles"]["1"][0]["anchor"] = anchor;
        const auto labels = read(root).second;
        EXPECT_EQ(labels->getStyles("poi")->getStyle(1)->getData(0).text.layouts, layouts)
            << anchor;
    }
}

TEST(StyleFile, IconsAreRgbaWithAClearBorderWhateverTheSheet) {
    const struct {
        PixelFormat pixelFormat;
        ImageFormat imageFormat;
        std::uint32_t texel;
    } cases[] = {
        {PixelFormat::RGBA, ImageFormat::PNG, 0xC8C8C8C8},
        {PixelFormat::RGB, ImageFormat::PNG, 0xC8C8C8FF},
        {PixelFormat::Gray, ImageFormat::PNG, 0xC8C8C8FF},
        {PixelFormat::GrayAlpha, ImageFormat::PNG, 0xC8C8C8C8},
        {PixelFormat::RGB, ImageFormat::JPEG, 0xC8C8C8FF},
    };
    // The icon touches the right and bottom edges of the 8 x 8 sheet, 4 + 4 and 5 + 3, which is
    // still inside.
    Json::Value root =
        json(R"({"icon_set": {"selector": {"bus": {"x": 4, "y": 5, "width": 4, "height": 3}}}})");
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pixelFormat));
        root["icon_set"]["image"] = greySheet(c.pixelFormat, c.imageFormat);
        const auto icon = read(root).second->getIconManager()->getImage("bus");
        ASSERT_EQ(icon->getSize(), ImageData::Size(6, 5));
        ASSERT_EQ(icon->getPixelFormat(), PixelFormat::RGBA);
        // The border moves the icon by one texel, so (4, 3) is its last pixel and (5, 3) already
        // border.
        EXPECT_EQ(texelAt(*icon, 4, 3), c.texel);
        EXPECT_EQ(texelAt(*icon, 5, 3), kClearColor);
        EXPECT_EQ(texelAt(*icon, 1, 0), kClearColor);
    }
}

TEST(StyleFile, ASheetWithASideOfMoreThan8192PixelsIsNotDecoded) {
    const struct {
        ImageData::Size size;
        std::uint32_t iconWidth;
    } cases[] = {{{8192, 1}, 3}, {{8193, 1}, 1}, {{1, 8193}, 1}};
    Json::Value root =
        json(R"({"icon_set": {"selector": {"dot": {"x": 0, "y": 0, "width": 1, "height": 1}}}})");
    for (const auto& c : cases) {
        const std::string size =
            std::to_string(c.size.width) + " x " + std::to_string(c.size.height);
        root["icon_set"]["image"] = greySheet(PixelFormat::RGB, ImageFormat::PNG, c.size);
        test::LogCapture log;
        const auto icon = read(root).second->getIconManager()->getImage("dot");
        EXPECT_EQ(icon->getWidth(), c.iconWidth) << size;
        EXPECT_EQ(log.contains(size + " is too large"), c.iconWidth == 1) << size;
    }
}

TEST(StyleFile, ASheetOfMoreThan4096By4096PixelsIsNotDecoded) {
    // The first two sizes both have exactly 16,777,216 pixels, the most allowed, though their
    // shapes differ. One more row of 8,192 is refused, whichever side is the long one.
    const struct {
        ImageData::Size size;
        bool decoded;
    } cases[] = {
        {{4096, 4096}, true},
        {{8192, 2048}, true},
        {{8192, 2049}, false},
        {{2049, 8192}, false},
    };
    Json::Value root =
        json(R"({"icon_set": {"selector": {"dot": {"x": 0, "y": 0, "width": 1, "height": 1}}}})");
    for (const auto& c : cases) {
        const std::string size =
            std::to_string(c.size.width) + " x " + std::to_string(c.size.height);
        // A grey sheet has one byte a pixel, which shows that the limit counts pixels and not
        // decoded bytes.
        root["icon_set"]["image"] = greySheet(PixelFormat::Gray, ImageFormat::PNG, c.size);
        test::LogCapture log;
        const auto icon = read(root).second->getIconManager()->getImage("dot");
        EXPECT_EQ(icon->getWidth(), c.decoded ? 3u : 1u) << size;
        if (c.decoded) {
            EXPECT_THAT(log.lines(), testing::IsEmpty()) << size;
        } else {
            EXPECT_THAT(log.lines(),
                        ElementsAre("[E][ZelCore] an icon sheet of " + size +
                                    " has more than the 16777216 pixels that one may have, and "
                                    "is not decoded"));
        }
    }
}

TEST(StyleFile, IconsThatTogetherTakeMoreThanTheLargestBitmapAreNotCopied) {
    // Each copies the whole sheet, 8192 x 1, with a border: 8194 x 3 in RGBA, 98,328 bytes. 2,730
    // of them take 268,435,440 bytes, just within the 268,435,456 of the largest bitmap.
    constexpr int kIcons = 2731;
    Json::Value root;
    root["icon_set"]["image"] = greySheet(PixelFormat::RGB, ImageFormat::PNG, {8192, 1});
    // All icons name the same place on the sheet, and each still counts in full.
    for (int i = 0; i < kIcons; ++i) {
        Json::Value& place = root["icon_set"]["selector"]["icon" + std::to_string(i)];
        place["x"] = 0;
        place["y"] = 0;
        place["width"] = 8192;
        place["height"] = 1;
    }
    test::LogCapture log;
    const auto icons = read(root).second->getIconManager();
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] the icons of a style take 268533768 bytes, "
                                         "past the 268435456 that one may take"));
    // The icons are refused together: even the first, which would have fitted alone, is left out.
    EXPECT_EQ(icons->getImage("icon0")->getWidth(), 1u);
    EXPECT_EQ(icons->getImage("icon2730")->getWidth(), 1u);
}

TEST(StyleFile, TheIconsOfAllStylesShareOneBudgetThatTheirGoingGivesBack) {
    // Each style cuts its whole 8 x 8 sheet twice: 10 x 10 with the border, 800 bytes in all.
    constexpr std::uint64_t kStyleBytes = 2 * 10 * 10 * 4;
    Json::Value root;
    root["icon_set"]["image"] = greySheet(PixelFormat::RGB, ImageFormat::PNG);
    for (const char* name : {"a", "b"}) {
        Json::Value& place = root["icon_set"]["selector"][name];
        place["x"] = 0;
        place["y"] = 0;
        place["width"] = 8;
        place["height"] = 8;
    }
    // Room for two and a half styles: the third finds 400 bytes left, too few for its 800, and
    // takes none of them.
    const auto budget = std::make_shared<IconBudget>(2 * kStyleBytes + kStyleBytes / 2);
    const auto readWithin = [&] {
        return StyleBuilder::BuildStylesSet(root, {.iconBudget = budget}).second;
    };
    const auto iconWidth = [](const auto& styles) {
        return styles->getIconManager()->getImage("b")->getWidth();
    };

    test::LogCapture log;
    const auto first = readWithin();
    auto second = readWithin();
    const auto third = readWithin();
    EXPECT_EQ(budget->taken(), 2 * kStyleBytes);
    EXPECT_EQ(iconWidth(first), 10u);
    EXPECT_EQ(iconWidth(second), 10u);
    EXPECT_EQ(iconWidth(third), 1u);
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] the icons of a style take 800 bytes, past "
                                         "the 400 left of the 2000 that the view's styles may "
                                         "take together"));

    // An icon that is still held keeps the claim of its whole style; the last one's going gives
    // it back.
    auto kept = second->getIconManager()->getImage("a");
    second.reset();
    // Icon "a" keeps all 800 bytes of its style claimed, not just the 400 of its own pixels, so
    // the next reading is still refused.
    EXPECT_EQ(budget->taken(), 2 * kStyleBytes);
    EXPECT_EQ(iconWidth(readWithin()), 1u);
    kept.reset();
    EXPECT_EQ(budget->taken(), kStyleBytes);
    // The styles read here are temporary and give back their claim at the end of the statement.
    EXPECT_EQ(iconWidth(readWithin()), 10u);
}

TEST(StyleFile, AStyleWhoseIconsFindNoRoomDecodesNothingOfItsSheet) {
    // A sheet whose header claims 2048 x 2048 pixels, 12 MiB to decode, and that holds nothing
    // past the length and type of its image data: its size is known before anything is decoded.
    ImageData sheet({2048, 2048}, PixelFormat::RGB);
    const auto file = image::ImageEncoder().encode(sheet, ImageFormat::PNG, false);
    // A PNG opens with an 8-byte signature and a 25-byte header chunk: 4 for length, 4 for type,
    // 13 of data and 4 of checksum. The last 8 are the length and type of the chunk that follows.
    constexpr std::size_t kUpToItsImageData = 8 + 25 + 8;
    const std::string header(file->asText().substr(0, kUpToItsImageData));
    Json::Value root;
    root["icon_set"]["image"] = base::toolkit::Base64::Encode(header)->asText().data();
    Json::Value& place = root["icon_set"]["selector"]["dot"];
    place["x"] = 0;
    place["y"] = 0;
    place["width"] = 1;
    place["height"] = 1;
    const auto budget = std::make_shared<IconBudget>(8);

    test::LogCapture log;
    const auto styles = StyleBuilder::BuildStylesSet(root, {.iconBudget = budget}).second;
    EXPECT_EQ(styles->getIconManager()->getImage("dot")->getWidth(), 1u);
    // The 1 x 1 icon with its border is 3 x 3 texels, 36 bytes. This being the sole line shows
    // that the budget was asked before the cut-off sheet could fail to decode.
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] the icons of a style take 36 bytes, past "
                                         "the 8 left of the 8 that the view's styles may take "
                                         "together"));
    // A refused claim leaves nothing behind in the budget.
    EXPECT_EQ(budget->taken(), 0u);
}

TEST(StyleFile, ASheetWaitsForRoomAmongTheSheetsBeingDecodedAndGetsItsIconsOnceRoomComes) {
    // An 8 x 8 sheet in RGB decodes to 192 bytes, all that the sheets may take here.
    Json::Value root =
        json(R"({"icon_set": {"selector": {"dot": {"x": 0, "y": 0, "width": 2, "height": 2}}}})");
    root["icon_set"]["image"] = greySheet(PixelFormat::RGB, ImageFormat::PNG);
    IconSheetMemory sheets(8 * 8 * 3);
    // Reads the style on a thread of its own, because the reading may block until room comes. The
    // caller must join the thread before it looks at the styles.
    const auto readWhile = [&](const base::command::ICommand* command) {
        struct Reading {
            std::atomic<bool> done = false;
            std::shared_ptr<ILabelStylesSet> styles;
            std::thread thread;
        };
        auto reading = std::make_unique<Reading>();
        // The thread gets a plain pointer to the state on the heap, whose address stays the same
        // when the unique_ptr is returned. The command is captured by value because the parameter
        // is gone once this function returns.
        reading->thread = std::thread([&, command, state = reading.get()] {
            // The scope is opened inside the new thread, where the waiting takes place.
            const base::command::StopScope stop(command);
            state->styles = StyleBuilder::BuildStylesSet(root, {.sheetMemory = &sheets}).second;
            // Set last, so whoever sees it true also finds the styles in place.
            state->done = true;
        });
        return reading;
    };
    const auto dotWidth = [](const auto& reading) {
        return reading->styles->getIconManager()->getImage("dot")->getWidth();
    };

    // Another sheet holds a byte: this one waits, and is decoded once that one is done.
    auto other = sheets.reserve(1);
    auto waiting = readWhile(nullptr);
    // Also ends when the reading is done, so a reading that fails to wait is reported by the next
    // check at once and not after a timeout.
    ASSERT_TRUE(test::waitUntil([&] { return sheets.waiting() == 1 || waiting->done; }));
    EXPECT_FALSE(waiting->done);
    other.reset();
    waiting->thread.join();
    // The 2 x 2 icon has its border, 4 wide, so the sheet was decoded after the wait.
    EXPECT_EQ(dotWidth(waiting), 4u);
    EXPECT_EQ(sheets.held(), 0u);

    // A reading that is stopped while it waits ends at once, without its icons.
    other = sheets.reserve(1);
    const auto command = base::command::MakeCommand([] {});
    auto stopped = readWhile(command.get());
    ASSERT_TRUE(test::waitUntil([&] { return sheets.waiting() == 1 || stopped->done; }));
    EXPECT_FALSE(stopped->done);
    command->cancel();
    stopped->thread.join();
    EXPECT_EQ(dotWidth(stopped), 1u);
    // The byte that remains is the one held by "other"; the stopped reading keeps no reservation
    // and no place in the queue's count of held bytes.
    EXPECT_EQ(sheets.held(), 1u);
}

/// A line palette of one style (and the default, id 0) and `dashes` dashes of `period` texels.
Json::Value palette(const std::string& name, int dashes = 0, int period = 1) {
    Json::Value category;
    category["category_id"] = name;
    category["type"] = "LOD_set";
    category["styles"]["1"][0]["size"] = 2;
    category["dash_set"]["scale"] = 1;
    // Assigned as an array so that the pattern list exists and is empty when there are no dashes.
    Json::Value& patterns = category["dash_set"]["pattern"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < dashes; ++i) {
        Json::Value& lengths = patterns[i]["dash_array"];
        // A single length is kept to 255 at most, so a longer period is split: 2,040 becomes eight
        // lengths of 255.
        for (int left = period; left > 0; left -= 255) {
            lengths.append(std::min(left, 255));
        }
    }
    return category;
}

TEST(StyleFile, APalettePastWhatItsStyleMayTakeIsNotBuiltAndItsLinesDrawInTheDefaultStyle) {
    // 409 dashes of 2,040 texels make a palette of 2,048 by 512, 4 MiB, the bound of one style;
    // 1,021 of them, the hostile case, one of 2,048 a side, 16 MiB.
    Json::Value root;
    // The order matters, as palettes claim their room in the order of the file. "large" takes
    // exactly the whole bound and is allowed, which leaves 0 even for the 1,024 bytes of "small".
    root["style_set"].append(palette("large", 409, 2040));
    root["style_set"].append(palette("huge", 1021, 2040));
    root["style_set"].append(palette("small"));

    test::LogCapture log;
    const auto lines = read(root).first;
    EXPECT_THAT(log.lines(),
                ElementsAre("[E][ZelCore] palette huge takes 16777216 bytes, past the 0 left of "
                            "the 4194304 that one style's palettes may take together; its lines "
                            "draw in the default style",
                            "[E][ZelCore] palette small takes 1024 bytes, past the 0 left of the "
                            "4194304 that one style's palettes may take together; its lines draw "
                            "in the default style"));
    EXPECT_EQ(lines->getStyles("large")->getImage()->getLength(), 4194304u);
    for (const char* refused : {"huge", "small"}) {
        // As a category that the style does not have: the set's pale yellow road.
        const auto styles = lines->getStyles(refused);
        EXPECT_EQ(styles->getName(), "default") << refused;
        EXPECT_EQ(styles->getStyle(1)->getData().color.getRGBAColor(), 0xFFFCCBFFu);
        EXPECT_EQ(styles->getStyle(1)->getData().size, 10.0f);
    }
}

TEST(StyleFile, APaletteIsJudgedByTheStylesThatItNamesBeforeAnyOfThemIsRead) {
    // 16,500 styles and the default, of 21 levels each, fill 170 bands of 2,037 columns and part
    // of one more: 514 rows, so a palette of 2,048 by 1,024, 8 MiB. Their entries cannot be read,
    // which would end the reading of the file had they been.
    Json::Value hostile;
    hostile["category_id"] = "hostile";
    hostile["type"] = "LOD_set";
    // 97 styles fit in a band, so 170 bands hold 16,490 of the 16,501 and the last 11 open
    // another. Then 1 + 171 x 3 = 514 rows are raised to 1,024.
    for (int id = 1; id <= 16500; ++id) {
        hostile["styles"][std::to_string(id)].append(json(R"({"size": "wide"})"));
    }
    Json::Value root;
    root["style_set"].append(hostile);
    root["style_set"].append(palette("after"));

    test::LogCapture log;
    const auto lines = read(root).first;
    // No parse failure is logged, so the unreadable sizes were not reached, and the refusal took
    // nothing from the 4 MiB that "after" draws on.
    EXPECT_THAT(log.lines(),
                ElementsAre("[E][ZelCore] palette hostile takes 8388608 bytes, past the 4194304 "
                            "left of the 4194304 that one style's palettes may take together; its "
                            "lines draw in the default style"));
    EXPECT_EQ(lines->getStyles("hostile")->getName(), "default");
    EXPECT_EQ(lines->getStyles("after")->getName(), "after");
}

TEST(StyleFile, LabelStylesPastWhatTheirStyleMayTakeAreLeftOutAndTheRestKept) {
    // A collection counts 1,024 bytes, a style 320, a style's or level's record 128 and a text
    // format 96 and its font's name. "before" takes 1,568; 50 styles whose text names a font of
    // 100,000 characters copy it 50 times, 1,024 + 50 x 100,544; 20,000 levels of nothing,
    // 1,024 + 320 + 20,000 x 224. Either passes the 4 MiB of one style.
    Json::Value manyFonts;
    for (int id = 1; id <= 50; ++id) {
        // The styles share one font entry in the file, but its name is counted for each style that
        // uses it.
        manyFonts[std::to_string(id)]["font_id"] = 7;
    }
    Json::Value manyLevels;
    for (int entry = 0; entry < 20000; ++entry) {
        // An entry without fields still costs its record and its text format, 128 + 96 = 224
        // bytes.
        manyLevels["1"].append(Json::Value(Json::objectValue));
    }
    const struct {
        const char* type;
        Json::Value styles;
        const char* line;
    } cases[] = {
        {"label", manyFonts,
         "[E][ZelCore] label styles hostile take 5028224 bytes, past the 4192736 left of the "
         "4194304 that one style's label styles may take together; its labels draw in the "
         "default style"},
        {"LOD_set", manyLevels,
         "[E][ZelCore] label styles hostile take 4481344 bytes, past the 4192736 left of the "
         "4194304 that one style's label styles may take together; its labels draw in the "
         "default style"},
    };
    for (const auto& c : cases) {
        Json::Value root;
        root["font_set"]["7"] = std::string(100000, 'f');
        root["style_set"].append(json(R"({"category_id": "before", "type": "label",
                                          "styles": {"1": {"size": 12}}})"));
        Json::Value& hostile = root["style_set"].append(Json::Value());
        hostile["category_id"] = "hostile";
        hostile["type"] = c.type;
        // An LOD_set is read as lines unless its category_type says "label".
        hostile["category_type"] = "label";
        hostile["styles"] = c.styles;
        root["style_set"].append(json(R"({"category_id": "after", "type": "LOD_set",
            "category_type": "label", "styles": {"1": [{"size": 10}]}})"));

        test::LogCapture log;
        const auto labels = read(root).second;
        // 4,192,736 is 4,194,304 less the 1,568 of "before": a category that was accepted earlier
        // counts against those that follow.
        EXPECT_THAT(log.lines(), ElementsAre(c.line)) << c.type;
        EXPECT_EQ(labels->getStyles("hostile")->getName(), "default") << c.type;
        EXPECT_EQ(labels->getStyles("before")->getStyle(1)->getData(0).text.formats.at(0).size,
                  12u);
        // Read after the refusal, with its size scaled as usual: 10 x 1.5 = 15.
        EXPECT_EQ(labels->getStyles("after")->getStyle(1)->getData(0).text.formats.at(0).size, 15u);
    }
}

TEST(StyleFile, ThePalettesOfAllStylesShareOneBudgetThatTheirGoingGivesBack) {
    // Each style has one palette of 64 by 4 texels, 1,024 bytes.
    constexpr std::uint64_t kStyleBytes = 64 * 4 * 4;
    Json::Value root;
    root["style_set"].append(palette("roads"));
    // The half style left over, 512 bytes, is too little for a third palette and appears as the
    // remainder in the log.
    const auto budget = std::make_shared<PaletteBudget>(2 * kStyleBytes + kStyleBytes / 2);
    const auto readWithin = [&] {
        return StyleBuilder::BuildStylesSet(root, {.paletteBudget = budget}).first;
    };
    const auto roads = [](const auto& lines) { return lines->getStyles("roads")->getName(); };

    test::LogCapture log;
    const auto first = readWithin();
    auto second = readWithin();
    const auto third = readWithin();
    EXPECT_EQ(budget->taken(), 2 * kStyleBytes);
    EXPECT_EQ(roads(first), "roads");
    EXPECT_EQ(roads(second), "roads");
    EXPECT_EQ(roads(third), "default");
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] palette roads takes 1024 bytes, past the "
                                         "512 left of the 2560 that the view's styles' palettes "
                                         "may take together; its lines draw in the default style"));

    // A palette still held, by a tile's mesh, keeps its claim; its going gives it back.
    auto kept = second->getStyles("roads");
    // The set is gone but its palette is still held through "kept", so the claim of 1,024 bytes
    // stays.
    second.reset();
    EXPECT_EQ(budget->taken(), 2 * kStyleBytes);
    EXPECT_EQ(roads(readWithin()), "default");
    kept.reset();
    EXPECT_EQ(budget->taken(), kStyleBytes);
    // With only the first style's palette left, 1,536 bytes are free and a new reading fits again.
    EXPECT_EQ(roads(readWithin()), "roads");
}

TEST(StyleFile, OutlandishValuesCostOnlyTheirOwnMember) {
    // Four icons do not lie inside the 8 x 8 sheet: one ends at 6 + 3 = 9, one has no width, one
    // starts at -1, and one has a right edge that passes the range of a 32-bit int. The levels and
    // sizes are likewise far out of range but still numbers, so the reading goes on.
    Json::Value root = json(R"({
        "icon_set": {"selector": {
            "beyond": {"x": 6, "y": 0, "width": 3, "height": 3},
            "empty": {"x": 0, "y": 0, "width": 0, "height": 3},
            "good": {"x": 0, "y": 0, "width": 8, "height": 8},
            "negative": {"x": -1, "y": 0, "width": 3, "height": 3},
            "wrapping": {"x": 2147483647, "y": 0, "width": 2147483647, "height": 3}}},
        "style_set": [
            {"category_id": "roads", "type": "LOD_set",
             "dash_set": {"scale": 1, "pattern": [{"dash_array": [150, 50]}, {"dash_array": [1e30]}]},
             "styles": {"1": [{"level": -2147483648, "size": 1e30, "stroke_size": -1e30},
                              {"level": 2000000000}]}},
            {"category_id": "poi", "type": "LOD_set", "category_type": "label",
             "styles": {"1": [{"level": 3, "size": -5}, {"level": 2000000000, "size": 1e30}]}}]})");
    root["icon_set"]["image"] = greySheet(PixelFormat::RGB, ImageFormat::PNG);

    test::LogCapture log;
    const auto [lines, labels] = read(root);
    EXPECT_FALSE(log.contains(kParseFailure));
    EXPECT_EQ(log.count("is not inside the icon sheet"), 4u);
    EXPECT_EQ(labels->getIconManager()->getImage("good")->getWidth(), 10u);
    EXPECT_EQ(labels->getIconManager()->getImage("beyond")->getWidth(), 1u);
    // The style still has its 21 levels, 0 to 20, however far off the named ones are.
    EXPECT_EQ(lines->getStyles("roads")->getStyle(1)->getSize().x, 21);
    // All 25 levels use the first entry: those below its level 3 too, and the second entry begins
    // beyond the last level.
    EXPECT_EQ(labels->getStyles("poi")->getStyle(1)->getIndices(),
              std::vector<std::uint32_t>(25, 0));

    // Copied before the loop overwrites the field. The first text is no picture at all; the second
    // is the real sheet cut to 64 characters, 48 bytes of the file.
    const std::string sheet = root["icon_set"]["image"].asString();
    for (const std::string& image : {std::string("no image"), sheet.substr(0, 64)}) {
        root["icon_set"]["image"] = image;
        const auto withoutIcons = read(root).second;
        EXPECT_EQ(withoutIcons->getIconManager()->getImage("good")->getWidth(), 1u);
        // The label styles are kept even though the sheet gives no icons.
        EXPECT_EQ(withoutIcons->getStyles("poi")->getName(), "poi");
    }
}

TEST(StyleFile, AValueOfTheWrongKindEndsTheReadingAndKeepsWhatCameBefore) {
    // Each has a value of another kind than expected, such as a list for the type or text for a
    // size. The level 1e20 is a number but does not fit an int, and counts as wrong too.
    const char* const categories[] = {
        R"(7)",
        R"({"type": ["label"]})",
        R"({"type": "label", "styles": []})",
        R"({"type": "label", "styles": {"1": {"size": "big"}}})",
        R"({"type": "label", "styles": {"1": {"text": "hello"}}})",
        R"({"type": "LOD_set", "styles": {"1": 5}})",
        R"({"type": "LOD_set", "styles": {"1": [{"level": 1e20}]}})",
        R"({"type": "LOD_set", "dash_set": {"pattern": [{"dash_array": 4}]}})",
    };
    for (const std::string category : categories) {
        test::LogCapture log;
        // The faulty category stands between two good ones, so the test sees both what was kept
        // and that nothing after it was read.
        const auto [lines, labels] =
            read(json(R"({"style_set": [{"category_id": "before", "type": "LOD_set"}, )" +
                      category + R"(, {"category_id": "after", "type": "LOD_set"}]})"));
        EXPECT_EQ(log.count(kParseFailure), 1u) << category;
        EXPECT_EQ(lines->getStyles("before")->getName(), "before");
        EXPECT_EQ(lines->getStyles("after")->getName(), "default");
        // Both sets remain usable after a broken-off reading, with defaults for what was not
        // reached.
        EXPECT_TRUE(lines->isValid() && labels->isValid());
    }
}

}  // namespace
}  // namespace orvex::geometry::style
