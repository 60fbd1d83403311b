#include "geometry/font/FontRenderer.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "base/command/Command.h"
#include "base/command/WorkStop.h"
#include "support/Paths.h"
#include "support/base/LogCapture.h"
#include "support/base/TempDirectory.h"
#include "support/base/WaitUntil.h"
#include "support/content/Assets.h"
#include "support/image/Texels.h"
#include "support/map/ForgedFont.h"
#include "support/map/ForgedPostScriptFont.h"

namespace orvex::geometry::font {
namespace {

using base::container::ByteArray;
using base::toolkit::RectangleI;
using image::Color;
using image::ImageData;
using image::PixelFormat;
using test::solidImage;
using test::texelAt;

constexpr std::uint32_t kClear = 0xFFFFFF00;
constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kBlue = 0x0000FFFF;
constexpr wchar_t kRedHeart = L'\u2764';
constexpr wchar_t kGreenApple = L'\U0001F34F';

std::shared_ptr<ByteArray> bundledFont(const std::string& file) {
    return ByteArray::CopyOf(test::readFile(test::bundlePath() + "/svc/fonts/" + file));
}

std::shared_ptr<ByteArray> fixtureFont(const std::string& file) {
    return ByteArray::CopyOf(test::readFile(test::fixturePath("font/") + file));
}

int countTexels(const ImageData& image, std::uint32_t rgba) {
    int count = 0;
    for (int y = 0; y < image.getBounds().height; ++y) {
        for (int x = 0; x < image.getBounds().width; ++x) {
            count += texelAt(image, x, y) == rgba;
        }
    }
    return count;
}

class FontRendering : public testing::Test {
protected:
    FontRendering() {
        // The bundled fonts, and the fonts of the tests that use this context, are drawn as the
        // fonts that the framework ships are.
        context->initialize({}, FaceOrigin::BuiltIn);
        const auto emoji = makeRenderer();
        emoji->loadFontFromMemory("emoji", bundledFont("TwemojiMozilla.ttf"));
        renderer = makeRenderer();
        renderer->setEmojiRenderer(emoji);
        renderer->loadFontFromMemory("text", bundledFont("Noto Sans KR Medium.otf"));
    }

    /// A new cache context and a renderer of no font, so that FreeType's record of its memory holds
    /// only what comes after.
    void startAfresh(FaceOrigin origin = FaceOrigin::Outside) {
        context = std::make_shared<FtCacheContext>();
        context->initialize({}, origin);
        renderer = makeRenderer();
    }

    std::shared_ptr<FontRenderer> makeRenderer() const {
        auto result = std::make_shared<FontRenderer>();
        result->setFtCacheContext(context);
        return result;
    }

    TextGlyphsInfo layOut(std::wstring_view text, RenderGlyphOption option = {.size = 20}) const {
        TextGlyphsInfo info;
        renderer->renderTextGlyphs(&info, text, option);
        return info;
    }

    /// The cache hands out one bitmap for each character, so equal text has equal pointers.
    static std::vector<const GlyphBitmap*> bitmapsOf(const TextGlyphsInfo& info) {
        std::vector<const GlyphBitmap*> bitmaps;
        for (const FT_GlyphPair& pair : info.glyphs) {
            bitmaps.push_back(pair.fill.get());
        }
        return bitmaps;
    }

    std::shared_ptr<FtCacheContext> context = std::make_shared<FtCacheContext>();
    std::shared_ptr<FontRenderer> renderer;
};

TEST_F(FontRendering, SpacingStretchAndOutlineWidenARun) {
    // The font's Hangul syllables are 0.92 em wide; it reaches 1.16 em up and 0.288 em down.
    const TextGlyphsInfo plain = layOut(L"서울역", {.size = 50});
    EXPECT_THAT(plain.advances, testing::ElementsAre(46, 46, 46));
    EXPECT_EQ(plain.rect.width, 138);
    EXPECT_EQ(renderer->getFaceMaxAscender(), 58);
    EXPECT_EQ(renderer->getFaceMinDescender(), -15);

    const TextGlyphsInfo spaced = layOut(L"서울역", {.size = 50, .characterSpace = 3, .stroke = 2});
    EXPECT_THAT(spaced.advances, testing::ElementsAre(46, 49, 49));
    EXPECT_EQ(spaced.rect.width, 138 + 6 + 4);
    EXPECT_EQ(spaced.rect.y, plain.rect.y - 2);
    EXPECT_EQ(spaced.rect.height, plain.rect.height + 4);

    EXPECT_EQ(layOut(L"서울역", {.size = 50, .aspectRatio = 2}).rect.width, 276);
    EXPECT_EQ(layOut(L"").rect, RectangleI::Zero());
}

TEST_F(FontRendering, MissingCharactersComeFromTheEmojiFontOrBecomeQuestionMarks) {
    EXPECT_TRUE(layOut({&kGreenApple, 1}).glyphs.at(0).fill->isColor);
    EXPECT_EQ(bitmapsOf(layOut(L"a\u0E01b")), bitmapsOf(layOut(L"a?b")));
    EXPECT_EQ(bitmapsOf(layOut(L"a\u200D\uFE0Fb")), bitmapsOf(layOut(L"ab")));

    // The emoji font has no question mark to fall back on.
    renderer = makeRenderer();
    ASSERT_TRUE(renderer->loadFontFromMemory("emoji", bundledFont("TwemojiMozilla.ttf")));
    EXPECT_EQ(layOut(std::wstring{L'\u0E01', kRedHeart}).glyphs.size(), 1u);
}

TEST_F(FontRendering, AWidthLimitEndsOnlyTextThatExceedsItInAnEllipsis) {
    const auto within = [&](int maxWidth) {
        return layOut(L"서울역광장", {.size = 50, .maxWidth = maxWidth});
    };
    const int ellipsis = layOut(L"...", {.size = 50}).rect.width;

    const TextGlyphsInfo justFits = within(230);
    EXPECT_EQ(justFits.rect.width, 230);
    EXPECT_THAT(justFits.advances, testing::ElementsAre(46, 46, 46, 46, 0));

    const TextGlyphsInfo cut = within(229);
    EXPECT_EQ(bitmapsOf(cut), bitmapsOf(layOut(L"서울역광...", {.size = 50})));
    EXPECT_EQ(cut.rect.width, 184 + ellipsis);

    test::LogCapture log;
    EXPECT_EQ(within(ellipsis).rect, RectangleI::Zero());
    EXPECT_TRUE(log.contains("max width is too short to render glyphs, 50, 0, 0"));
}

TEST_F(FontRendering, AnyNumberOfGlyphsMayLieInTheRoomOfTheEllipsis) {
    const std::wstring text = L"서" + std::wstring(100, L'\u0301');
    const test::LogCapture log;
    EXPECT_EQ(layOut(text, {.size = 50, .maxWidth = 46}).glyphs.size(), text.size());
    // More than it is expected to hold, but kept, with one error for the run.
    EXPECT_EQ(log.count("-----------idxGlyphsOnEllipseSpace > maxGlyphsOnEllipseSpace"), 1u);
    EXPECT_EQ(
        layOut(L"서" + std::wstring(39, L'\u0301'), {.size = 50, .maxWidth = 46}).glyphs.size(),
        40u);
    EXPECT_EQ(log.count("maxGlyphsOnEllipseSpace"), 1u);
}

TEST_F(FontRendering, OutlandishSizesGiveNoGlyphs) {
    constexpr int kHuge = std::numeric_limits<int>::max();
    const RenderGlyphOption options[] = {
        {.size = 60000},
        {.size = -1},
        {.size = 20, .aspectRatio = 1e30f},
        {.size = 20, .stroke = kHuge},
        {.size = 20, .characterSpace = kHuge, .maxWidth = 100},
    };
    for (const RenderGlyphOption& option : options) {
        EXPECT_TRUE(layOut(L"ab", option).glyphs.empty());
    }
}

TEST_F(FontRendering, ASingleCharacterIsBoxedByTheFacesLimits) {
    GlyphInfo apple;
    ASSERT_TRUE(renderer->renderCharGlyph(&apple, kGreenApple, {.size = 50}, nullptr));
    EXPECT_EQ(apple.box.height, 58 + 15) << "also when no text has come before";

    GlyphInfo plain;
    GlyphInfo outlined;
    ASSERT_TRUE(renderer->renderCharGlyph(&plain, L'H', {.size = 50}, &apple));
    ASSERT_TRUE(renderer->renderCharGlyph(&outlined, L'H', {.size = 50, .stroke = 2}, &plain));
    EXPECT_EQ(plain.box, RectangleI(0, -15, plain.left + plain.glyphs.fill->width, 73));
    EXPECT_EQ(outlined.box, RectangleI(0, -19, plain.box.width + 4, 77));
    EXPECT_EQ(outlined.rows, plain.rows + 4);
    EXPECT_EQ(outlined.left, plain.left);
    EXPECT_EQ(outlined.top, plain.top);

    GlyphInfo space;
    ASSERT_TRUE(renderer->renderCharGlyph(&space, L' ', {.size = 50}, nullptr));
    EXPECT_EQ(space.box.width, 25);
    EXPECT_FALSE(renderer->renderCharGlyph(&space, L'\uFE0F', {.size = 50}, nullptr));
}

TEST_F(FontRendering, AnOutlineSurroundsTheFillAndEmojiKeepTheirColours) {
    const RenderBitmapOption paint{.color = Color(kRed), .strokeColor = Color(kBlue), .stroke = 3};
    const TextGlyphsInfo bar = layOut(L"l", {.size = 60, .stroke = 3});
    const auto image = solidImage(bar.rect.width, bar.rect.height, kClear);
    renderer->glyphToBitmapWithStroke(image.get(), {0, 0}, bar, paint);

    // Across the stem, leaving out the blended pixels.
    std::string across;
    for (int x = 0; x < bar.rect.width; ++x) {
        const std::uint32_t texel = texelAt(*image, x, bar.rect.height / 2);
        across += texel == kRed ? "F" : texel == kBlue ? "o" : (texel & 0xFF) == 0 ? " " : "";
    }
    EXPECT_THAT(across, testing::MatchesRegex(" +o{2,3}F{5,7}o{2,3} +"));

    const TextGlyphsInfo apple = layOut({&kGreenApple, 1}, {.size = 60, .stroke = 3});
    const auto picture = solidImage(apple.rect.width, apple.rect.height, kClear);
    renderer->glyphToBitmapWithStroke(picture.get(), {0, 0}, apple, paint);
    const Color middle(texelAt(*picture, apple.rect.width / 2, apple.rect.height * 2 / 3));
    EXPECT_GT(middle.getGreen(), middle.getRed());
    EXPECT_GT(middle.getRed(), middle.getBlue());
    EXPECT_EQ(countTexels(*picture, kBlue), 0);
}

TEST_F(FontRendering, PaintingIsClippedOnEverySideInBothPixelFormats) {
    const RenderBitmapOption paint{.color = Color(kRed), .strokeColor = Color(kBlue), .stroke = 2};
    const TextGlyphsInfo run = layOut(L"j울\U0001F34F", {.size = 40, .stroke = 2});
    for (const auto draw : {&FontRenderer::glyphToBitmap, &FontRenderer::glyphToBitmapWithStroke}) {
        const auto whole = solidImage(100, 60, kClear);
        (*renderer.*draw)(whole.get(), {0, 0}, run, paint);
        const auto window = solidImage(70, 12, kClear);
        (*renderer.*draw)(window.get(), {0, -15}, run, paint);
        const auto packed = solidImage(70, 12, kClear, PixelFormat::RGBA4444);
        (*renderer.*draw)(packed.get(), {0, -15}, run, paint);

        EXPECT_GT(countTexels(*window, kRed), 50);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 70; ++x) {
                const std::uint32_t texel = texelAt(*window, x, y);
                ASSERT_EQ(texel, texelAt(*whole, x, y + 15)) << x << ", " << y;
                if (texel == kRed) {
                    ASSERT_EQ(std::memcmp(packed->getPixel(x, y), "\x0F\xF0", 2), 0);
                }
            }
        }

