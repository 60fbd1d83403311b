/*
 * Pins down how colours are packed, converted, blended and parsed, with exact values that include
 * the rounding and the results for bad input.
 */
#include "image/Color.h"

#include <gtest/gtest.h>

#include "support/math/Matchers.h"

namespace orvex::image {
namespace {

TEST(Color, PacksAndReordersItsChannels) {
    EXPECT_EQ(Color().getRGBAColor(), 0xFFFFFFFFu);
    const Color color(0x33, 0x66, 0x99, 0xCC);
    EXPECT_EQ(color.getRGBAColor(), 0x336699CCu);
    EXPECT_EQ(color.getARGBColor(), 0xCC336699u);
    EXPECT_EQ(color.getABGRColor(), 0xCC996633u);
    EXPECT_THAT(color.getNRGBAColor(), test::IsNear(0.2, 0.4, 0.6, 0.8, 1e-6));
    EXPECT_THAT(color.getNARGBColor(), test::IsNear(0.8, 0.2, 0.4, 0.6, 1e-6));
    EXPECT_EQ(Color().getGray(), 254);
    EXPECT_EQ(Color(0, 255, 0, 128).getGraywithalpha(), 74);
}

TEST(Color, RealsAreTruncatedAndWrap) {
    EXPECT_EQ(Color(1.0f, 0.5f, 0.0f, 0.999f), Color(255, 127, 0, 254));
    // 1.5 * 255 truncates to 382 and wraps to 126; -25.5 becomes -25, then 231. Huge values and
    // NaN give 0.
    EXPECT_EQ(Color(1.5f, -0.1f, 1e30f, std::nanf("")), Color(126, 231, 0, 0));
}

TEST(Color, SixteenBitFormsSurviveARoundTrip) {
    // Alpha 0x10 falls to 0, not 1: 16 * 15 / 255 is below one and is cut off.
    EXPECT_EQ(Color::ConvertRGBAtoRGBA4444(0xFF884410), 0xF840);
    EXPECT_EQ(Color::ConvertRGBA4444toRGBA(0xF840), 0xFF884400u);
    EXPECT_EQ(Color::ConvertRGBAtoRGB565(0x80FF0000), 16 << 11 | 63 << 5);
    EXPECT_EQ(Color::ConvertRGB565toRGBA(16 << 11 | 63 << 5), 0x84FF00FFu);
    // Widening and narrowing again must be lossless for all 65536 packed values.
    for (int packed = 0; packed <= 0xFFFF; ++packed) {
        ASSERT_EQ(Color::ConvertRGBAtoRGB565(Color::ConvertRGB565toRGBA(packed)), packed);
        ASSERT_EQ(Color::ConvertRGBAtoRGBA4444(Color::ConvertRGBA4444toRGBA(packed)), packed);
    }
}

TEST(Color, BlendsSourceOver) {
    // The weights are 0.75 and 0.25, so the third channel, equal in both, stays 0.5.
    EXPECT_THAT(Color::SourceMinusAlphaBlending({1, 0, 0.5f, 0.5f}, {0, 1, 0.5f, 0.25f}),
                test::IsNear(0.75, 0.25, 0.5, 0.625, 1e-6));
}

TEST(Color, ParsesWhatItCan) {
    const struct {
        const char* text;
        std::uint32_t asRGB, asRGBA;
    } cases[] = {
        {"#FF8000", 0xFF8000FF, 0xFFFFFF00},   {"?ff800080 more", 0xFF8000FF, 0xFF800080},
        {"#1gg1-1 7", 0x010000FF, 0x01000000}, {"#FF800", 0xFFFFFF00, 0xFFFFFF00},
        {"", 0xFFFFFF00, 0xFFFFFF00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Color::ParseStringRGB(c.text).getRGBAColor(), c.asRGB) << c.text;
        EXPECT_EQ(Color::ParseStringRGBA(c.text).getRGBAColor(), c.asRGBA) << c.text;
    }
}

}  // namespace
}  // namespace orvex::image
