/*
 * Builds point and road labels from small styles and judges them mainly by what is drawn: where a
 * pure colour lies in an image, how many texels have it, or how large the image is. The fixture
 * owns a stage with one policy, "p", and its helpers build a label and add it to that policy's
 * list. Tests that look at the screen add their labels first, then let the stage settle, then read
 * its picture. The others call the builders' static functions, which return images or a style
 * without touching the list. Byte budgets, broken names, missing fonts and building on other
 * threads are covered as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "geometry/builder/NameStrips.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/builder/PolylineLabelBuilder.h"
#include "geometry/font/FontRenderer.h"
#include "geometry/label/point/PointText.h"
#include "image/BitmapBudget.h"
#include "support/base/LogCapture.h"
#include "support/image/Texels.h"
#include "support/map/LabelStage.h"
#include "support/map/TestFonts.h"

namespace orvex::geometry::builder {
namespace {

using base::toolkit::SizeU;
using label::policy::CompetitionType;
using style::LayoutType;
using test::boxOfColor;
using test::isShown;
using test::Picture;
using test::solidImage;
using Lines = PointLabelBuilder::Lines;

// The low byte is alpha, so these are opaque. Each uses one channel, which lets a search by colour
// tell text from icon and background.
constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kGreen = 0x00FF00FF;
constexpr std::uint32_t kBlue = 0x0000FFFF;

// The stroke colour is blue even when the stroke is 0 wide, so counting green or red finds only
// the body of the glyphs.
font::TextFormat makeFormat(std::uint32_t size, std::uint32_t color, std::uint32_t stroke = 0) {
    font::TextFormat format;
    format.size = size;
    format.color = image::Color(color);
    format.stroke = stroke;
    format.strokeColor = image::Color(kBlue);
    return format;
}

/// Large green text for the first format, and small red text for the second.
style::LabelStyleData makeStyle(std::shared_ptr<image::ImageData> icon = nullptr) {
    // A line picks its format by the index beside its text: {"Hill", 0} is green at 40 and {"HHH",
    // 1} is red at 24.
    style::LabelStyleData style;
    style.icon.image = std::move(icon);
    style.text.formats = {makeFormat(40, kGreen), makeFormat(24, kRed)};
    style.text.layouts = {LayoutType::Right};
    return style;
}

class LabelBuilder : public testing::Test {
protected:
    // The helpers add to the labels of "p", so the policy is registered before any test body runs.
    LabelBuilder() { stage.addPolicy({.name = "p", .competitionType = CompetitionType::Same}); }

    // Takes a place in screen pixels and lets the stage turn it into a ground position, so a test
    // can look for the label in the picture at the numbers it passed. The returned pointer shares
    // the label with the stage's list, and a later setScore therefore acts on the label that
    // competes.
    std::shared_ptr<label::ILabel> addPoint(const math::Vector2d& at, const Lines& lines,
                                            const style::LabelStyleData& style) {
        label::PointLabelData data;
        data.position = {stage.ground(at).x, stage.ground(at).y, 0, 0};
        data.text.lines = lines;
        return stage.labels("p").emplace_back(PointLabelBuilder::BuildLabel(view, data, style));
    }

    /// On a level line through the middle of the view, far longer than the view is wide.
    std::shared_ptr<label::ILabel> addRoad(const std::string& name,
                                           const style::LabelStyleData& style) {
        const auto [x, y] = std::pair(stage.kCity.x, stage.kCity.y);
        return stage.labels("p").emplace_back(PolylineLabelBuilder::BuildLabel(
            view, {{}, name, {{x - 1e5, y, 0, 0}, {x + 1e5, y, 0, 0}}}, style));
    }

    // Gives the row and column strips with their cells and adds nothing to the stage, so it can be
    // used without drawing a frame.
    label::PolylineLabelStyleResult makeStrips(const std::string& name,
                                               const style::LabelStyleData& style) {
        return PolylineLabelBuilder::MakeLabelStyle(view, {name}, style);
    }

    // The order of these three matters: the stage is given the font manager, and the view is a
    // reference into the stage. Members are destroyed in reverse, so the fonts outlive the stage
    // that uses them.
    test::TestFonts fonts;
    test::LabelStage stage{{.width = 400, .height = 300, .fontManager = fonts.manager}};
    view::IRenderView& view = stage.view();
};

TEST_F(LabelBuilder, TextStandsBesideAnIconOrBecomesIt) {
    const auto icon = solidImage(20, 20, kBlue);
    const auto withIcon = addPoint({100, 60}, {{"Hill", 0}}, makeStyle(icon));
    const auto textOnly = addPoint({200, 200}, {{"HHH", 1}}, makeStyle());
    stage.settle();
    const Picture picture = stage.gl().picture();
    EXPECT_EQ(withIcon->getIcon()->getImage(), icon);
    // An icon 20 wide around x = 100 ends at 110, and text laid to its right begins a small gap
    // later.
    EXPECT_NEAR(boxOfColor(picture, kGreen).min.x, 115, 3);
    EXPECT_NEAR(boxOfColor(picture, kRed).getCenter().x, 200, 2);
    // With no icon in the style, the drawn text becomes the icon itself, and nothing is left for
    // the separate text images.
    EXPECT_TRUE(textOnly->getText()->getImages().empty());

    style::LabelStyleData bare = makeStyle(icon);
    // Without formats a line has nothing to be drawn with, so only the icon remains. With neither
    // icon nor lines, the label still gets an icon image, of a single texel.
    bare.text.formats.clear();
    EXPECT_TRUE(addPoint({}, {{"Hill", 0}}, bare)->getText()->getImages().empty());
    EXPECT_EQ(addPoint({}, {}, makeStyle())->getIcon()->getImage()->getSize(), SizeU(1, 1));
}

TEST_F(LabelBuilder, LinesAreStackedCentredWithTheirSpacing) {
    style::LabelStyleData style = makeStyle();
    style.text.formats[0].lineSpace = 1.5f;
    style.text.formats[1].lineSpace = 3.0f;
    // The style has formats 0 and 1 only, yet the line that asks for 7 is still drawn, in the red
    // of format 1.
    const Lines lines = {{"HHHH", 0}, {"H", 7}};
    const auto apart = PointLabelBuilder::MakeTextImages(view, lines, style, 1);
    const auto merged = PointLabelBuilder::MakeTextImage(view, lines, style, 1);
    const SizeU first = apart[0].image->getSize();
    const SizeU second = apart[1].image->getSize();
    // A line's spacing scales its own height to place the next one, so only the first line's 1.5
    // counts. The 3.0 of the last line adds no empty rows below it.
    EXPECT_EQ(merged->getSize(), SizeU(first.width, first.height * 3 / 2 + second.height));
    // The narrower line moves right by half the difference of the widths and down by one and a
    // half heights of the first line.
    EXPECT_EQ(boxOfColor(Picture(merged), kRed).min,
              boxOfColor(Picture(apart[1].image), kRed).min +
                  math::Vector2f((first.width - second.width) / 2, first.height * 3 / 2));

    // Scale 2 doubles the width up to a few texels of rounding. A line of 300 wide letters, by
    // contrast, stops at 512 texels.
    const auto doubled = PointLabelBuilder::MakeTextImage(view, {lines[0]}, style, 2);
    EXPECT_NEAR(doubled->getWidth(), 2 * first.width, 6);
    EXPECT_LE(
        PointLabelBuilder::MakeTextImage(view, {{std::string(300, 'W'), 0}}, style, 1)->getWidth(),
        512u);
}

TEST_F(LabelBuilder, BadgeTextIsCentredOverItsBackground) {
    const auto background = solidImage(60, 60, kGreen);
    for (const std::uint32_t stroke : {0, 2}) {
        const std::vector formats = {makeFormat(24, kRed, stroke)};
        const Picture small(
            PointLabelBuilder::MakeBadgeTextImages(view, background, {{"H", 3}}, formats, 1));
        EXPECT_EQ(small.width(), 60);
        EXPECT_NEAR(boxOfColor(small, kRed).getCenter().x, 30, 2);
        EXPECT_NEAR(boxOfColor(small, kRed).getCenter().y, 30, 4);
        // This colour is white with zero alpha. Finding it would mean that a clear texel had
        // replaced the opaque green beneath it.
        EXPECT_EQ(small.count(0xFFFFFF00), 0) << "the text punches no hole";

        // Eight letters are wider than the 60 texels of the background, so the image grows to the
        // text and the background is centred in it, with equal margins left and right.
        const Picture wide(PointLabelBuilder::MakeBadgeTextImages(view, background,
                                                                  {{"HHHHHHHH", 0}}, formats, 1));
        EXPECT_EQ(boxOfColor(wide, kGreen).min.x, (wide.width() - 60) / 2);
    }
    // The same background served four badges and must still hold its 60 * 60 = 3600 green texels:
    // the text goes onto a copy.
    EXPECT_EQ(Picture(background).count(kGreen), 3600);
    EXPECT_EQ(PointLabelBuilder::MakeBadgeTextImages(view, nullptr, {{"H", 0}}, {}, 1)->getSize(),
              SizeU(1, 1));
}

TEST_F(LabelBuilder, AHostsTextThatWouldStackPastWhatALabelDrawsMakesNoImage) {
    // Two lines of 24 pixels 2,400 rows apart, or above each other, or by no number at all.
    for (const float spacing : {100.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(spacing);
        // A new capture for each spacing, so that the count below covers this pass alone.
        test::LogCapture log;
        style::LabelStyleData style = makeStyle();
        style.text.formats[1].lineSpace = spacing;
        EXPECT_EQ(PointLabelBuilder::MakeTextImage(view, {{"H", 1}, {"H", 1}}, style, 1), nullptr);

        const auto background = solidImage(60, 60, kGreen);
        const Picture badge(PointLabelBuilder::MakeBadgeTextImages(
            view, background, {{"H", 1}, {"H", 1}}, style.text.formats, 1));
        EXPECT_EQ(badge.width(), 60);
        EXPECT_EQ(badge.height(), 60);
        EXPECT_EQ(badge.count(kGreen), 3600) << "its background alone";
        // One message comes from the plain text and one from the badge.
        EXPECT_EQ(log.count("would stack past the 1024 pixels that a label draws"), 2u);
    }
}

TEST_F(LabelBuilder, EachCellOfBothStripsHoldsItsGlyphWhole) {
    style::LabelStyleData style = makeStyle(solidImage(18, 12, kRed));
    style.text.formats = {makeFormat(24, kGreen, 2)};
    const auto strips = makeStrips("A-1 세종로", style);
    // The name has seven characters, the space among them, and the icon takes the first cell: 1 +
    // 7 = 8.
    ASSERT_EQ(strips.hChunks.size(), 8u);
    ASSERT_EQ(strips.vChunks.size(), 8u);

    // Copies one cell out of a strip by drawing the whole strip, shifted, onto an empty image of
    // the cell's size. With a centre at 30 and a half size of 10, the corner is at 20, so the
    // strip is drawn at -20 and its texel 20 lands on 0.
    const auto cut = [](const image::ImageData& strip, const label::PolylineLabelChunkData& cell) {
        const math::Vector2f corner = cell.center - cell.halfSize;
        const auto piece = solidImage(cell.halfSize.x * 2, cell.halfSize.y * 2, 0);
        piece->fillBitmap(strip, base::toolkit::PointI(-corner.x, -corner.y));
        return Picture(piece);
    };
    int ink = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const Picture inRow = cut(*strips.image, strips.hChunks[i]);
        const Picture inColumn = cut(*strips.vImage, strips.vChunks[i]);
        EXPECT_EQ(inRow.count(kGreen), inColumn.count(kGreen)) << i;
        EXPECT_EQ(inRow.count(kRed), i == 0 ? 18 * 12 : 0) << i;
        EXPECT_EQ(inColumn.count(kRed), i == 0 ? 18 * 12 : 0) << i;
        ink += inRow.count(kGreen);
    }
    // The cells together hold as much green as the whole strip. A glyph that crossed its cell's
    // border would lose ink, and overlapping cells could count some twice.
    EXPECT_EQ(ink, Picture(strips.image).count(kGreen));

    // Cell 2 is the hyphen, after the icon and the "A". In the column it stands upright, so it
    // must be more than twice as tall as it is wide.
    const math::Box2f hyphen = boxOfColor(cut(*strips.vImage, strips.vChunks[2]), kGreen);
    EXPECT_GT(hyphen.max.y - hyphen.min.y, 2 * (hyphen.max.x - hyphen.min.x));
    // An empty name leaves the 18 by 12 icon alone, in a strip four texels larger each way.
    EXPECT_EQ(makeStrips("", style).image->getSize(), SizeU(22, 16));
}

TEST_F(LabelBuilder, ANameThatCannotBeShownCostsOnlyItself) {
    // The rival lies on the line of the roads and has the lowest score here, so a road that
    // claimed room without being drawn would hide it.
    const auto rival = addPoint({200, 150}, {}, makeStyle(solidImage(10, 10, kBlue)));
    rival->setScore(-1);
    addRoad("", makeStyle());
    addRoad("No formats", {});
    addRoad(std::string(300, 'W'), makeStyle());
    addRoad(std::string(60000, 'W'), makeStyle());
    // A byte C3 must be followed by a continuation byte, which 28 is not, and FF occurs nowhere in
    // UTF-8. The builder throws before the label reaches the list, so the stage goes on without
    // it.
    EXPECT_THROW(addRoad("\xC3\x28", makeStyle()), std::logic_error);
    EXPECT_THROW(addPoint({}, {{"\xFF", 0}}, makeStyle()), std::logic_error);
    stage.settle();
    // Only the 10 by 10 rival is drawn, which leaves all but 100 texels black.
    EXPECT_EQ(stage.gl().picture().count(stage.kBlack), 400 * 300 - 100);
    EXPECT_EQ(std::ranges::count_if(stage.labels("p"), isShown), 1);

    // The counterpart: a road that can be shown does take the place, and the rival disappears.
    addRoad("Main Street", makeStyle());
    EXPECT_NEAR(boxOfColor(stage.snapshot(), kGreen).getCenter().x, 200, 4);
    EXPECT_FALSE(isShown(rival));
}

TEST_F(LabelBuilder, ImagesPastTheirBudgetAreCountedOnceLaidOutAndNoneIsDrawn) {
    // Four bytes a texel, widened to 64 bits before multiplying so that the product can't wrap.
    const auto bytesOf = [](const image::ImageData& image) {
        return std::uint64_t{image.getWidth()} * image.getHeight() * 4;
    };
    const Lines lines = {{"Hill", 0}, {"Road", 1}};
    for (const bool hasIcon : {false, true}) {
        SCOPED_TRACE(hasIcon ? "beside an icon" : "as the icon");
        const auto style = hasIcon ? makeStyle(solidImage(20, 20, kBlue)) : makeStyle();
        const auto whole = PointLabelBuilder::MakeLabelStyle(view, {}, {.lines = lines}, style);
        // An icon supplied by the style costs nothing here. Only an image made from text in place
        // of an icon is added to the images of the lines.
        std::uint64_t bytes = hasIcon ? 0 : bytesOf(*whole.iconImage);
        for (const label::PointTextStyleLineResult& line : whole.textLines) {
            bytes += bytesOf(*line.image);
        }
        ASSERT_GT(bytes, 0u);

        EXPECT_EQ(PointLabelBuilder::MeasureImages(view, {.lines = lines}, style), bytes)
            << "laid out and not drawn";

        // The exact sum still passes, and all of it is taken.
        image::BitmapBudget enough(bytes);
        const auto kept =
            PointLabelBuilder::MakeLabelStyle(view, {}, {.lines = lines}, style, false, &enough);
        EXPECT_EQ(enough.taken(), bytes);
        EXPECT_EQ(kept.textLines.size(), whole.textLines.size());
        EXPECT_TRUE(kept.iconImage);

        // One byte less refuses everything, even the icon that the caller supplied and that was
        // not counted.
        image::BitmapBudget scant(bytes - 1);
        const auto refused =
            PointLabelBuilder::MakeLabelStyle(view, {}, {.lines = lines}, style, false, &scant);
        EXPECT_TRUE(scant.isPassed());
        EXPECT_FALSE(refused.iconImage);
        EXPECT_TRUE(refused.textLines.empty());
    }

    const auto background = solidImage(60, 60, kGreen);
    const std::vector formats = {makeFormat(24, kRed)};
    // The letter fits inside the background, so the badge needs 60 * 60 * 4 = 14,400 bytes and has
    // one too few. The result is null here, not the background alone.
    image::BitmapBudget badgeRoom(60 * 60 * 4 - 1);
    EXPECT_FALSE(PointLabelBuilder::MakeBadgeTextImages(view, background, {{"H", 0}}, formats, 1,
                                                        &badgeRoom));
    EXPECT_TRUE(badgeRoom.isPassed());

    const auto strips = makeStrips("Main Street", makeStyle());
    // Both strips count against one budget. When they don't fit, a road gets a tiny row strip and
    // no column strip, where a point label gets no image.
    image::BitmapBudget stripRoom(bytesOf(*strips.image) + bytesOf(*strips.vImage) - 1);
    const auto placeholder =
        PolylineLabelBuilder::MakeLabelStyle(view, {"Main Street"}, makeStyle(), &stripRoom);
    EXPECT_TRUE(stripRoom.isPassed());
    EXPECT_EQ(placeholder.image->getSize(), SizeU(2, 2));
    EXPECT_FALSE(placeholder.vImage);
}

TEST_F(LabelBuilder, ATextCutToWhatALabelCanDrawLooksAsItWouldWhole) {
    // A line far longer than a label draws is cut before it is laid out, and draws the same.
    const std::string line(label::kMaxDrawnCharacters, 'W');
    const auto drawn = PointLabelBuilder::MakeTextImage(view, {{line, 0}}, makeStyle(), 1);
    const auto cut = PointLabelBuilder::MakeTextImage(
        view, {{line + std::string(1'000'000, 'W'), 0}}, makeStyle(), 1);
    // The sizes are asserted first, because comparing texel by texel says little about images of
    // different sizes.
    ASSERT_EQ(cut->getSize(), drawn->getSize());
    EXPECT_EQ(Picture(cut).countDifferences(Picture(drawn)), 0);
    const auto strips = makeStrips(line, makeStyle());
    const auto cutStrips = makeStrips(line + std::string(1'000'000, 'W'), makeStyle());
    ASSERT_EQ(cutStrips.image->getSize(), strips.image->getSize());
    EXPECT_EQ(Picture(cutStrips.image).countDifferences(Picture(strips.image)), 0);
}

TEST_F(LabelBuilder, TextTallerThanAnAtlasIsLeftOutAndBlocksNobody) {
    // At size 40, 255 lines need about 10,000 rows. Drawn at their places, the two towers would
    // run over the low-scored icons at (150, 200) and (300, 200).
    const Lines tower(255, {"HHHH", 0});
    const auto icon = solidImage(10, 10, kBlue);
    const auto withIcon = addPoint({100, 150}, tower, makeStyle(icon));
    addPoint({300, 100}, tower, makeStyle());
    addPoint({150, 200}, {}, makeStyle(icon))->setScore(-1);
    addPoint({300, 200}, {}, makeStyle(icon))->setScore(-1);
    stage.settle();
    // Three icons of 100 texels each: the first tower's own and both rivals. The second tower has
    // no icon and shows nothing.
    EXPECT_EQ(stage.gl().picture().count(kBlue), 300);
    EXPECT_TRUE(withIcon->getText()->getImages().empty());
    EXPECT_EQ(PointLabelBuilder::MeasureImages(view, {.lines = tower}, makeStyle(icon)), 0u);
}

TEST_F(LabelBuilder, AccentsThatReachBackTakeNoRoomFromAName) {
    style::LabelStyleData style;
    style.text.formats = {makeFormat(40, kGreen, 1)};
    std::string name = "Cafe";
    const auto plain = makeStrips(name, style);
    for (int i = 0; i < 100; ++i) {
        name += "\u302A";  // A tone mark, which lies wholly behind the pen.
    }
    const auto accented = makeStrips(name, style);
    // Each mark still gets a cell of its own, 4 + 100, although together they add nothing to the
    // strip's size.
    ASSERT_EQ(accented.hChunks.size(), 104u);
    EXPECT_EQ(accented.image->getSize(), plain.image->getSize());
    EXPECT_EQ(accented.bearings, plain.bearings);
}

TEST_F(LabelBuilder, TextPremultipliedWhereItIsMadeLooksAsTheAtlasWouldMakeIt) {
    // Half clear, as the edges of glyphs are: premultiplied twice, or not at all, they would show.
    const auto halfClear = solidImage(30, 10, 0xFF000080u);
    // The changes are made to a finished label, so an image that a caller supplies afterwards must
    // also suit the way the label was built.
    const auto sameLook = [](label::IPointLabel&) {};
    const auto newIcon = [&](label::IPointLabel& label) { label.getIcon()->setImage(halfClear); };
    const auto newLine = [&](label::IPointLabel& label) {
        dynamic_cast<label::PointText&>(*label.getText()).addImage(halfClear, 1);
    };
    const struct {
        const char* name;
        std::shared_ptr<image::ImageData> icon;
    } styles[] = {{"beside an icon", solidImage(20, 20, kBlue)}, {"as the icon", nullptr}};
    for (const auto& style : styles) {
        SCOPED_TRACE(style.name);
        const auto drawn = [&](bool premultiplied, const auto& change) {
            // Each picture comes from a stage of its own, so the two that are compared share only
            // the fonts and the icon.
            test::LabelStage alone{{.width = 400, .height = 300, .fontManager = fonts.manager}};
            alone.addPolicy({.name = "p", .competitionType = CompetitionType::Same});
            label::PointLabelData data;
            const math::Vector2d at = alone.ground({200, 150});
            data.position = {at.x, at.y, 0, 0};
            data.text.lines = {{"Hill", 0}, {"HHH", 1}};
            const auto label = PointLabelBuilder::BuildLabel(alone.view(), data,
                                                             makeStyle(style.icon), premultiplied);
            change(*label);
            alone.labels("p").push_back(label);
            alone.settle();
            return alone.gl().picture();
        };
        EXPECT_EQ(drawn(true, sameLook).countDifferences(drawn(false, sameLook)), 0);
        EXPECT_EQ(drawn(true, newIcon).countDifferences(drawn(false, newIcon)), 0);
        EXPECT_EQ(drawn(true, newLine).countDifferences(drawn(false, newLine)), 0);
    }
}

TEST_F(LabelBuilder, WorkersBuildWhileFramesAreDrawn) {
    const style::LabelStyleData style = makeStyle(solidImage(10, 10, kBlue));
    // Runs on two workers at once. The label is built and dropped just to load the shared view and
    // fonts, and the strip is returned for comparison.
    const auto build = [&] {
        label::PointLabelData data;
        data.text.lines = {{"Cafe", 0}};
        PointLabelBuilder::BuildLabel(view, data, style);
        return makeStrips("Main Street", style).image;
    };
    addPoint({100, 100}, {{"Hill", 0}}, style);
    // The launch policy forces real threads. A deferred task would run only at get(), after the
    // frames had been drawn.
    auto first = std::async(std::launch::async, build);
    auto second = std::async(std::launch::async, build);
    stage.settle();
    EXPECT_EQ(Picture(first.get()).countDifferences(Picture(second.get())), 0);
}

TEST(LabelBuilderWithoutFonts, IconsAreStillShown) {
    // This stage is given no font manager. The letter then gets no cell and a lone icon keeps its
    // own, while a point label passes on the very image it was given.
    test::LabelStage stage;
    const style::LabelStyleData withIcon = makeStyle(solidImage(10, 10, kBlue));
    EXPECT_EQ(PolylineLabelBuilder::MakeLabelStyle(stage.view(), {"A"}, withIcon).hChunks.size(),
              1u);
    EXPECT_EQ(PolylineLabelBuilder::MakeLabelStyle(stage.view(), {"A"}, makeStyle()).vImage,
              nullptr);
    EXPECT_EQ(
        PointLabelBuilder::MakeLabelStyle(stage.view(), {}, {{{"A", 0}}, {}}, withIcon).iconImage,
        withIcon.icon.image);
}

}  // namespace
}  // namespace orvex::geometry::builder