        (*renderer.*draw)(window.get(), {-30, -15}, run, paint);
        (*renderer.*draw)(window.get(), {INT_MAX, INT_MIN}, run, paint);
        ImageData unsupported(8, 8, PixelFormat::RGB565);
        EXPECT_THROW((*renderer.*draw)(&unsupported, {0, 0}, run, paint), std::logic_error);
    }
}

TEST_F(FontRendering, AGlyphLargerThanAnyImageGivesNoBitmap) {
    // A font of 5 kB whose em is 160 units, where its glyphs were drawn for 2048: each pixel of
    // size draws its A 8.55 pixels wide and 9.33 high.
    const auto font = fixtureFont("small-em.ttf");
    const auto small = makeRenderer();
    ASSERT_TRUE(small->loadFontFromMemory("small", font));

    GlyphInfo fitting;
    ASSERT_TRUE(small->renderCharGlyph(&fitting, L'A', {.size = 40}, nullptr));
    EXPECT_EQ(fitting.glyphs.fill->width, 342);
    EXPECT_EQ(fitting.glyphs.fill->rows, 373);

    const test::LogCapture log;
    GlyphInfo huge;
    EXPECT_FALSE(small->renderCharGlyph(&huge, L'A', {.size = 2048}, nullptr));
    EXPECT_TRUE(log.contains("a glyph of 17512 x 19110 pixels is too large"));
}

TEST_F(FontRendering, AFontThatClaimsGigabytesHasFreeTypeTakeNoMoreThanItsGlyphsNeed) {
    // Each holds a few kilobytes and claims gigabytes. The TrueType ones are a text font of A, g
    // and a full stop, with an em of 2048 units, to which tables were added or changed as said.
    const struct {
        const char* file;
        int size;
        const char* error;
        std::wstring_view drawn;
        std::size_t refused;
    } cases[] = {
        // A WOFF whose header gives its one table as 2 GB once unpacked, from 8 bytes.
        {"woff-claims-2gb.woff", 20,
         "[FT_Error 0x40] failed to load font from memory: forged, len[72]", L"", 0},
        // An sbix strike of 20 pixels whose A is a PNG header of 32767 x 32767 pixels, cut off
        // after the length and type of its image data: 4 GB of colour. Its full stop and g are
        // pictures of 4 x 4 red pixels.
        {"sbix-png-claims-32767.ttf", 20, "a glyph of 32767 x 32767 pixels is too large", L".g", 1},
        // The same strike, whose A is a PNG that claims a text chunk of 2 GB after its header.
        {"sbix-png-text-claims-2gb.ttf", 20,
         "a picture of font forged has a PNG chunk of 2052348020 bytes, more than it holds", L"",
         0},
        // A strike whose every character is one picture of one pixel, whose image data inflates
        // to 80 MB of zeros from 82 kB: libpng would inflate it all.
        {"sbix-png-inflates-80mb.ttf", 20,
         "a picture of font forged has image data past its last row", L"", 0},
        // An em of 16 units and an A of +-12800, 32000 pixels square at 20: 1 GB of coverage.
        // Colour layers draw the full stop as that A.
        {"colr-huge-layer.ttf", 20, "a glyph of 32000 x 32000 pixels is too large", L"g", 2},
        // The same at 9: 207 MB, which FreeType may have, but which is not to be drawn.
        {"colr-huge-layer.ttf", 9, "a glyph of 14400 x 14400 pixels is too large", L"g", 2},
    };
    // What the glyphs that are drawn need, a few megabytes at most.
    constexpr std::size_t kGlyphsNeed = 16 << 20;
    for (const auto& c : cases) {
        startAfresh();
        const test::LogCapture log;
        const bool opens = renderer->loadFontFromMemory("forged", fixtureFont(c.file));
        EXPECT_EQ(opens, !c.drawn.empty()) << c.file;
        const TextGlyphsInfo run = layOut(L"A.g", {.size = c.size});
        EXPECT_LT(context->memory().largestBlock(), kGlyphsNeed) << c.file;
        EXPECT_TRUE(log.contains(c.error)) << c.file;
        EXPECT_EQ(log.count("is too large"), c.refused) << c.file;
        if (opens) {
            EXPECT_EQ(bitmapsOf(run), bitmapsOf(layOut(c.drawn, {.size = c.size}))) << c.file;
            const auto image = solidImage(run.rect.width, run.rect.height, kClear);
            renderer->glyphToBitmap(image.get(), {0, 0}, run, {.color = Color(kRed)});
            EXPECT_GT(countTexels(*image, kRed), 0) << c.file;
        }
    }
}

