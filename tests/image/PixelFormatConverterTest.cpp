/*
 * Converts small zeroed bitmaps from one pixel format to another and compares the bytes of one
 * pixel. A table drives the conversions through a single function shape, and a second test gives
 * them bitmaps whose sizes or formats do not match.
 */
#include "image/PixelFormatConverter.h"

#include <gtest/gtest.h>

#include "image/ImageData.h"

namespace orvex::image {
namespace {

using enum PixelFormat;
using Bytes = std::vector<std::uint8_t>;
using Conversion = std::function<void(ImageData*, const ImageData&)>;
using C = PixelFormatConverter;

// Binds a converter's third argument, by copy, so that it fits the table beside those that take
// two.
template <class Function, class Argument>
Conversion with(Function function, Argument argument) {
    return [=](ImageData* to, const ImageData& from) { function(to, from, argument); };
}

ImageData blank(std::uint32_t width, std::uint32_t height, PixelFormat format) {
    ImageData bitmap(width, height, format);
    std::fill_n(bitmap.getBuffer(), bitmap.getLength(), 0);
    return bitmap;
}

TEST(PixelFormatConverter, ConvertsTheLastPixelOfPaddedRows) {
    // Lines of three pixels are padded unless a pixel has four bytes, so pixel (2, 2) comes out
    // right only if both line lengths are followed. Where `true` is bound, colours are scaled by
    // alpha: 200 * 128 / 255 gives 100. For RGBA5551 an alpha of 1 already sets the bit, and 128 *
    // 31 / 255 is cut to 15. The last two rows take alpha from the source, not from the bound
    // colour.
    const struct {
        Conversion convert;
        PixelFormat from, to;
        Bytes in, out;
    } cases[] = {
        {with(C::RGBAtoRGB, false), RGBA, RGB, {200, 100, 50, 128}, {200, 100, 50}},
        {with(C::RGBAtoRGB, true), RGBA, RGB, {200, 100, 50, 128}, {100, 50, 25}},
        {C::RGBAtoRGBA5551, RGBA, RGBA5551, {255, 255, 255, 1}, {0xFF, 0xFF}},
        {C::RGBAtoRGBA5551, RGBA, RGBA5551, {128, 0, 9, 0}, {0x02, 0x78}},
        {C::RGBAtoRGBA4444, RGBA, RGBA4444, {255, 136, 68, 0}, {0x40, 0xF8}},
        {with(C::RGBAtoGray, false), RGBA, Gray, {200, 100, 50, 128}, {124}},
        {with(C::RGBAtoGray, true), RGBA, Gray, {200, 100, 50, 128}, {62}},
        {C::RGBtoRGBA, RGB, RGBA, {1, 2, 3}, {1, 2, 3, 255}},
        {C::RGBtoRGB565, RGB, RGB565, {255, 136, 68}, {0x28, 0xFC}},
        {C::RGBtoGray, RGB, Gray, {200, 100, 50}, {124}},
        {C::GrayToRGBA, Gray, RGBA, {7}, {7, 7, 7, 255}},
        {C::GrayToRGB, Gray, RGB, {7}, {7, 7, 7}},
        {C::GrayAlphaToRGBA, GrayAlpha, RGBA, {7, 9}, {7, 7, 7, 9}},
        {C::RGBA4444ToRGBA, RGBA4444, RGBA, {0x1F, 0x0F}, {0, 255, 17, 255}},
        {C::RGB565ToRGBA, RGB565, RGBA, {0x28, 0xFC}, {255, 134, 66, 255}},
        {with(C::AlphaToRGBA, Color(0xFF0102FF)), Alpha, RGBA, {64}, {255, 1, 2, 64}},
        {with(C::AlphaToRGB, Color(0xC8640000)), Alpha, RGB, {128}, {100, 50, 0}},
    };
    for (const auto& c : cases) {
        ImageData source = blank(3, 3, c.from);
        std::ranges::copy(c.in, source.getPixel(2, 2));
        ImageData result = blank(3, 3, c.to);
        c.convert(&result, source);
        EXPECT_EQ(Bytes(result.getPixel(2, 2), result.getPixel(3, 2)), c.out) << &c - cases;
    }
}

TEST(PixelFormatConverter, StaysInsideBitmapsThatDoNotMatch) {
    ImageData tall = blank(1, 3, RGBA);
    // Both bitmaps have three pixels but share only (0, 0), so (0, 1) must stay zero.
    C::RGBtoRGBA(&tall, blank(3, 1, RGB));
    EXPECT_EQ(tall.getNColor({0, 0}).w, 1.0f);
    EXPECT_EQ(tall.getNColor({0, 1}).w, 0.0f);

    ImageData narrow = blank(4, 1, Gray);
    // The gray buffer has 4 bytes where four RGBA pixels need 16. Byte 3 would become 255, the
    // first pixel's alpha, if the conversion went ahead.
    C::RGBtoRGBA(&narrow, blank(4, 1, RGB));
    EXPECT_EQ(*narrow.getPixel(3, 0), 0);
}

}  // namespace
}  // namespace orvex::image
