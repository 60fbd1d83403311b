/*
 * Checks a text field's measured size, its layout's lifetime, copying and drawn pixels. Most tests
 * share a fixture whose three glyphs are 46 wide each at size 50, so widths are exact sums.
 * Measuring makes a layout that drawing then uses up, and draw() follows that order, measuring
 * first to size the image.
 */
#include "geometry/font/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "support/base/LogCapture.h"
#include "support/image/Texels.h"
#include "support/map/TestFonts.h"

namespace orvex::geometry::font {
namespace {

using base::toolkit::SizeU;
using image::Color;

constexpr std::uint32_t kClear = 0xFFFFFF00;

/// The field in an image of its own size.
std::vector<std::uint32_t> draw(TextField& field, int maxWidth = TextField::kNoLimit) {
    const SizeU size = field.getPixelSize(maxWidth);
    const auto image = test::solidImage(size.width, size.height, kClear);
    field.drawBitmap(image.get(), {0, 0}, maxWidth);

    std::vector<std::uint32_t> texels;
    for (unsigned i = 0; i < size.width * size.height; ++i) {
        texels.push_back(test::texelAt(*image, i % size.width, i / size.width));
    }
    return texels;
}

class TextFields : public testing::Test {
protected:
    TextFields() {
        field.setText("서울역");
        field.setSize(50);
    }

    test::TestFonts fonts;
    // Declared after fonts, since its initializer reads fonts.manager.
    TextField field{fonts.manager};
};

TEST_F(TextFields, OnlyTheSingleSettersLimitStrokeAndPadding) {
    EXPECT_EQ(field.getPixelSize().width, 3 * 46u + 2);
    field.setStroke(9);
    field.setPadding(0);
    EXPECT_EQ(field.getPixelSize().width, 3 * 46u + 8 + 6);
    // Set together, the values count as given: 138 + 2 * 9 = 156, against 152 through the single
    // setters.
    field.setTextFormat({.font = "unknown", .size = 50, .stroke = 9, .padding = 0});
    EXPECT_EQ(field.getPixelSize().width, 3 * 46u + 18);
    EXPECT_THROW(field.setText("\xFF"), std::logic_error);
}

TEST_F(TextFields, AWidthLimitIncludesThePaddingAndLastsUntilTheNextLayout) {
    EXPECT_EQ(field.getPixelSize(140).width, 140u);
    field.setSize(50);
    // 138 is the bare glyphs' width, so the text fits only if the padding is left out of the
    // limit.
    const SizeU cut = field.getPixelSize(138);
    EXPECT_LE(cut.width, 138u);

    field.setColor(Color(0x112233FFu));
    // A new colour keeps the cut layout, even though this call passes no limit.
    EXPECT_EQ(field.getPixelSize(), cut);
    EXPECT_GT(std::ranges::count(draw(field), 0x112233FFu), 100);
    EXPECT_EQ(field.getPixelSize().width, 140u) << "drawing ended that layout";

    field.setSize(50);
    // A limit below the padding still leaves the padding, one texel on each side.
    EXPECT_EQ(field.getPixelSize(1), SizeU(2, 2));
}

TEST_F(TextFields, CopiesAndOtherThreadsDrawTheSamePixels) {
    field.setStroke(2);
    field.setStrokeColor(Color(0x112233FFu));
    const auto expected = draw(field);
    EXPECT_GT(std::ranges::count(expected, 0x112233FFu), 100);

    // Gives the field a layout, so that the empty glyphs below show that a copy starts without
    // one.
    field.getPixelSize();
    TextField copy = field;
    TextField assigned(nullptr);
    assigned = field;
    EXPECT_TRUE(copy.getGlyphInfo().glyphs.empty());
    EXPECT_EQ(draw(copy), expected);
    EXPECT_EQ(draw(assigned), expected);
    // The temporary thread joins at the end of this statement, before the captured locals go.
    std::jthread([&] { EXPECT_EQ(draw(field), expected); });
}

TEST(TextField, IsEmptyWithoutTheDefaultFont) {
    test::TestFonts fonts(test::makeMemoryAssets());
    test::LogCapture log;
    TextField field(fonts.manager);
    field.setText("Seoul");
    EXPECT_EQ(draw(field), std::vector(4, kClear));
    EXPECT_EQ(draw(field), std::vector(4, kClear));
    // At most one, because an earlier test in the same process may already have logged it.
    EXPECT_LE(log.lines().size(), 1u) << "the error is logged once in a process";
}

}  // namespace
}  // namespace orvex::geometry::font
