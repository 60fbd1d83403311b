/*
 * Checks how styles are laid out in the images that shaders read: palettes for lines and atlases
 * for pictures and patterns. The tests add styles by id, build the set, and then read texels back,
 * either at fixed places or through the uv that a style received from the build. In a palette each
 * style has a column per level and three rows, holding fill colour, outline colour and packed
 * widths; palettes with levels put the rows of their dashes above these. Further tests cover size
 * limits, what is dropped when room runs out, and how level entries spread over the levels.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "geometry/style/PalleteStyles.h"
#include "geometry/style/StyleBuilder.h"
#include "geometry/style/StyleFactory.h"
#include "support/base/LogCapture.h"
#include "support/image/Texels.h"
#include "support/math/Matchers.h"

namespace orvex::geometry::style {
namespace {

using builder::StyleBuilder;
using factory::StyleFactory;
using image::Color;
using image::ImageData;
using test::IsNear;
using test::solidImage;
using test::texelAt;

// Colours are written as RRGGBBAA, with alpha in the lowest byte. Packed texels are compared in
// the same order, so 0x050100FF holds 5, 1, 0 and 255.
constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kBlue = 0x0000FFFF;

// The outline colour is blue even when strokeSize is 0, so a test can tell whether a style without
// an outline lets it through.
StyleData road(std::uint32_t color, float size, float strokeSize = 0, int dashId = 0) {
    return {Color(color), size, strokeSize, Color(kBlue), LineCap::Round, dashId, nullptr};
}

/// The texel that a shader reads for a style: `level` to the right of its uv, and `row` below.
std::uint32_t sample(const IStyles& palette, std::uint32_t id, int level, int row) {
    // The uv points at the middle of a texel, so cutting off the fraction finds that texel: 42.5 /
    // 64 x 64 gives column 42. Places past the right or bottom edge read as 0 instead of leaving
    // the buffer.
    const ImageData& image = *palette.getImage();
    const math::Vector2f uv = palette.getStyle(id)->getCenterUv();
    const int x = static_cast<int>(uv.x * image.getWidth()) + level;
    const int y = static_cast<int>(uv.y * image.getHeight()) + row;
    const bool inside = x < image.getBounds().width && y < image.getBounds().height;
    return inside ? texelAt(image, x, y) : 0;
}

/// Style i has the colour i + 1 at every level.
std::shared_ptr<IStyles> numberedPalette(std::uint32_t count, int minLevel, int maxLevel,
                                         std::vector<DashStyleData> dashes = {}) {
    // The id is also the width, so the widest style measures count - 1 and style 0 has no width.
    // The one entry at level 0 holds for every level up to maxLevel.
    auto palette = StyleFactory::CreatePalletePerLevelStyles("p", minLevel, maxLevel, dashes);
    for (std::uint32_t id = 0; id < count; ++id) {
        palette->addStyle(id, StyleBuilder::BuildPerLevelStyle({{0, road(id + 1, id)}}, maxLevel));
    }
    palette->build();
    return palette;
}

TEST(Palette, SingleLevelStylesAreOneColumnWithRoundedWidths) {
    const auto palette = StyleFactory::CreatePalleteStyles("p");
    palette->addStyle(0, StyleFactory::CreatePalleteStyle(road(kRed, 4.5f, 1.4f)));
    palette->addStyle(1, StyleFactory::CreatePalleteStyle(road(kRed, 3)));
    // The first style added under an id stays: were this one taken, the greatest width below would
    // be 99 and not 4.5.
    palette->addStyle(1, StyleFactory::CreatePalleteStyle(road(kRed, 99)));
    palette->build();

    EXPECT_EQ(palette->getImage()->getSize(), ImageData::Size(2, 4));
    EXPECT_THAT(palette->getPixelUv(), IsNear(0.5, 0.25, 1e-6));
    EXPECT_EQ(palette->getMaxWidth(), 4.5f);
    EXPECT_EQ(sample(*palette, 0, 0, 1), kBlue);
    // Width 4.5 rounds to 5 and outline 1.4 to 1; the third byte is the dash, here 0.
    EXPECT_EQ(sample(*palette, 0, 0, 2), 0x050100FFu);
    EXPECT_EQ(sample(*palette, 1, 0, 1), kRed) << "no outline, so the fill colour";
    // An id that was not added is answered with style 0.
    EXPECT_EQ(palette->getStyle(77), palette->getStyle(0));

    const auto image = palette->getImage();
    // A second build keeps the image that the first one made.
    palette->build();
    EXPECT_EQ(palette->getImage(), image);

    const auto gapped = StyleFactory::CreatePalleteStyles("gapped");
    // Id 1 without an id 0 leaves a gap, which the build refuses by throwing.
    gapped->addStyle(1, StyleFactory::CreatePalleteStyle({}));
    EXPECT_THROW(gapped->build(), std::out_of_range);
}

TEST(Palette, DashesLieAboveTheStyles) {
    // Three styles of 21 levels need 63 columns, widened to 64. Row 0 is a solid line, rows 1 and
    // 2 are the two dashes and the styles begin in row 3; the 6 rows are raised to 8.
    const auto palette = numberedPalette(3, 0, 20, {{{4, 2}, 2, 1}, {{1}}});
    const ImageData& image = *palette->getImage();
    ASSERT_EQ(image.getSize(), ImageData::Size(64, 8));
    EXPECT_EQ(palette->getMaxWidth(), 2);
    EXPECT_THAT(palette->getStyle(2)->getCenterUv(), IsNear(42.5 / 64, 3.5 / 8, 1e-6));

    // A dash's row opens with its period, 4 + 2 = 6. Then comes a texel for each step of the
    // period, holding the start and length of its part and 1 for drawn or 0 for a gap: steps 4 and
    // 5 read 4, 2, 0.
    const struct {
        int x, y;
        std::uint32_t texel;
    } cases[] = {
        {0, 0, 0x010001FF},  {1, 0, 0x000101FF}, {2, 0, 0x000101FF}, {0, 1, 0x060102FF},
        {1, 1, 0x000401FF},  {4, 1, 0x000401FF}, {5, 1, 0x040200FF}, {6, 1, 0x040200FF},
        {7, 1, kClearColor}, {0, 2, 0x010001FF}, {20, 3, 1},         {21, 3, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texelAt(image, c.x, c.y), c.texel) << c.x << ", " << c.y;
    }
}

TEST(Palette, PerLevelWidthsAreWholeAndIncludeTheOutline) {
    const auto style =
        StyleFactory::CreatePalletePerLevelStyle({road(kRed, 5, 0.9f), road(kRed, 5, 1.6f, 2)});
    const auto palette = StyleFactory::CreatePalletePerLevelStyles("p", 0, 1, {});
    palette->addStyle(0, style);
    palette->build();

    EXPECT_EQ(sample(*palette, 0, 0, 2), 0x05000000u);
    // The outline 1.6 is cut to 1 and counted on both sides: 5 + 2 x 1 = 7. At level 0 the outline
    // 0.9 is cut to 0 and the width stays 5.
    EXPECT_EQ(sample(*palette, 0, 1, 2), 0x07010200u);
    // One level with a dash is enough for hasDash, since level 0 has dash 0.
    EXPECT_TRUE(style->isVisible() && style->hasStroke() && style->hasDash());
    EXPECT_THROW(style->getData(2), std::out_of_range);
    EXPECT_THROW(style->getData(-1), std::out_of_range);
}

TEST(Palette, EveryLevelOfEveryStyleIsInTheImageWhateverTheMinimumLevel) {
    for (const int minLevel : {0, 5, 20}) {
        const auto palette = numberedPalette(300, minLevel, 20);
        // Both ends of each style's 21 columns are read, in the fill row and in the outline row.
        // The latter repeats the fill because these styles have no outline.
        for (std::uint32_t id = 0; id < 300; ++id) {
            ASSERT_EQ(sample(*palette, id, 0, 0), id + 1) << minLevel;
            ASSERT_EQ(sample(*palette, id, 20, 1), id + 1) << minLevel;
        }
        // 97 styles of 21 columns fill a band.
        EXPECT_THAT(palette->getStyle(97)->getCenterUv(), IsNear(0.5 / 2048, 4.5 / 16, 1e-6));
    }
}

TEST(Palette, GrowsForALongDashAndDropsWhatCannotFit) {
    test::LogCapture log;
    // Ten lengths of 255 make a period of 2,550 texels, more than a row of 2,048 can hold.
    const DashStyleData endless{std::vector<std::uint8_t>(10, 255)};
    const auto palette = numberedPalette(1, 0, 20, {{{150, 50}}, endless});
    // The period of 200 and its leading texel need 201 columns, so the width becomes 256 although
    // the style fills only 21.
    EXPECT_EQ(palette->getImage()->getWidth(), 256u);
    EXPECT_EQ(texelAt(*palette->getImage(), 200, 1), 0x963200FFu);
    EXPECT_EQ(texelAt(*palette->getImage(), 1, 2), 0x000101FFu) << "drawn solid";
    EXPECT_EQ(log.count("no room"), 1u);

    // The dashes alone would pass 2,048 rows, yet one band of styles keeps its place. It holds 97
    // styles, so ids 97 and 98 are dropped and become invisible.
    const auto crowded = numberedPalette(99, 0, 20, std::vector<DashStyleData>(3000, {{1, 1}}));
    EXPECT_EQ(crowded->getImage()->getHeight(), 2048u);
    EXPECT_EQ(sample(*crowded, 96, 20, 0), 97u);
    EXPECT_FALSE(crowded->getStyle(97)->isVisible());
    EXPECT_TRUE(log.contains("no room for 2 styles"));
}

TEST(Palette, KnowsWhatItsImageTakesBeforeItIsBuilt) {
    const DashStyleData endless{std::vector<std::uint8_t>(10, 255)};
    const DashStyleData longest{std::vector<std::uint8_t>(8, 255)};  // 2,040 texels
    struct Case {
        std::uint32_t styles;
        std::vector<DashStyleData> dashes;
        std::uint64_t bytes;
    };
    // Sides are rounded up to powers of two. With 1,021 dashes the rows are 1 + 1,021 + 3 = 1,025,
    // the first count past 1,024, so the height doubles to 2,048.
    const Case cases[] = {
        {1, {}, 32 * 4 * 4},
        {3, {{{7, 6}}, {{20, 20}}}, 64 * 8 * 4},
        {1, {endless}, 32 * 8 * 4},  // drawn solid
        {1, {longest}, 2048 * 8 * 4},
        {99, {}, 2048 * 8 * 4},  // two bands
        {1, std::vector<DashStyleData>(1021, longest), 2048 * 2048 * 4},
        {1, std::vector<DashStyleData>(3000, {{1, 1}}), 32 * 2048 * 4},
    };
    test::LogCapture log;
    for (const auto& [styles, dashes, bytes] : cases) {
        auto palette = std::make_shared<PalletePerLevelStyles>("p", 0, 20, dashes);
        for (std::uint32_t id = 0; id < styles; ++id) {
            palette->addStyle(id, StyleBuilder::BuildPerLevelStyle({{0, road(kRed, 1)}}, 20));
        }
        // The size is asked for before the build and compared with the real image after it, so the
        // two calculations must change together.
        EXPECT_EQ(palette->getPaletteBytes(), bytes) << styles << " styles, " << dashes.size();
        palette->build();
        EXPECT_EQ(palette->getImage()->getLength(), bytes)
            << styles << " styles, " << dashes.size();
    }
}

TEST(PerLevelStyle, HasOneRecordALevelWhateverTheEntriesSay) {
    // An entry holds from its level upwards and a later entry overwrites an earlier one: with
    // levels 3 and 1 the second covers 1 to 4 and nothing of the first remains. Levels outside 0
    // to 4 are brought to the range or have no effect.
    const struct {
        std::vector<int> levels;
        std::vector<float> sizes;  // Entry i has the size i + 1, and a hidden level 0.
    } cases[] = {
        {{}, {0, 0, 0, 0, 0}},
        {{1, 3}, {0, 1, 1, 2, 2}},
        {{3, 1}, {0, 2, 2, 2, 2}},
        {{2, 2}, {0, 0, 2, 2, 2}},
        {{-2000000000, 2000000000}, {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        PerLevelStyleDatas entries;
        for (const int level : c.levels) {
            entries.push_back({level, road(kRed, entries.size() + 1.0f)});
        }
        const auto style = StyleBuilder::BuildPerLevelStyle(entries, 4);
        ASSERT_EQ(style->getSize().x, 5);
        for (int level = 0; level < 5; ++level) {
            EXPECT_EQ(style->getData(level).size, c.sizes[level])
                << testing::PrintToString(c.levels);
        }
    }
}

TEST(Atlas, PadsImagesOnlyWhenTheyHaveNeighbours) {
    const auto atlasOf = [](std::uint32_t count) {
        auto atlas = StyleFactory::CreateAtlasImageStyles("a", image::PixelFormat::RGBA);
        for (std::uint32_t id = 0; id < count; ++id) {
            atlas->addStyle(id, StyleFactory::CreateImageStyle(solidImage(16, 8, id + 1)));
        }
        atlas->build();
        return atlas;
    };
    EXPECT_EQ(atlasOf(0)->getImage()->getSize(), ImageData::Size(1, 1));

    const auto lone = atlasOf(1);
    EXPECT_EQ(lone->getImage()->getSize(), ImageData::Size(16, 8));
    // The uvs sit half a texel inside the image, at the centres of its outermost texels.
    EXPECT_THAT(lone->getStyle(0)->getLeftTopUv(), IsNear(0.5 / 16, 0.5 / 8, 1e-6));
    EXPECT_THAT(lone->getStyle(0)->getRightBottomUv(), IsNear(15.5 / 16, 7.5 / 8, 1e-6));

    const auto many = atlasOf(20);
    EXPECT_EQ(many->getMaxWidth(), 16);
    for (std::uint32_t id = 0; id < 20; ++id) {
        EXPECT_EQ(sample(*many, id, 0, 0), id + 1);
        // The centre lies 8 texels from the left edge of a 16-wide image, so 8 more lands on the
        // first texel beyond it.
        EXPECT_EQ(sample(*many, id, 8, 0), kClearColor) << "the texel to its right";
    }
}

TEST(Atlas, ALonePatternFitsWithItsBorderAndItsVRunsUpwards) {
    const auto pattern = StyleFactory::CreatePattern({solidImage(16, 16, kRed), 10, nullptr});
    pattern->makeImage();
    const auto atlas = StyleFactory::CreateAtlasImageStyles("a", image::PixelFormat::RGBA);
    // Unlike a palette's, an atlas's ids need not begin at 0.
    atlas->addStyle(10000, pattern);
    atlas->build();

    ASSERT_EQ(atlas->getImage()->getSize(), ImageData::Size(32, 32));
    EXPECT_EQ(texelAt(*atlas->getImage(), 0, 0), kClearColor);
    EXPECT_EQ(texelAt(*atlas->getImage(), 16, 16), kRed);
    // The picture fills texels 1 to 16 and its uvs reach from the clear texel 0 to texel 16. The
    // top has the greater v, so the two corners have their v values swapped compared with a plain
    // image.
    EXPECT_THAT(pattern->getLeftTopUv(), IsNear(0.5 / 32, 16.5 / 32, 1e-6));
    EXPECT_THAT(pattern->getRightBottomUv(), IsNear(16.5 / 32, 0.5 / 32, 1e-6));
}

TEST(Atlas, ASymbolLiesBesideItsPatternWhateverItsPixelFormat) {
    const auto pattern = StyleFactory::CreatePattern(
        {solidImage(4, 3, kRed), 10, solidImage(6, 5, kBlue, image::PixelFormat::RGB)});
    pattern->makeImage();
    const auto atlas = StyleFactory::CreateAtlasImageStyles("a", image::PixelFormat::RGBA);
    atlas->addStyle(0, pattern);
    atlas->build();

    const ImageData& image = *atlas->getImage();
    ASSERT_EQ(image.getSize(), ImageData::Size(16, 8));
    EXPECT_EQ(texelAt(image, 4, 3), kRed);
    // Column 5 is the clear gap between the pattern in columns 1 to 4 and the symbol in columns 6
    // to 11.
    EXPECT_EQ(texelAt(image, 5, 3), kClearColor);
    EXPECT_EQ(texelAt(image, 11, 5), kBlue);
    EXPECT_THAT(pattern->getLeftTopUv(), IsNear(0.5 / 16, 3.5 / 8, 1e-6));
    EXPECT_THAT(pattern->getRightBottomUv(), IsNear(4.5 / 16, 0.5 / 8, 1e-6));
    EXPECT_THAT(pattern->getSymbolLeftTopUv(), IsNear(5.5 / 16, 5.5 / 8, 1e-6));
    EXPECT_THAT(pattern->getSymbolRightBottomUv(), IsNear(12.5 / 16, 0.5 / 8, 1e-6));
}

}  // namespace
}  // namespace orvex::geometry::style