TEST_F(FontRendering, AFontWhosePicturesHaveTextsThatInflateFarIsRefused) {
    // libpng inflates a picture's compressed texts as it reads its header, each time that FreeType
    // loads the glyph. The strike whose every character is one picture of one pixel has its image
    // data, 81,557 bytes of chunk, replaced by texts that inflate to 7.9 MB each, the image data of
    // that pixel and an uncompressed text of what is left.
    const auto chunk = [](std::string_view type, const std::string& data) {
        const auto bigEndian = [](std::size_t value) {
            return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                               static_cast<char>(value >> 8), static_cast<char>(value)};
        };
        const std::string typed = std::string(type) + data;
        return bigEndian(data.size()) + typed +
               bigEndian(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size()));
    };
    const auto deflated = [](const std::string& bytes) {
        std::string result(compressBound(bytes.size()), '\0');
        uLongf size = result.size();
        compress2(reinterpret_cast<Bytef*>(result.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), Z_BEST_COMPRESSION);
        result.resize(size);
        return result;
    };
    using namespace std::string_literals;
    const std::string strike =
        test::readFile(test::fixturePath("font/") + "sbix-png-inflates-80mb.ttf");
    const std::size_t imageData = strike.find("IDAT") - 4;
    const std::size_t imageDataLength = strike.find("IEND") - 4 - imageData;
    const std::string text = chunk("zTXt", "Comment\0\0"s + deflated(std::string(7'900'000, '\0')));
    const std::string pixel = chunk("IDAT", deflated("\0\0"s));
    const auto withTexts = [&](int count) {
        std::string chunks;
        for (int each = 0; each < count; ++each) {
            chunks += text;
        }
        chunks += pixel;
        chunks +=
            chunk("tEXt", "Comment\0"s + std::string(imageDataLength - chunks.size() - 20, 'x'));
        EXPECT_EQ(chunks.size(), imageDataLength);
        return std::string(strike).replace(imageData, imageDataLength, chunks);
    };
    const struct {
        int texts;
        bool opens;
    } cases[] = {{1, true}, {2, false}, {10, false}};
    for (const auto& c : cases) {
        startAfresh();
        const test::LogCapture log;
        ASSERT_EQ(renderer->loadFontFromMemory("forged", ByteArray::CopyOf(withTexts(c.texts))),
                  c.opens)
            << c.texts;
        // One error, of the font's, though the face was probed for two characters.
        EXPECT_EQ(log.count("a picture of font forged has compressed texts and a profile that "
                            "inflate too far"),
                  c.opens ? 0u : 1u)
            << c.texts;
        EXPECT_EQ(log.count("png"), 0u) << c.texts;
        EXPECT_EQ(layOut(L".").glyphs.size(), c.opens ? 1u : 0u) << c.texts;
    }
}

TEST_F(FontRendering, AGlyphIsJudgedOnceBeforeItIsDrawnByItsSizeAndByWhatCanShowIt) {
    // A thousand characters, among them every one that the fonts below have.
    std::wstring text;
    for (wchar_t character = L' '; text.size() < 1000; ++character) {
        text += character;
    }
    const struct {
        const char* file;
        int size;
        const char* error;
        std::size_t refused;
        std::size_t kept;
    } cases[] = {
        // Every character is one glyph of two layers 3200 units square, at an em of 16 units:
        // 200 em, 8000 pixels at 40, which no texture shows.
        {"colr-layers-8000px.ttf", 40, "a glyph of 8000 x 8000 pixels is too large", 1, 0},
        // 3000 pixels at 15, which a texture could show, but a glyph of 200 em is no drawing.
        {"colr-layers-8000px.ttf", 15, "a glyph of 3000 x 3000 pixels is too large", 1, 0},
        // Every character is one picture of 8192 x 8192 pixels in a strike of 20 to the em.
        {"sbix-8192-1bit.ttf", 20, "a glyph of 8192 x 8192 pixels is too large", 1, 0},
        // An A of 8.55 x 9.33 em, which its em allows, but which no texture shows at 500. Four
        // more of its glyphs are as large; one fits.
        {"small-em.ttf", 500, "a glyph of 4275 x 4666 pixels is too large", 5, 1},
    };
    for (const auto& c : cases) {
        startAfresh();
        ASSERT_TRUE(renderer->loadFontFromMemory(c.file, fixtureFont(c.file)));
        const test::LogCapture log;
        const TextGlyphsInfo run = layOut(text, {.size = c.size});
        EXPECT_TRUE(log.contains(c.error)) << c.file << " at " << c.size;
        EXPECT_EQ(log.count("is too large"), c.refused) << c.file << " at " << c.size;
        EXPECT_EQ(run.glyphs.size(), c.kept) << c.file << " at " << c.size;
        EXPECT_LT(context->memory().largestBlock(), std::size_t{16} << 20) << c.file;
    }
}

std::shared_ptr<ByteArray> sbixFontOf(const std::string& png) {
    return ByteArray::CopyOf(test::sbixFontOf(png));
}

