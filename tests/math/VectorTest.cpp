/*
 * Checks vector arithmetic, comparison, angles and text for floating-point and integer components.
 * Integer vectors follow other rules, since their results may wrap or be cut off, and equality of
 * floating-point vectors allows a small difference. Text must come out the same whatever the
 * process-wide locale is, which one test replaces for a moment and puts back.
 */
#include <locale>
#include <stdexcept>

#include "math/algebra/Matrix3.h"
#include "math/algebra/Vector.h"
#include "support/math/Matchers.h"

namespace orvex::math {
namespace {

using test::IsNear;

TEST(Vector, ArithmeticIsComponentWise) {
    Vector4d v(1, 2, 3, 4);
    v *= Vector4d(2, 3, 4, 5);
    v -= 2;
    v /= Vector4d(1, 2, 5, 3);
    v += Vector4d::UnitScale();
    // Traced through: (2, 6, 12, 20), then (0, 4, 10, 18), then (0, 2, 2, 6), and 1 added to each.
    EXPECT_THAT(v, IsNear(1, 3, 3, 7, 0));
    EXPECT_THAT(Vector3d(1, 2, 3).cross({4, 5, 6}), IsNear(-3, 6, -3, 0));
    // With no argument, cross gives the vector turned clockwise by a quarter: (y, -x).
    EXPECT_THAT(Vector2d(1, 2).cross(), IsNear(2, -1, 0));
    // This is half the way from one point to the other, not the point in the middle, which would
    // be (3, 3).
    EXPECT_THAT(Vector2d(2, 2).midPoint({4, 4}), IsNear(1, 1, 0));
    EXPECT_THAT(Vector2f(2, 1).rotate(PI_OVER_2), IsNear(-1, 2, 1e-6));
}

TEST(Vector, NormalizingLeavesATinyVectorAlone) {
    Vector2d v(3, 4);
    EXPECT_EQ(v.normalize(), 5);
    EXPECT_THAT(v, IsNear(0.6, 0.8, 1e-15));
    Vector3d tiny(5e-8, 0, 0);
    // Below the length limit the vector stays as it is, and the returned 0 is how a caller can
    // tell.
    EXPECT_EQ(tiny.normalize(), 0);
    EXPECT_EQ(tiny.x, 5e-8);
}

TEST(Vector, IntegersWrapAndTruncate) {
    // 40000 does not fit in 16 bits and wraps to 40000 - 65536 = -25536, while dot returns a wider
    // type.
    EXPECT_EQ(Vector2s(200, 0).lengthSquared(), -25536);
    EXPECT_EQ(Vector2s(200, 0).dot({200, 0}), 40000);
    EXPECT_EQ(Vector2c(8, 8).lengthSquared(), -128);
    EXPECT_EQ(Vector3s(7, -7, 1) / 2, Vector3s(3, -3, 0));
    // The normalized components 0.6 and 0.8 are cut to 0 in a vector of integers; the
    // two-component version returns fractions instead.
    EXPECT_EQ(Vector3s(3, 4, 0).normalizedCopy(), Vector3s::Zero());
    EXPECT_THAT(Vector2s(3, 4).normalizedCopy(), IsNear(0.6, 0.8, 1e-6));
    // The angle is a quarter turn, about 1.57, cut to an integer.
    EXPECT_EQ(Vector2s(1, 0).getRadian(), 1);
    EXPECT_THAT(ToVector3(Vector3c(-1, 127, -128)), IsNear(-1, 127, -128, 0));
}

TEST(Vector, Comparisons) {
    // Components count as equal at a difference of 5e-8 but not at 2e-7. NAN equals nothing,
    // itself included.
    EXPECT_EQ(Vector2d(1, 2), Vector2d(1 + 5e-8, 2));
    EXPECT_NE(Vector2d(1, 2), Vector2d(1 + 2e-7, 2));
    EXPECT_NE(Vector2d(NAN, 0), Vector2d(NAN, 0));
    EXPECT_NE(Vector2s(1, 2), Vector2s(1, 3));
    EXPECT_TRUE(Vector2d(1, 5) < Vector2d(2, 6));
    // Less means less in both components, so two different vectors may each be not less than the
    // other. This is no order to sort by.
    EXPECT_FALSE(Vector2d(1, 5) < Vector2d(2, 5));
    // Smallest is the most negative value, not the tiniest positive one.
    EXPECT_TRUE(Vector3f::Smallest() < Vector3f::NegativeUnitScale());
}

TEST(Vector, Angles) {
    // Angles start at +Y and grow towards +X, so -X is minus a quarter turn.
    EXPECT_DOUBLE_EQ(Vector2d(-1, 0).getRadian(), -PI_OVER_2);
    // A length just above 1 would push an arc cosine out of its domain and yield NAN.
    EXPECT_DOUBLE_EQ(Vector2d(0, -1 - 1e-15).getRadian(), PI);
    EXPECT_DOUBLE_EQ(Vector2d(1, 0).getRadian({0, 1}), PI);
    // The result is not folded into half a turn either way, or it would be -PI / 2.
    EXPECT_DOUBLE_EQ(Vector2d::getSignedAngle({-1, -1}, {-1, 1}), 1.5 * PI);
    EXPECT_DOUBLE_EQ(Vector3d(1, 0, 0).radianBetween({-3, 0, 0}), PI);
    // A zero vector has no direction; its dot product of 0 reads as a right angle.
    EXPECT_DOUBLE_EQ(Vector3d().radianBetween({1, 0, 0}), PI_OVER_2);
}

TEST(Vector, Perpendiculars) {
    EXPECT_EQ(Vector3d::UnitX().prependicular(), Vector3d::UnitZ());
    EXPECT_EQ(Vector3d::UnitY().prependicular(), Vector3d::NegativeUnitZ());
    Vector3d up;
    Vector3d::MakeUpDirection(up, {0, -10, 10}, {}, Vector3d::UnitZ());
    // Looking down at 45 degrees along (0, 1, -1), the given up is tilted until it is
    // perpendicular to the view.
    EXPECT_EQ(up, Vector3d(0, 1, 1) / Root_2);
}

TEST(Vector, IndexIsChecked) {
    EXPECT_EQ(Vector3d(1, 2, 3)[2], 3);
    EXPECT_THROW(Vector3d()[3], std::runtime_error);
}

TEST(Vector, Text) {
    EXPECT_EQ(Vector2d(0.1234567, -2).toString(), "(0.123457,-2)");
    // Character components print as letters, not as numbers.
    EXPECT_EQ(Vector2c(65, 66).toString(), "(A,B)");
    EXPECT_EQ(Vector4d(1, 2, 3, 4).toString(), "(1,2, 3, 4)");
}

/// How a host might write numbers: a decimal comma and groups of three.
class CommaNumbers : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the byte 3, the size of a group, not the digit.
    std::string do_grouping() const override { return "\3"; }
};

TEST(Vector, TextIgnoresTheHostsLocale) {
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    const std::string vector = Vector3d(1234.5, -2, 1e6).toString();
    const std::string matrix = Matrix3d(1234.5, 0, 0, 0, 1, 0, 0, 0, 1).toString();
    // Put back before the expectations run, so that their messages and later tests are not
    // formatted with commas.
    std::locale::global(previous);
    EXPECT_EQ(vector, "(1234.5, -2, 1e+06)");
    EXPECT_EQ(matrix, "[( 1234.5,0,0)(0,1,0)(0,0,1 )]");
}

TEST(Scalar, PowerNumber) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 2}, {1, 1}, {100, 128}, {128, 128}, {0xFFFFFFFF, 0x80000000}};
    for (const auto& [n, power] : cases) {
        EXPECT_EQ(getPowerNumber(n), power) << n;
    }
}

}  // namespace
}  // namespace orvex::math
