/*
 * Pins down the edge cases of the screen value types: their defaults, how they compare, convert
 * and wrap, and which points a rectangle contains.
 */
#include <gtest/gtest.h>

#include "base/toolkit/Margin.h"
#include "base/toolkit/Point.h"
#include "base/toolkit/Rectangle.h"
#include "base/toolkit/Size.h"

namespace orvex::base::toolkit {
namespace {

TEST(ScreenValues, DefaultRectanglesAndMarginsAreNotZero) {
    // A default rectangle or margin ends in ones; the all-zero value has to be asked for through
    // Zero().
    EXPECT_EQ(RectangleI(), RectangleI(0, 0, 1, 1));
    EXPECT_EQ(RectangleI::Zero(), RectangleI(0, 0, 0, 0));
    EXPECT_EQ(MarginF(), MarginF(0, 0, 1, 1));
    EXPECT_EQ(MarginF::Zero(), MarginF(0));
}

TEST(ScreenValues, OnlyRectanglesAndMarginsTellTheZerosApart) {
    // The two zeros are equal as floats, so these types must compare more strictly than by number,
    // as Size does.
    EXPECT_NE(RectangleF(0, 0, 0.0f, 0), RectangleF(0, 0, -0.0f, 0));
    EXPECT_NE(MarginF(0.0f), MarginF(-0.0f));
    EXPECT_EQ(SizeF(0.0f, 0.0f), SizeF(-0.0f, 0.0f));
}

TEST(Point, MovesByPointsAndScalars) {
    EXPECT_EQ(PointI(1, 2) + 3, PointI(4, 5));
    EXPECT_EQ(PointF(1, 2) -= PointF(0.5f, 0.25f), PointF(0.5f, 1.75f));
    // Smallest is the most negative value, not the one nearest to zero.
    EXPECT_EQ(PointF::Smallest().x, -PointF::Largest().y);
    EXPECT_EQ(ToVector2f(PointI(1, -2)), math::Vector2f(1, -2));
}

TEST(Size, TheUnsignedKindWrapsIntegersAndTruncatesReals) {
    // 2 - 3 wraps to 4294967295, the same value that -1 converts to.
    EXPECT_EQ(SizeU(2, 2) - SizeU(3, 1), SizeU(-1, 1));
    EXPECT_EQ(ToVector2(SizeU(-1, 0)), math::Vector2d(4294967295.0, 0));
    EXPECT_EQ(SizeU(2.9f, -0.5f), SizeU(2, 0));
    // A real too large for the type becomes the largest value, and NaN becomes 0.
    EXPECT_EQ(SizeU(1e20, std::nan("")), SizeU(SizeU::Largest().width, 0));
}

TEST(Rectangle, ContainsNoneOfItsEdges) {
    const RectangleI rect(2, 3, 10, 20);
    EXPECT_TRUE(rect.containPoint(PointI(3, 22)));
    // The rectangle spans 2 to 12 across and 3 to 23 down, and a point on any of these four lines
    // is outside.
    for (const PointI edge : {PointI(2, 5), PointI(12, 5), PointI(5, 3), PointI(5, 23)}) {
        EXPECT_FALSE(rect.containPoint(edge)) << edge.x << ", " << edge.y;
    }
    EXPECT_TRUE(rect.containPoint(math::Vector2d(2.01, 22.99)));
    EXPECT_FALSE(RectangleF().containPoint(math::Vector2f(0, 0.5f)));
}

TEST(Rectangle, MeasuresItselfWithoutOverflow) {
    // The squares of the sides add up to about 2.5e11, far beyond a 32-bit int. The odd width also
    // shows that the centre keeps its half: 1 + 150000.5.
    const RectangleI rect(1, 0, 300001, 400000);
    EXPECT_EQ(rect.getMaxSideLength(), 400000);
    EXPECT_NEAR(rect.getDiagonalLength(), 500000.6, 0.001);
    EXPECT_EQ(rect.getCenterPoint(), PointF(150001.5f, 200000));
}

}  // namespace
}  // namespace orvex::base::toolkit
