/*
 * Compares a compact image with the plain bitmap it was made from, always byte for byte. Synthetic
 * text is packed by Make, then either decoded or painted onto a target, while the plain bitmap
 * takes the ordinary route through fillBitmap. The two results must be identical, clipping
 * included. Make may also decline and return null, which the last test provokes.
 */
#include "image/CompactImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace orvex::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const ImageData& bitmap) {
    return {bitmap.getBuffer(), bitmap.getBuffer() + bitmap.getLength()};
}

// Copies four bytes in native order, so it suits bitmaps with 32-bit pixels.
void put(ImageData& bitmap, std::uint32_t x, std::uint32_t y, std::uint32_t pixel) {
    std::memcpy(bitmap.getPixel(x, y), &pixel, sizeof pixel);
}

/// Like a rendered name: a clear ground, and glyphs with hundreds of edge shades around solid
/// cores, the first glyph touching the left edge and the last the right.
ImageData makeText(std::uint32_t width, std::uint32_t height) {
    ImageData bitmap(width, height, PixelFormat::RGBA);
    bitmap.fillColor(Color(0xFFFFFF00u));
    // A fixed seed makes the same shades on every run.
    std::mt19937 random(7);
    for (std::uint32_t left = 0; left + 10 <= width; left += 20) {
        // Moves the last glyph against the right edge. At width 300 the final step is left = 280,
        // and 310 > 300 shifts it to 290. Widths below 10 get no glyph.
        const std::uint32_t glyphLeft = left + 10 + 20 > width ? width - 10 : left;
        for (std::uint32_t y = 3; y + 3 < height; ++y) {
            for (std::uint32_t x = glyphLeft; x < glyphLeft + 10; ++x) {
                const bool edge = x == glyphLeft || x == glyphLeft + 9 || y == 3 || y + 4 == height;
                put(bitmap, x, y, edge ? random() : 0xFF2040E0u);
            }
        }
    }
    return bitmap;
}

TEST(CompactImage, GivesBackEveryByteInAFractionOfTheRoom) {
    for (const auto& [width, height] : {std::pair{300u, 40u}, {40u, 300u}, {10u, 10u}}) {
        SCOPED_TRACE(width);
        const ImageData text = makeText(width, height);
        const auto compact = CompactImage::Make(text);
        ASSERT_NE(compact, nullptr);
        EXPECT_EQ(compact->getSize(), text.getSize());
        EXPECT_EQ(bytesOf(*compact->decode()), bytesOf(text));
        // The 10 by 10 image is held just to exact decoding; being smaller than half is asked of
        // the two with 12000 pixels.
        if (width * height > 1000) {
            EXPECT_LT(compact->getByteLength(), text.getLength() / 2);
        }
    }
}

TEST(CompactImage, PaintsRecolouredAsTheBitmapChangedPixelByPixelWould) {
    const ImageData text = makeText(60, 20);
    const auto compact = CompactImage::Make(text);
    ASSERT_NE(compact, nullptr);
    // Changes clear pixels as well, so the ground has to be recoloured like the glyphs before it
    // is blended.
    const CompactImage::Recolor recolor = [](std::uint32_t pixel) {
        return (pixel ^ 0x5A5A5A5Au) * 3u;
    };
    ImageData changed = text;
    for (std::uint32_t y = 0; y < text.getHeight(); ++y) {
        for (std::uint32_t x = 0; x < text.getWidth(); ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, text.getPixel(x, y), sizeof pixel);
            put(changed, x, y, recolor(pixel));
        }
    }
    // On the 80 by 40 target these lie inside, inside, cut at the left, and wholly below.
    for (const ImageData::Point at : {ImageData::Point{0, 0}, {7, 5}, {-13, 4}, {50, 90}}) {
        SCOPED_TRACE(at.x);
        ImageData expected(80, 40, PixelFormat::RGBA);
        expected.fillColor(Color(0x11223344u));
        ImageData painted = expected;
        expected.fillBitmap(changed, at);
        compact->paint(painted, at, recolor);
        EXPECT_EQ(bytesOf(painted), bytesOf(expected));
    }
}

TEST(CompactImage, PaintsAsTheBitmapWouldAnywhereOnTheTarget) {
    const ImageData text = makeText(60, 20);
    const auto compact = CompactImage::Make(text);
    ASSERT_NE(compact, nullptr);
    // The text is 60 by 20 on a 100 by 100 target. (40, 80) ends exactly in the corner, (-60, 0)
    // stops just short of the left edge, and (200, 0) misses altogether; the others are inside or
    // cut at one or two sides.
    const ImageData::Point places[] = {{0, 0},  {5, 7},   {40, 80}, {-13, 4},
                                       {3, -9}, {70, 90}, {-60, 0}, {200, 0}};
    for (const auto& at : places) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        ImageData expected(100, 100, PixelFormat::RGBA);
        expected.fillColor(Color(0x11223344u));
        ImageData painted(expected);
        expected.fillBitmap(text, at);
        compact->paint(painted, at);
        EXPECT_EQ(bytesOf(painted), bytesOf(expected));
    }

    ImageData gray(100, 100, PixelFormat::Gray);
    gray.fillColor(Color(0x80808080u));
    const Bytes before = bytesOf(gray);
    compact->paint(gray, {0, 0});
    EXPECT_EQ(bytesOf(gray), before) << "a target of another format is left as it is";
}

TEST(CompactImage, IsNotMadeWhereItWouldNotSaveRoom) {
    ImageData noise(64, 64, PixelFormat::RGBA);
    std::mt19937 random(11);
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            put(noise, x, y, random());
        }
    }
    // Random pixels offer no repetition to exploit, so the answer is null and the caller keeps the
    // bitmap.
    EXPECT_EQ(CompactImage::Make(noise), nullptr);

    ImageData gray(64, 64, PixelFormat::Gray);
    gray.fillColor(Color(0u));
    // A single shade would pack well, as the RGBA case below does, so here it is the format that
    // is declined.
    EXPECT_EQ(CompactImage::Make(gray), nullptr);

    ImageData solid(64, 64, PixelFormat::RGBA);
    solid.fillColor(Color(0xFF0000FFu));
    const auto compact = CompactImage::Make(solid);
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(bytesOf(*compact->decode()), bytesOf(solid));
}

}  // namespace
}  // namespace orvex::image