TEST_F(FontRendering, AColourGlyphIsJudgedByWhatFreeTypeComposesForItAndFitsAnAtlasPage) {
    // Every character its own colour glyph of 16 layers, each the same square of 127.5 em, which
    // FreeType would compose over the square's whole box once a layer.
    const std::string squares = test::fontOfLayeredSquares().bytes();
    const std::wstring syllables = L"\uac00\uac01\uac02";
    const struct {
        int size;
        const char* error;
    } refused[] = {
        // 1785 pixels a side at 14, which text may reach, but no label can show.
        {14, "a glyph of 1785 x 1785 pixels is too large"},
        // 1020 at 8, which a label could show, but drawn 16 times over.
        {8,
         "a colour glyph of 1020 x 1020 pixels and 16 layers would have FreeType compose 16646400 "
         "pixels, more than 1048576, and is not drawn"},
    };
    for (const auto& c : refused) {
        startAfresh();
        ASSERT_TRUE(renderer->loadFontFromMemory("squares", ByteArray::CopyOf(squares)));
        const test::LogCapture log;
        EXPECT_TRUE(layOut(syllables, {.size = c.size}).glyphs.empty()) << c.size;
        EXPECT_TRUE(layOut(syllables, {.size = c.size}).glyphs.empty()) << c.size;
        // One line for each glyph, once, and for the "?" that stands in for them, which is a glyph
        // of its own.
        EXPECT_EQ(log.count(c.error), syllables.size() + 1) << c.size;
        // Measured, never composed: FreeType held no bitmap of the square.
        EXPECT_LT(context->memory().largestBlock(), std::size_t{1020} * 1020) << c.size;
    }

    // At 2 pixels, 255 a side: 16 layers of it are just within what a glyph may have composed, and
    // as much as a run may have composed anew. What it leaves out, a later run draws.
    startAfresh();
    ASSERT_TRUE(renderer->loadFontFromMemory("squares", ByteArray::CopyOf(squares)));
    const test::LogCapture log;
    const TextGlyphsInfo first = layOut(syllables, {.size = 2});
    ASSERT_EQ(first.glyphs.size(), 1u);
    EXPECT_TRUE(first.glyphs[0].fill->isColor);
    EXPECT_EQ(first.glyphs[0].fill->width, 255);
    EXPECT_EQ(log.count("a text of 3 characters would have FreeType compose more than 1048576 "
                        "pixels of colour glyphs, and leaves out glyphs after 1"),
              1u);
    // The next run draws one glyph anew and leaves out the last, with its own line.
    EXPECT_EQ(layOut(syllables, {.size = 2}).glyphs.size(), 2u);
    EXPECT_EQ(layOut(syllables, {.size = 2}).glyphs.size(), 3u);
    EXPECT_EQ(log.count("would have FreeType compose more than"), 2u);
    // A text laid out a character at a time is bounded as a whole too.
    startAfresh();
    ASSERT_TRUE(renderer->loadFontFromMemory("squares", ByteArray::CopyOf(squares)));
    TextWork name{.characters = syllables.size()};
    int drawn = 0;
    for (const wchar_t syllable : syllables) {
        GlyphInfo glyph;
        drawn += renderer->renderCharGlyph(&glyph, syllable, {.size = 2}, nullptr, name);
    }
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(log.count("would have FreeType compose more than"), 3u);

    // A picture that FreeType decodes whole, of 2048 pixels a side, which text could reach.
    startAfresh();
    ASSERT_TRUE(renderer->loadFontFromMemory(
        "picture", sbixFontOf(test::makePng(2048, 2048, PixelFormat::RGBA, kRed))));
    EXPECT_TRUE(layOut(L"A", {.size = 20}).glyphs.empty());
    EXPECT_EQ(log.count("a glyph of 2048 x 2048 pixels is too large"), 1u);
    EXPECT_LT(context->memory().largestBlock(), std::size_t{2048} * 2048);
    // One that a label can show is drawn.
    startAfresh();
    ASSERT_TRUE(renderer->loadFontFromMemory(
        "picture", sbixFontOf(test::makePng(64, 64, PixelFormat::RGBA, kRed))));
    const TextGlyphsInfo small = layOut(L"A", {.size = 20});
    ASSERT_EQ(small.glyphs.size(), 1u);
    EXPECT_TRUE(small.glyphs[0].fill->isColor);

    // The pictures of the other format, whose metrics are a byte a side: the largest that they can
    // claim is drawn, and one whose PNG is larger than they claim costs no more than they claim.
    startAfresh();
    ASSERT_TRUE(renderer->loadFontFromMemory(
        "cbdt", ByteArray::CopyOf(
                    test::cbdtFontOf(test::makePng(255, 255, PixelFormat::RGBA, kRed), 255, 255))));
    const TextGlyphsInfo largest = layOut(L"A", {.size = 20});
    ASSERT_EQ(largest.glyphs.size(), 1u);
    EXPECT_TRUE(largest.glyphs[0].fill->isColor);
    EXPECT_EQ(largest.glyphs[0].fill->width, 255);
    startAfresh();
    ASSERT_TRUE(renderer->loadFontFromMemory(
        "cbdt", ByteArray::CopyOf(
                    test::cbdtFontOf(test::makePng(4096, 4096, PixelFormat::RGBA, kRed), 4, 4))));
    const TextGlyphsInfo lying = layOut(L"A", {.size = 20});
    ASSERT_EQ(lying.glyphs.size(), 1u);
    EXPECT_EQ(lying.glyphs[0].fill->width, 4);
    EXPECT_LT(context->memory().largestBlock(), std::size_t{1} << 20);
}

/// The bitmap of `character` as FreeType draws it in a face of its own, at `size` pixels to the
/// em, with `flags`; empty if the face lacks it.
struct PlainBitmap {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    bool isColor = false;
    std::vector<std::uint8_t> pixels;

    bool operator==(const PlainBitmap&) const = default;
};

class PlainFace {
public:
    explicit PlainFace(std::shared_ptr<ByteArray> bytes) : _bytes(std::move(bytes)) {
        FT_Init_FreeType(&_library);
        const auto data = _bytes->asBytes();
        FT_New_Memory_Face(_library, data.data(), std::ssize(data), 0, &_face);
        FT_Select_Charmap(_face, FT_ENCODING_UNICODE);
    }
    PlainFace(const PlainFace&) = delete;
    PlainFace& operator=(const PlainFace&) = delete;
    ~PlainFace() {
        FT_Done_Face(_face);
        FT_Done_FreeType(_library);
    }

    std::optional<PlainBitmap> draw(wchar_t character, int size, FT_Int32 flags) const {
        const FT_UInt index = FT_Get_Char_Index(_face, static_cast<FT_ULong>(character));
        FT_Set_Pixel_Sizes(_face, static_cast<FT_UInt>(size), static_cast<FT_UInt>(size));
        if (index == 0 || FT_Load_Glyph(_face, index, flags)) {
            return std::nullopt;
        }
        if (_face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(_face->glyph, FT_RENDER_MODE_NORMAL)) {
            return std::nullopt;
        }
        const FT_Bitmap& bitmap = _face->glyph->bitmap;
        PlainBitmap result{.left = _face->glyph->bitmap_left,
                           .top = _face->glyph->bitmap_top,
                           .width = static_cast<int>(bitmap.width),
                           .rows = static_cast<int>(bitmap.rows),
                           .isColor = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA};
        const std::size_t rowBytes = bitmap.width * (result.isColor ? 4 : 1);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const std::uint8_t* start =
                bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            result.pixels.insert(result.pixels.end(), start, start + rowBytes);
        }
        return result;
    }

private:
    std::shared_ptr<ByteArray> _bytes;
    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
};

TEST_F(FontRendering, TheBundledFontsDrawEveryGlyphAsFreeTypeDrawsIt) {
    // ASCII, every 13th Hangul syllable, and the symbols and emoji, at the sizes of labels and
    // GUI text.
    std::wstring text;
    for (wchar_t character = L'!'; character <= L'~'; ++character) {
        text += character;
    }
    for (wchar_t syllable = L'\uac00'; syllable <= L'\ud7a3'; syllable += 13) {
        text += syllable;
    }
    for (wchar_t symbol = L'\u2600'; symbol <= L'\u27bf'; symbol += 3) {
        text += symbol;
    }
    for (wchar_t emoji = L'\U0001F300'; emoji <= L'\U0001FAFF'; emoji += 5) {
        text += emoji;
    }
    const PlainFace textFace(bundledFont("Noto Sans KR Medium.otf"));
    const PlainFace emojiFace(bundledFont("TwemojiMozilla.ttf"));
    std::size_t compared = 0;
    std::size_t colored = 0;
    for (const int size : {13, 20, 30, 60, 90, 128}) {
        for (const wchar_t character : text) {
            // The text font draws what it has as outlines, and the emoji font the rest in colour.
            auto expected = textFace.draw(character, size, FT_LOAD_NO_BITMAP);
            if (!expected) {
                expected = emojiFace.draw(character, size, FT_LOAD_COLOR | FT_LOAD_RENDER);
            }
            if (!expected) {
                continue;
            }
            const TextGlyphsInfo run = layOut({&character, 1}, {.size = size});
            ASSERT_EQ(run.glyphs.size(), 1u) << static_cast<int>(character) << " at " << size;
            const GlyphBitmap& drawn = *run.glyphs[0].fill;
            const PlainBitmap actual{.left = drawn.left,
                                     .top = drawn.top,
                                     .width = drawn.width,
                                     .rows = drawn.rows,
                                     .isColor = drawn.isColor,
                                     .pixels = {drawn.pixels.begin(), drawn.pixels.end()}};
            EXPECT_TRUE(actual == *expected) << static_cast<int>(character) << " at " << size;
            ++compared;
            colored += expected->isColor;
        }
    }
    EXPECT_GT(compared, 5000u);
    EXPECT_GT(colored, 1500u);
}

