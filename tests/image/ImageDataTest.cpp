/*
 * Runs the operations of `ImageData` on bitmaps a few pixels wide and compares the exact bytes
 * they leave. Gray bitmaps are painted from text and read back as text, so that copies show as
 * pictures; other formats mostly start from one solid colour and are compared by the bytes of
 * single pixels. Many cases lie on or past an edge, where clipping and row padding decide the
 * result.
 */
#include "image/ImageData.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/base/Throws.h"

namespace orvex::image {
namespace {

using enum PixelFormat;
using Bytes = std::vector<std::uint8_t>;
using Picture = std::vector<std::string>;

/// A gray bitmap whose pixels are the characters.
ImageData paint(const Picture& rows) {
    // The first row sets the width, so `rows` must not be empty and no row may be longer than the
    // first.
    ImageData bitmap(ImageData::Size(rows[0].size(), rows.size()), Gray);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::ranges::copy(rows[y], bitmap.getPixel(0, y));
    }
    return bitmap;
}

// Leaves out the padding, since the pixel at x = width marks the end of a row's own bytes. Strings
// hold bytes, not pixels: a row of two RGBA pixels gives eight characters.
Picture pictureOf(const ImageData& bitmap) {
    Picture rows;
    for (std::size_t y = 0; y < bitmap.getHeight(); ++y) {
        rows.emplace_back(bitmap.getPixel(0, y), bitmap.getPixel(bitmap.getWidth(), y));
    }
    return rows;
}

ImageData filled(std::uint32_t side, PixelFormat format, Color color) {
    ImageData bitmap(side, side, format);
    bitmap.fillColor(color);
    return bitmap;
}

// Takes the bytes up to the right neighbour, so the length follows the format and x may be the
// last column.
Bytes pixelAt(const ImageData& bitmap, int x, int y) {
    return {bitmap.getPixel(x, y), bitmap.getPixel(x + 1, y)};
}

TEST(ImageData, PadsRowsToFourBytes) {
    const struct {
        PixelFormat format;
        std::uint32_t width, line, padding;
    } cases[] = {{RGB, 5, 16, 1}, {Gray, 1, 4, 3}, {RGB565, 3, 8, 2}, {RGBA, 3, 12, 0}};
    for (const auto& c : cases) {
        const ImageData bitmap(c.width, 2, c.format);
        EXPECT_EQ(bitmap.getLineByteLength(), c.line);
        EXPECT_EQ(bitmap.getLinePadding(), c.padding);
        EXPECT_EQ(bitmap.getLength(), 2 * c.line);
    }
}

TEST(ImageData, RefusesOtherFormatsAndSizesThatWouldWrap) {
    for (const PixelFormat format : {None, Depth24Stencil8}) {
        EXPECT_THAT([&] { ImageData(1, 1, format); },
                    test::ThrowsText<std::logic_error>("invalid image data pixel format"));
    }
    // 65500 x 65500 x 3 is about 12.9 billion bytes, and 2^30 RGBA pixels take 2^32, which would
    // wrap to 0 in 32 bits.
    EXPECT_THROW(ImageData(65500, 65500, RGB), std::logic_error);
    EXPECT_THROW(ImageData(1u << 30, 1, RGBA), std::logic_error);
    EXPECT_THROW(ImageData(UINT_MAX, UINT_MAX, RGBA), std::logic_error);
}

TEST(ImageData, AdoptsOrCopiesPixels) {
    auto* pixels = new std::uint8_t[4]{1, 2, 3, 4};
    const ImageData copied(1, 1, RGBA, pixels, true);
    ImageData adopted(1, 1, RGBA, pixels, false);
    const ImageData duplicate(adopted);
    // Written only after all three bitmaps exist, so the 9 shows up just where the memory is
    // shared.
    pixels[0] = 9;
    EXPECT_EQ(pixelAt(adopted, 0, 0), (Bytes{9, 2, 3, 4}));
    EXPECT_EQ(pixelAt(copied, 0, 0), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(pixelAt(duplicate, 0, 0), (Bytes{1, 2, 3, 4}));
}

TEST(ImageData, CopiesClipToBothBitmaps) {
    const Picture blank{"...", "...", "..."};
    // A plain copy keeps a pixel's offset within `from`, and a transposed one swaps its two parts.
    // With `from` {1, 0, 2, 1} and `to` {0, 1}, c has offset (1, 0) and lands at (1, 1) or,
    // transposed, at (0, 2). The part of `from` left of the source still takes up room: from x =
    // -1, d lands in column 1. In the `INT_MAX` cases, x + width or y + height passes the range of
    // `int`.
    const struct {
        ImageData::Rectangle from;
        ImageData::Point to;
        Picture copied, transposed;
    } cases[] = {
        {{0, 0, 3, 2}, {0, 0}, {"abc", "def", "..."}, {"ad.", "be.", "cf."}},
        {{1, 0, 2, 1}, {0, 1}, {"...", "bc.", "..."}, {"...", "b..", "c.."}},
        {{0, 0, 3, 2}, {2, 1}, {"...", "..a", "..d"}, {"...", "..a", "..b"}},
        {{0, 0, 3, 2}, {-1, -1}, {"ef.", "...", "..."}, {"e..", "f..", "..."}},
        {{-1, 1, INT_MAX, INT_MAX}, {0, 0}, {".de", "...", "..."}, {"...", "d..", "e.."}},
        {{INT_MAX, 0, INT_MAX, 2}, {0, 0}, blank, blank},
        {{0, 0, 3, 2}, {INT_MIN, 0}, blank, blank},
        {{0, 0, -3, 2}, {0, 0}, blank, blank},
    };
    const ImageData source = paint({"abc", "def"});
    for (const auto& c : cases) {
        ImageData copied = paint(blank);
        copied.fillBitmap(source, c.from, c.to);
        EXPECT_EQ(pictureOf(copied), c.copied) << &c - cases;
        ImageData transposed = paint(blank);
        transposed.fillBitmapReverseWH(source, c.from, c.to);
        EXPECT_EQ(pictureOf(transposed), c.transposed) << &c - cases;
    }
}

// Both mix colours by the source's alpha: at 100, red is (200 * 100 + 10 * 155) / 255, cut to 84.
// Drawing gives alpha 100 + 100 * 155 / 255 = 160, while overlaying adds 100 + 100 = 200 and stops
// at 255.
TEST(ImageData, TheTwoBlendsDifferOnlyInAlpha) {
    const struct {
        int alpha;
        Bytes drawn, overlaid;
    } cases[] = {
        {0, {10, 100, 250, 100}, {10, 100, 250, 100}},
        {100, {84, 60, 171, 160}, {84, 60, 171, 200}},
        {200, {159, 21, 93, 221}, {159, 21, 93, 255}},
        {255, {200, 0, 50, 255}, {200, 0, 50, 255}},
    };
    for (const auto& c : cases) {
        const ImageData source = filled(2, RGBA, Color(200, 0, 50, c.alpha));
        ImageData drawn = filled(2, RGBA, Color(10, 100, 250, 100));
        ImageData overlaid(drawn);
        drawn.drawBitmap(source);
        overlaid.overlayBitmap(source, {0, 0});
        EXPECT_EQ(pixelAt(drawn, 1, 1), c.drawn) << c.alpha;
        EXPECT_EQ(pixelAt(overlaid, 1, 1), c.overlaid) << c.alpha;
    }
}

TEST(ImageData, DrawRefusesTheFarEdgesWhereOverlayClips) {
    const Bytes clear(4, 0);
    const Bytes white(4, 255);
    const ImageData source = filled(2, RGBA, Color());
    ImageData target = filled(2, RGBA, Color(0u));
    // At {1, 0} the source would pass the right edge, and not even the column that fits is drawn.
    // At {-1, -1} it is clipped, and its last pixel lands at (0, 0).
    target.drawBitmap(source, source.getBounds(), {1, 0});
    target.drawBitmap(source, source.getBounds(), {-1, -1});
    target.overlayBitmap(source, {1, 1});
    EXPECT_EQ(pixelAt(target, 0, 0), white);
    EXPECT_EQ(pixelAt(target, 1, 0), clear);
    EXPECT_EQ(pixelAt(target, 0, 1), clear);
    EXPECT_EQ(pixelAt(target, 1, 1), white);
}

TEST(ImageData, OperationsLeaveUnsuitableFormatsAlone) {
    const ImageData source = filled(1, RGBA, Color());
    ImageData gray = paint({"."});
    gray.fillBitmap(source);
    gray.fillBitmapReverseWH(source, source.getBounds(), {0, 0});
    gray.drawBitmap(source);
    gray.overlayBitmap(source, {0, 0});
    gray.setColor({0, 0}, Color());
    gray.setColorWithAlphaBlending({0, 0}, {1, 1, 1, 1});
    EXPECT_EQ(pictureOf(gray), Picture{"."});
    EXPECT_EQ(gray.getNColor({0, 0}), NormalizedColor());

    // The one-byte overload does write here, so the calls above were turned down for the format,
    // not the position.
    gray.setColor({0, 0}, std::uint8_t{'x'});
    EXPECT_EQ(pictureOf(gray), Picture{"x"});
}

TEST(ImageData, SinglePixelsAreSetAndBlendedOnlyInside) {
    ImageData bitmap = filled(2, RGBA, Color(0u));
    // One point past each edge. In memory (2, 0) is where (0, 1) lies, so a write there would show
    // in the picture below.
    for (const ImageData::Point outside : {ImageData::Point(2, 0), {-1, 1}, {0, 2}, {0, -1}}) {
        bitmap.setColor(outside, Color());
        bitmap.setColorWithAlphaBlending(outside, {1, 1, 1, 1});
        EXPECT_EQ(bitmap.getNColor(outside), NormalizedColor());
    }
    EXPECT_EQ(pictureOf(bitmap), Picture(2, std::string(8, '\0')));

    bitmap.setColor({1, 0}, 0xFF0000FFu);
    bitmap.setColorWithAlphaBlending({1, 0}, {0, 1, 0, 0.5f});
    EXPECT_EQ(pixelAt(bitmap, 1, 0), (Bytes{127, 127, 0, 255}));
}

TEST(ImageData, FillsInTheBitmapsOwnFormat) {
    // Two-byte formats scale each channel, cut the fraction and store the low byte first: green
    // 136 * 63 / 255 gives 33 in RGB565, and the pixel is 0xFC28.
    const std::pair<PixelFormat, Bytes> cases[] = {
        {Gray, {163}},          {Alpha, {0x11}},
        {RGB, {255, 136, 68}},  {RGBA, {255, 136, 68, 0x11}},
        {RGB565, {0x28, 0xFC}}, {RGBA4444, {0x41, 0xF8}},
    };
    for (const auto& [format, expected] : cases) {
        // Five pixels need padding in all of these formats but RGBA, so the last pixel is right
        // only if the fill follows the line length.
        EXPECT_EQ(pixelAt(filled(5, format, Color(0xFF884411)), 4, 4), expected);
    }
    for (const PixelFormat format : {GrayAlpha, RGBA5551}) {
        EXPECT_THAT([&] { filled(1, format, Color()); },
                    test::ThrowsText<std::logic_error>("Can't support a pixel format"));
    }

    ImageData bitmap = paint({"....", "....", "...."});
    // The area covers rows -5 to 1, so rows 0 and 1 are filled, from column 1 to the right edge.
    bitmap.fillColor(Color('y', 'y', 'y', 0), {1, -5, INT_MAX, 7});  // luminance falls one short
    EXPECT_EQ(pictureOf(bitmap), (Picture{".xxx", ".xxx", "...."}));
}

}  // namespace
}  // namespace orvex::image