TEST_F(FontRendering, TextStopsAtItsNextGlyphOnceItsWorkIsStopped) {
    const auto work = std::make_shared<base::command::Command>();
    const base::command::StopScope scope(work.get());
    // A name laid out a character at a time, as a road's is, whose tile is given up after two.
    const std::wstring_view name = L"\uc11c\uc6b8\uc5ed";
    TextWork text{.characters = name.size()};
    std::vector<bool> drawn;
    for (const wchar_t syllable : name) {
        if (drawn.size() == 2) {
            work->cancel();
        }
        GlyphInfo glyph;
        drawn.push_back(renderer->renderCharGlyph(&glyph, syllable, {.size = 20}, nullptr, text));
    }
    EXPECT_EQ(drawn, (std::vector<bool>{true, true, false}));
    // A run that is laid out after the stop takes no glyph.
    EXPECT_TRUE(layOut(L"Seoul \uc11c\uc6b8").glyphs.empty());
    {
        // Work of its own, within, that is not stopped.
        const auto inner = std::make_shared<base::command::Command>();
        const base::command::StopScope innerScope(inner.get());
        EXPECT_EQ(layOut(L"Seoul").glyphs.size(), 5u);
    }
    EXPECT_TRUE(layOut(L"Seoul").glyphs.empty());
}

TEST_F(FontRendering, TheColourGlyphsOfAllTheTextsOfOneWorkShareItsBound) {
    // Every syllable its own colour glyph of 16 layers, 255 pixels a side at 2 pixels: 1,040,400
    // to compose, as much as one text may have composed anew, so each text of one syllable draws
    // its glyph. Four of them are as much as the texts of one work, such as a tile's labels, may.
    ASSERT_TRUE(renderer->loadFontFromMemory(
        "squares", ByteArray::CopyOf(test::fontOfLayeredSquares().bytes())));
    const auto drawnOf = [&](wchar_t first, wchar_t last) {
        std::size_t drawn = 0;
        for (wchar_t syllable = first; syllable <= last; ++syllable) {
            drawn += layOut(std::wstring(1, syllable), {.size = 2}).glyphs.size();
        }
        return drawn;
    };
    const test::LogCapture log;
    {
        const auto reading = std::make_shared<base::command::Command>();
        const base::command::StopScope scope(reading.get());
        EXPECT_EQ(drawnOf(L'\uac00', L'\uac05'), 4u);
        // What was drawn stays drawn, and costs nothing more.
        EXPECT_EQ(drawnOf(L'\uac00', L'\uac03'), 4u);
    }
    EXPECT_EQ(log.count("the texts of one reading would have FreeType compose more than 4194304 "
                        "pixels of colour glyphs, and leave out those past it"),
              1u);
    EXPECT_EQ(log.count("a text of"), 0u);
    // A later work draws what the first left out.
    {
        const auto later = std::make_shared<base::command::Command>();
        const base::command::StopScope scope(later.get());
        EXPECT_EQ(drawnOf(L'\uac04', L'\uac05'), 2u);
    }
    // Texts of no work are bounded each alone.
    EXPECT_EQ(drawnOf(L'\uac06', L'\uac0b'), 6u);
    EXPECT_EQ(log.count("would have FreeType compose more than"), 1u);
}

TEST_F(FontRendering, AColourGlyphIsComposedWhileItsContextIsLockedElsewhere) {
    const auto emoji = context->lookupFaceInCache("emoji", bundledFont("TwemojiMozilla.ttf"));
    ASSERT_TRUE(emoji);
    const FT_UInt grin = context->lookupCharIndexInCache(*emoji, L'\U0001F600');
    ASSERT_NE(grin, 0u);
    struct Composing {
        ColorFaces faces;
        std::atomic<bool> isDone = false;
        bool isComposed = false;
    };
    const auto composing = std::make_shared<Composing>();
    // A face that closes runs its handler under the context's lock, which another thread, the
    // frame thread in the engine, might hold as long. Meanwhile a worker composes a glyph.
    bool wasLocked = false;
    context->setFuncFaceDelete([&](const std::string& name) {
        if (name != "closing") {
            return;
        }
        wasLocked = true;
        std::thread([composing, emoji, grin] {
            FT_Glyph glyph = nullptr;
            composing->isComposed =
                composing->faces.load(*emoji, {60, 60}, grin, FT_LOAD_COLOR | FT_LOAD_RENDER,
                                      glyph) == FT_Err_Ok &&
                glyph->format == FT_GLYPH_FORMAT_BITMAP;
            FT_Done_Glyph(glyph);
            composing->isDone = true;
        }).detach();
        EXPECT_TRUE(test::waitUntil([&] { return composing->isDone.load(); }));
    });
    context->lookupFaceInCache("closing", bundledFont("TwemojiMozilla.ttf")).reset();
    EXPECT_TRUE(wasLocked);
    ASSERT_TRUE(test::waitUntil([&] { return composing->isDone.load(); }));
    EXPECT_TRUE(composing->isComposed);
    context->setFuncFaceDelete(nullptr);
}

TEST_F(FontRendering, CharactersThatShareAGlyphAreDrawnOnce) {
    const auto bars = makeRenderer();
    ASSERT_TRUE(bars->loadFontFromMemory("bars", fixtureFont("every-character-one-bar.ttf")));
    const std::wstring text = L"Ag j\u00e9\uc11c\uc6b8\u2764\U0001F34F?";
    for (const RenderGlyphOption& option :
         {RenderGlyphOption{.size = 20}, RenderGlyphOption{.size = 20, .stroke = 2}}) {
        TextGlyphsInfo run;
        bars->renderTextGlyphs(&run, text, option);
        ASSERT_EQ(run.glyphs.size(), text.size());
        for (const FT_GlyphPair& pair : run.glyphs) {
            EXPECT_EQ(pair.fill.get(), run.glyphs[0].fill.get());
            EXPECT_EQ(pair.outline.get(), run.glyphs[0].outline.get());
        }
        // Half an em wide and 0.7 em tall.
        EXPECT_EQ(run.glyphs[0].fill->width, 10);
        EXPECT_EQ(run.glyphs[0].fill->rows, 14);
    }
    TextGlyphsInfo larger;
    bars->renderTextGlyphs(&larger, L"Ag", {.size = 40});
    EXPECT_EQ(larger.glyphs.at(1).fill->rows, 28);
}

TEST_F(FontRendering, ARunOfAnyLengthHoldsNoMoreThanItsBoundAndTheTextAroundItStillDraws) {
    const auto bars = makeRenderer();
    ASSERT_TRUE(bars->loadFontFromMemory("bars", fixtureFont("every-character-one-bar.ttf")));
    // At 2048 each bar is 1024 x 1434 pixels of coverage, which 45 places hold within 64 MiB.
    const std::wstring text(1000, L'a');
    const test::LogCapture log;
    TextGlyphsInfo run;
    bars->renderTextGlyphs(&run, text, {.size = 2048});
    EXPECT_EQ(run.glyphs.size(), 45u);
    EXPECT_EQ(run.rect.width, 45 * 1200);
    EXPECT_EQ(log.count("a text of 1000 characters needs more than 67108864 bytes of glyphs, and "
                        "is cut after 45 glyphs"),
              1u);

    TextGlyphsInfo small;
    bars->renderTextGlyphs(&small, text, {.size = 20});
    EXPECT_EQ(small.glyphs.size(), 1000u);
    const TextGlyphsInfo other = layOut(L"\uc11c\uc6b8", {.size = 20});
    const auto image = solidImage(other.rect.width, other.rect.height, kClear);
    renderer->glyphToBitmap(image.get(), {0, 0}, other, {.color = Color(kRed)});
    EXPECT_GT(countTexels(*image, kRed), 20);
    EXPECT_EQ(log.count("bytes of glyphs"), 1u);
}

TEST_F(FontRendering, AGlyphThatWouldPassWhatIsLeftOfTheRunIsNotDrawn) {
    // A is a square of 4 MiB and B one of 4.84 MB, of colour at an em of 20 units in the one, of
    // coverage in the other. Fifteen places of A leave 4 MiB less their records, which B passes.
    constexpr std::size_t kBytesOfB = std::size_t{1100} * 1100 * 4;
    const struct {
        const char* file;
        bool isColor;
    } cases[] = {
        {"colr-squares-1024-and-1100px.ttf", true},
        {"squares-2048-and-2200px.ttf", false},
    };
    for (const auto& c : cases) {
        startAfresh();
        ASSERT_TRUE(renderer->loadFontFromMemory(c.file, fixtureFont(c.file)));
        const test::LogCapture log;
        const std::wstring text = std::wstring(15, L'A') + L"BA";
        const TextGlyphsInfo run = layOut(text, {.size = 20});
        EXPECT_EQ(run.glyphs.size(), 15u) << c.file;
        EXPECT_EQ(log.count("a text of 17 characters needs more than 67108864 bytes of glyphs, and "
                            "is cut after 15 glyphs"),
                  1u)
            << c.file;
        ASSERT_FALSE(run.glyphs.empty()) << c.file;
        EXPECT_EQ(run.glyphs[0].fill->isColor, c.isColor) << c.file;
        // B was measured, not drawn: FreeType never held its bitmap, nor a copy of it.
        EXPECT_LT(context->memory().largestBlock(), kBytesOfB) << c.file;

        // The refusal was the run's, and is not remembered: on its own B draws, unless it is a
        // colour glyph, which no label can show past a page of its atlas.
        const TextGlyphsInfo alone = layOut(L"B", {.size = 20});
        if (c.isColor) {
            EXPECT_TRUE(alone.glyphs.empty());
            EXPECT_EQ(log.count("a glyph of 1100 x 1100 pixels is too large"), 1u);
            EXPECT_LT(context->memory().largestBlock(), kBytesOfB);
            continue;
        }
        ASSERT_EQ(alone.glyphs.size(), 1u) << c.file;
        EXPECT_EQ(alone.glyphs[0].fill->pixels.size(), kBytesOfB) << c.file;
        EXPECT_GE(context->memory().largestBlock(), kBytesOfB) << c.file;
    }

    // In the colour font, C is A's layer on its own: a plain outline, which a colour face draws as
    // coverage of 1 MiB. It fits in what fifteen places of A leave, though its box in colour would
    // not.
    startAfresh();
    ASSERT_TRUE(renderer->loadFontFromMemory("colr-squares-1024-and-1100px.ttf",
                                             fixtureFont("colr-squares-1024-and-1100px.ttf")));
    const test::LogCapture log;
    const TextGlyphsInfo run = layOut(std::wstring(15, L'A') + L"C", {.size = 20});
    ASSERT_EQ(run.glyphs.size(), 16u);
    EXPECT_FALSE(run.glyphs[15].fill->isColor);
    EXPECT_EQ(run.glyphs[15].fill->pixels.size(), std::size_t{1024} * 1024);
    EXPECT_EQ(log.count("bytes of glyphs"), 0u);

    // With an outline of a pixel, seven places of A leave room for B's fill but not for its
    // outline, which is then not drawn either.
    startAfresh();
    ASSERT_TRUE(renderer->loadFontFromMemory("squares-2048-and-2200px.ttf",
                                             fixtureFont("squares-2048-and-2200px.ttf")));
    const TextGlyphsInfo outlined =
        layOut(std::wstring(7, L'A') + L"BA", {.size = 20, .stroke = 1});
    EXPECT_EQ(outlined.glyphs.size(), 7u);
    EXPECT_EQ(log.count("a text of 9 characters needs more than 67108864 bytes of glyphs, and is "
                        "cut after 7 glyphs"),
              1u);
    EXPECT_LT(context->memory().largestBlock(), std::size_t{2202} * 2202);
}

TEST_F(FontRendering, WorkThatAFontRepeatsFromAFewBytesIsBoundedForAGlyphAndForARun) {
    const auto open = [this](const char* file) {
        auto result = makeRenderer();
        EXPECT_TRUE(result->loadFontFromMemory(file, fixtureFont(file)));
        return result;
    };
    const test::LogCapture log;
    // Every character is one colour glyph of 100 layers, each the same square of 800 units at an
    // em of 16: 1000 pixels at 20, drawn a hundred times over.
    TextGlyphsInfo layers;
    open("colr-100-layers.ttf")->renderTextGlyphs(&layers, L"A", {.size = 20});
    EXPECT_TRUE(layers.glyphs.empty());
    EXPECT_EQ(log.count("a colour glyph of 1000 x 1000 pixels has layers of more than 16000000 "
                        "pixels or 65536 points"),
              1u);

    // Each letter is a glyph of nine parts of nine of ten of ten bars, 32400 points from 82 bytes,
    // which FreeType loads and hints whole: eight of them are as many points as a run may have.
    const std::wstring letters = L"ABCDEFGHIJKLMNOPQRST";
    TextGlyphsInfo composites;
    open("composites-of-32400-points.ttf")->renderTextGlyphs(&composites, letters, {.size = 20});
    EXPECT_EQ(composites.glyphs.size(), 8u);
    EXPECT_EQ(log.count("a text of 20 characters needs more than 262144 outline points, and is "
                        "cut after 8 glyphs"),
              1u);
    const auto image = solidImage(composites.rect.width, composites.rect.height, kClear);
    renderer->glyphToBitmap(image.get(), {0, 0}, composites, {.color = Color(kRed)});
    const int painted =
        image->getBounds().width * image->getBounds().height - countTexels(*image, kClear);
    EXPECT_GT(painted, 8 * 50);

    const TextGlyphsInfo other = layOut(L"\uc11c\uc6b8", {.size = 20});
    EXPECT_EQ(other.glyphs.size(), 2u);
    EXPECT_EQ(log.count("outline points"), 1u);
}

TEST_F(FontRendering, AGlyphOfFarTooManyComponentsOrNestedTooDeepIsNotDrawn) {
    using Component = test::ForgedFont::Component;
    // Glyph 1 is a square of half an em, glyph 2 is empty.
    test::ForgedFont font = test::fontOfALiftedSquare();
    constexpr std::uint16_t kSquare = 1;
    constexpr std::uint16_t kEmpty = 2;
    // A chain of `links` composites, each of which uses the one below it `uses` times.
    const auto chain = [&font](char32_t character, int links, std::size_t uses,
                               std::uint16_t leaf) {
        std::uint16_t below = leaf;
        for (int link = 0; link < links; ++link) {
            font.glyphs.push_back({.components = std::vector<Component>(uses, {.glyph = below})});
            below = static_cast<std::uint16_t>(font.glyphs.size() - 1);
        }
        font.characters.emplace_back(character, below);
    };
    constexpr std::size_t kComponents = FtCacheContext::kMaxGlyphComponents;
    chain(U'C', 1, kComponents - 1, kEmpty);  // with itself, as many components as are drawn
    chain(U'D', 1, kComponents, kEmpty);      // one more
    chain(U'E', 16, 1, kSquare);              // 16 deep
    chain(U'F', 17, 1, kSquare);              // 17 deep
    chain(U'G', 20000, 1, kSquare);           // deep enough to overflow FreeType's stack
    font.componentDepth = 20000;

    const test::LogCapture log;
    ASSERT_TRUE(renderer->loadFontFromMemory("forged", ByteArray::CopyOf(font.bytes())));
    const auto rowsOf = [this](wchar_t character, int size) {
        const TextGlyphsInfo run = layOut({&character, 1}, {.size = size});
        return run.glyphs.size() == 1 ? run.glyphs[0].fill->rows : -1;
    };
    EXPECT_EQ(rowsOf(L'E', 20), 20);
    EXPECT_EQ(rowsOf(L'C', 20), 0);

    // The rest are refused, and stand as question marks.
    const auto questionMark = bitmapsOf(layOut(L"?"));
    for (const std::wstring text : {L"D", L"F", L"G", L"G"}) {
        EXPECT_EQ(bitmapsOf(layOut(text, {.size = 30})), bitmapsOf(layOut(L"?", {.size = 30})))
            << text;
    }
    EXPECT_EQ(bitmapsOf(layOut(L"GF")), bitmapsOf(layOut(L"??")));
    EXPECT_EQ(questionMark.size(), 1u);
    EXPECT_EQ(log.count("components or nests them more than 16 deep, and is not drawn"), 3u);
    EXPECT_EQ(
        log.count("of font forged has more than " + std::to_string(kComponents) + " components"),
        3u);
}

TEST_F(FontRendering, AFontFromOutsideRunsNoneOfItsProgramsInAnyLoad) {
    // "." is a square of half an em whose glyph program lifts its top to 20 pixels, at any size.
    // A control value program that shifts a twilight zone has FreeType make the zone, 16 bytes a
    // point and more, as it readies a size for hinting.
    constexpr int kTwilight = 65000;
    const struct {
        const char* name;
        std::function<void(test::ForgedFont&)> forge;
        /// Whether to draw it as a built-in font too, hinted.
        bool isAlsoBuiltIn = true;
    } cases[] = {
        {"a glyph program", [](test::ForgedFont&) {}},
        {"a face that FreeType hints whatever it is asked",
         [](test::ForgedFont& font) { font.familyName = "MingLiU"; }},
        {"a control value program that shifts a twilight zone",
         [](test::ForgedFont& font) {
             test::addZoneShifts(font, test::ZoneShifts::InTheControlValueProgram, kTwilight, 1);
             font.familyName = "MingLiU";
         },
         false},
        {"composites and colour layers of it",
         [](test::ForgedFont& font) {
             font.glyphs.push_back(
                 {.components = std::vector<test::ForgedFont::Component>(4, {.glyph = 1})});
             font.glyphs.push_back({.contours = {{{0, 0}, {0, 100}, {100, 100}}}});
             font.colorLayers = {{4, {3, 1}}};
             font.characters.insert(font.characters.end(), {{U'A', 3}, {U'L', 4}});
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        test::ForgedFont font = test::fontOfALiftedSquare();
        each.forge(font);
        for (const FaceOrigin origin : {FaceOrigin::Outside, FaceOrigin::BuiltIn}) {
            if (origin == FaceOrigin::BuiltIn && !each.isAlsoBuiltIn) {
                continue;
            }
            startAfresh(origin);
            const test::LogCapture log;
            ASSERT_TRUE(renderer->loadFontFromMemory("forged", ByteArray::CopyOf(font.bytes())));
            for (const int size : {30, 50}) {
                for (const FT_GlyphPair& glyph : layOut(L".AL", {.size = size}).glyphs) {
                    // A font that the framework ships is drawn as its programs say.
                    EXPECT_EQ(glyph.fill->rows, origin == FaceOrigin::BuiltIn ? 20 : size / 2)
                        << size;
                }
            }
            if (origin == FaceOrigin::Outside) {
                EXPECT_LT(context->memory().largestBlock(), kTwilight * sizeof(FT_Vector));
                EXPECT_EQ(log.count("ZelCore"), 0u);
            }
        }
    }
}

TEST_F(FontRendering, FromOutsideOnlyOpenTypeOpens) {
    const std::string square = test::fontOfALiftedSquare().bytes();
    test::ForgedFont cff = test::cffFontOfCounterMasks(1, {1});
    // FreeType names the glyphs of a CFF table alone by the standard strings: glyph 15 is
    // "period".
    test::ForgedFont bare = cff;
    bare.charstrings->glyphs.resize(16, bare.charstrings->glyphs[0]);
    bare.charstrings->glyphs[15] = bare.charstrings->glyphs[1];
    const struct {
        const char* format;
        std::string bytes;
    } cases[] = {
        {"Type 42", test::type42Of(test::fontOfALiftedSquare())},
        {"Type 1", test::type1Font()},
        {"CFF", bare.bareCff()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.format);
        // FreeType reads them all, and draws them from a font that the framework would ship.
        startAfresh(FaceOrigin::BuiltIn);
        ASSERT_TRUE(renderer->loadFontFromMemory("forged", ByteArray::CopyOf(each.bytes)));
        EXPECT_EQ(layOut(L".").glyphs.size(), 1u);

        startAfresh();
        const test::LogCapture log;
        EXPECT_FALSE(renderer->loadFontFromMemory("forged", ByteArray::CopyOf(each.bytes)));
        EXPECT_EQ(log.count(std::string("font forged is of the format ") + each.format +
                            ", not OpenType, and is not opened"),
                  1u);
        EXPECT_EQ(log.count("ZelCore"), 1u);
    }
    // OpenType of either outline opens, packed as WOFF too.
    for (const std::string& bytes : {square, cff.bytes(), test::woffOf(square)}) {
        startAfresh();
        EXPECT_TRUE(renderer->loadFontFromMemory("open", ByteArray::CopyOf(bytes)));
    }
}

TEST_F(FontRendering, ACffGlyphWhoseCharstringRunsPastItsBoundIsNotLoaded) {
    // 96 stems, and subroutines of 10 or 11 times 100 counter masks: 97,125 operators and mapped
    // stems, or 106,827, in CFF and CFF2 alike.
    static_assert(FontCost::kMaxCharstringWork == 100'000);
    for (const bool isCff2 : {false, true}) {
        for (const int calls : {10, 11}) {
            const test::LogCapture log;
            startAfresh();
            ASSERT_TRUE(renderer->loadFontFromMemory(
                "cff", ByteArray::CopyOf(test::cffGlyphOfCounterMasks(100, {calls}, isCff2))));
            const bool isDrawn = calls == 10;
            for (const int size : {20, 40}) {
                const TextGlyphsInfo run = layOut(L"A", {.size = size});
                ASSERT_EQ(run.glyphs.size(), isDrawn ? 1u : 0u) << isCff2 << " " << calls;
                if (isDrawn) {
                    EXPECT_GT(run.glyphs[0].fill->rows, 0);
                }
            }
            EXPECT_EQ(log.count("glyph 1 of font cff runs more than 100000 charstring operators "
                                "and mapped stems, and is not drawn"),
                      isDrawn ? 0u : 1u);
        }
    }
}

TEST_F(FontRendering, ACffGlyphWhoseCharstringFreeTypeMightRunOtherwiseIsNotLoaded) {
    // Stems declared after the glyph has begun to draw, which FreeType may take or not.
    const std::string draw = test::charstringNumber(0) + test::charstringNumber(0) + '\x15';
    const std::string stems = test::charstringNumber(0) + test::charstringNumber(10) + '\x01';
    test::ForgedFont font;
    font.charstrings = test::ForgedFont::Charstrings{.glyphs = {"\x0E", draw + stems + "\x0E"}};
    font.characters = {{U'A', 1}, {U'.', 1}};
    const test::LogCapture log;
    ASSERT_TRUE(renderer->loadFontFromMemory("cff", ByteArray::CopyOf(font.bytes())));
    EXPECT_TRUE(layOut(L"A").glyphs.empty());
    EXPECT_EQ(log.count("glyph 1 of font cff has a charstring with stems declared after its hint "
                        "mask or its drawing, and is not drawn"),
              1u);
}

/// A font whose characters from "A" on are each a zigzag of its own, of 63 edges that each run its
/// whole height: the rasteriser's work for each of them is about 5 million at 20 pixels, 8 million
/// at 24 and 21 million at 40; with an outline of 2 pixels 18 million at 20 and 66 million at 40.
std::string fontOfZigzagLetters(int letters) {
    test::ForgedFont font = test::fontOfZigzags(1);
    font.characters.clear();
    for (int letter = 0; letter < letters; ++letter) {
        font.glyphs.push_back(font.glyphs[1]);
        font.characters.emplace_back(U'A' + letter,
                                     static_cast<std::uint16_t>(font.glyphs.size() - 1));
    }
    font.characters.emplace_back(U'.', 1);
    return font.bytes();
}

TEST_F(FontRendering, AGlyphThatWouldKeepTheRasteriserTooLongIsNotDrawn) {
    static_assert(FontCost::kMaxGlyphRasterWork == 1 << 24);
    const test::LogCapture log;
    ASSERT_TRUE(renderer->loadFontFromMemory("zigzag", ByteArray::CopyOf(fontOfZigzagLetters(1))));
    EXPECT_EQ(layOut(L"A", {.size = 24}).glyphs.size(), 1u);
    EXPECT_EQ(layOut(L"A", {.size = 40}).glyphs.size(), 0u);
    // Its outline is counted with its fill.
    EXPECT_EQ(layOut(L"A", {.size = 12, .stroke = 2}).glyphs.size(), 1u);
    EXPECT_EQ(layOut(L"A", {.size = 20, .stroke = 2}).glyphs.size(), 0u);
    // Each is judged once.
    EXPECT_EQ(layOut(L"AA", {.size = 40}).glyphs.size(), 0u);
    EXPECT_EQ(log.count("would have the rasteriser do more than 16777216, and is not drawn"), 2u);

    // A colour glyph's layers are judged before FreeType draws them as it loads it: 4 of them are
    // too many at 20 pixels, not at 12.
    startAfresh();
    ASSERT_TRUE(renderer->loadFontFromMemory(
        "layers", ByteArray::CopyOf(test::fontOfZigzags(1, 63, 750, 4).bytes())));
    const TextGlyphsInfo small = layOut(L"A", {.size = 12});
    ASSERT_EQ(small.glyphs.size(), 1u);
    EXPECT_TRUE(small.glyphs[0].fill->isColor);
    EXPECT_EQ(layOut(L"A", {.size = 20}).glyphs.size(), 0u);
    EXPECT_EQ(log.count("glyph 3 of font layers at size 20 would have the rasteriser do"), 1u);
}

TEST_F(FontRendering, AColourGlyphsLayersAreJudgedAsFreeTypeLoadsThem) {
    // FreeType draws the layers as it loads the glyph, hinted as the glyph is in a font that the
    // framework ships: a flat zigzag whose program lifts every other point costs as much as one of
    // that height. From outside, nothing lifts it.
    const test::LogCapture log;
    for (const FaceOrigin origin : {FaceOrigin::BuiltIn, FaceOrigin::Outside}) {
        for (const int lifted : {100, 2000}) {
            SCOPED_TRACE(lifted);
            startAfresh(origin);
            ASSERT_TRUE(renderer->loadFontFromMemory(
                "lifted", ByteArray::CopyOf(test::fontOfLiftedZigzags(1, lifted).bytes())));
            const TextGlyphsInfo run = layOut(L"A", {.size = 20});
            const bool isHinted = origin == FaceOrigin::BuiltIn;
            ASSERT_EQ(run.glyphs.size(), isHinted && lifted == 2000 ? 0u : 1u);
            if (!run.glyphs.empty()) {
                EXPECT_TRUE(run.glyphs[0].fill->isColor);
                EXPECT_EQ(run.glyphs[0].fill->rows == lifted, isHinted);
            }
        }
    }
    EXPECT_EQ(log.count("glyph 3 of font lifted at size 20 would have the rasteriser do"), 1u);
}

TEST_F(FontRendering, AGlyphThatFailsIsNotTriedAgainWhateverTheCachesLetGo) {
    // "A" is a zigzag that the rasteriser's bound refuses at 40 pixels; "B" a square of half an em,
    // whose bitmaps at 40 sizes of some 1000 pixels fill both generations of the face's caches.
    test::ForgedFont font = test::fontOfZigzags(1);
    font.glyphs.push_back({.contours = {{{0, 0}, {0, 8}, {8, 8}, {8, 0}}}});
    font.characters.emplace_back(U'B', static_cast<std::uint16_t>(font.glyphs.size() - 1));
    const test::LogCapture log;
    ASSERT_TRUE(renderer->loadFontFromMemory("zigzag", ByteArray::CopyOf(font.bytes())));
    EXPECT_TRUE(layOut(L"A", {.size = 40}).glyphs.empty());
    for (int size = 1000; size < 1040; ++size) {
        ASSERT_EQ(layOut(L"B", {.size = size}).glyphs.size(), 1u);
    }
    EXPECT_TRUE(layOut(L"A", {.size = 40}).glyphs.empty());
    EXPECT_EQ(log.count("would have the rasteriser do more than"), 1u);
}

TEST_F(FontRendering, TheGlyphsThatARunDrawsAnewKeepTheRasteriserNoLongerThanItsBound) {
    static_assert(FontRenderer::kMaxRunRasterWork == 1 << 25);
    const test::LogCapture log;
    ASSERT_TRUE(renderer->loadFontFromMemory("zigzag", ByteArray::CopyOf(fontOfZigzagLetters(8))));
    // Six new zigzags at 20 pixels fit, the seventh and eighth do not, and are not kept.
    const TextGlyphsInfo first = layOut(L"ABCDEFGH");
    EXPECT_EQ(first.glyphs.size(), 6u);
    EXPECT_EQ(first.advances.size(), 6u);
    EXPECT_EQ(log.count("a text of 8 characters would have the rasteriser do more than 33554432 "
                        "for its glyphs, and leaves out glyphs after 6"),
              1u);
    // What was drawn costs nothing more, and what was left out is drawn by a later run.
    EXPECT_EQ(layOut(L"ABCDEFGH").glyphs.size(), 8u);
    EXPECT_EQ(log.count("would have the rasteriser do"), 1u);

    // A text laid out a character at a time is bounded as a whole too.
    startAfresh();
    ASSERT_TRUE(renderer->loadFontFromMemory("zigzag", ByteArray::CopyOf(fontOfZigzagLetters(8))));
    TextWork name{.characters = 8};
    int drawn = 0;
    for (const wchar_t letter : std::wstring_view(L"ABCDEFGH")) {
        GlyphInfo glyph;
        drawn += renderer->renderCharGlyph(&glyph, letter, {.size = 20}, nullptr, name);
    }
    EXPECT_EQ(drawn, 6);
}

TEST(GlyphBudget, WhatIsLeftOfABudgetNeverWrapsRound) {
    const struct {
        std::size_t budget, spent, left;
    } cases[] = {
        {100, 30, 70},
        {100, 100, 0},
        {100, 101, 0},
        {0, SIZE_MAX, 0},
        {FtCacheContext::kNoBudget, 5, SIZE_MAX - 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leftOf(c.budget, c.spent), c.left) << c.budget << " - " << c.spent;
    }
}

TEST_F(FontRendering, BytesThatAreNoFontDoNotBlockGoodOnesButAnOpenFontDoes) {
    test::LogCapture log;
    const auto garbage = ByteArray::CopyOf(std::string(2000, 'x'));
    const auto other = makeRenderer();
    EXPECT_FALSE(other->loadFontFromMemory("other", garbage));
    EXPECT_TRUE(log.contains("failed to load font from memory: other, len[2000]"));
    EXPECT_TRUE(other->loadFontFromMemory("other", bundledFont("TwemojiMozilla.ttf")));
    EXPECT_TRUE(makeRenderer()->loadFontFromMemory("other", garbage));
}

TEST_F(FontRendering, AFaceClosesWithItsLastRendererAndSurvivesACacheReset) {
    std::vector<std::string> closed;
    context->resetCacheManager();
    context->setFuncFaceDelete([&](std::string name) { closed.push_back(name); });

    renderer = std::static_pointer_cast<FontRenderer>(renderer->copyRenderer());
    const TextGlyphsInfo run = layOut(L"ab");
    EXPECT_TRUE(closed.empty());
    renderer = nullptr;
    EXPECT_THAT(closed, testing::ElementsAre("text"));
    EXPECT_FALSE(run.glyphs.at(1).fill->pixels.empty());
}

TEST(GlyphCache, KeepsWhatIsUsedAndForgetsTheRest) {
    GlyphCache cache(4096);
    for (wchar_t character = 0; character < 1000; ++character) {
        cache.add({character, 10, 10, 0}, {});
        ASSERT_TRUE(cache.find({0, 10, 10, 0}));
    }
    EXPECT_FALSE(cache.find({1, 10, 10, 0}));
    EXPECT_TRUE(cache.find({999, 10, 10, 0}));
    EXPECT_FALSE(cache.find({999, 10, 10, 1}));
}

}  // namespace
}  // namespace orvex::geometry::font
