/*
 * Checks the easing curves, the interpolator that runs on them and the spline types against values
 * worked out by hand. The path tests share pathThrough and Corner: a path is built once and then
 * asked for locations by their share of its total length. A path remembers where it was last
 * sampled, so the order of getLocation calls within a test matters, and reset or stitch is what
 * begins a new run.
 */
#include <stdexcept>

#include "math/interpolation/BezierSpline2.h"
#include "math/interpolation/CardinalSpline.h"
#include "math/interpolation/Interpolator.h"
#include "math/interpolation/RoundJointSpline2.h"
#include "support/math/Matchers.h"

namespace orvex::math::interpolation {
namespace {

using test::IsNear;

using Path = RoundJointSpline2T<double>;
using Points = std::vector<Vector2d>;

// The 0.5f is the heading handed to build; a path that is jumped at once still reports it as its
// angle.
Path pathThrough(const Points& points, double radius = 2) {
    Path path;
    path.build(points, radius, 0.5f);
    return path;
}

const Points Corner = {{0, 0}, {10, 0}, {10, 10}};

TEST(Easing, EveryCurveHasItsShapeAndItsEnds) {
    // The share of the change after one and after three quarters of the time, by method number.
    const Vector2d shares[] = {
        {0.25, 0.75},           {1 / 16., 9 / 16.},       {7 / 16., 15 / 16.},
        {1 / 8., 7 / 8.},       {1 / 64., 27 / 64.},      {37 / 64., 63 / 64.},
        {1 / 16., 15 / 16.},    {1 / 256., 81 / 256.},    {175 / 256., 255 / 256.},
        {1 / 32., 31 / 32.},    {1 / 1024., 243 / 1024.}, {781 / 1024., 1023 / 1024.},
        {1 / 64., 63 / 64.},    {0.0761205, 0.6173166},   {0.3826834, 0.9238795},
        {0.1464466, 0.8535534},
    };
    // The counter ties row n to method n, so the rows cannot be reordered on their own.
    for (int method = 0; const Vector2d& share : shares) {
        SCOPED_TRACE(method);
        const auto ease = InterpolatorT<double>::GetMethod(InterpolationMethod{method++});
        EXPECT_EQ(ease(0, 5, -2, 200), 5);
        EXPECT_DOUBLE_EQ(ease(200, 5, -2, 200), 3);
        // Starting at 0 with a change of 1 makes the result the share itself, taken at 50 and 150
        // of 200.
        EXPECT_THAT(Vector2d(ease(50, 0, 1, 200), ease(150, 0, 1, 200)), IsNear(share));
    }
}

TEST(Interpolator, HoldsTheTimeBetweenOneAndTheDuration) {
    InterpolatorT<float, Vector2f> move;
    move.setEndValue({100, 0});
    move.setStartValue({0, 200});
    move.setDuration(100);
    // The method table above has no row 99; the move then runs evenly, so half the time gives (50,
    // 100).
    move.setMethod(InterpolationMethod{99});
    const struct {
        float time;
        bool over;
        Vector2f value;
    } steps[] = {
        {0, false, {1, 198}},
        {1000, true, {100, 0}},
        {50, false, {50, 100}},
        {NAN, false, {1, 198}},
    };
    // Times 0 and NAN both count as 1 of 100, which is one hundredth of the way: (1, 198). The
    // step back from 1000 to 50 shows that a finished move can be sampled again.
    for (const auto& step : steps) {
        EXPECT_EQ(move.interpolate(step.time), step.over);
        EXPECT_EQ(move.getCurrentValue(), step.value);
    }
    move.setDuration(-5);
    EXPECT_TRUE(move.interpolate(0));
}

TEST(Bezier, TableRowsDivideTheCurveEvenly) {
    using Weights = BezierCoefficients2T<double>;
    for (int count = 0; count <= 20; ++count) {
        const auto row = Weights::GetCoefficients(count);
        ASSERT_EQ(std::ssize(row), count);
        for (int i = 0; i < count; ++i) {
            // The root of b1 is the curve parameter: for two points it is near 1/3 and 2/3. The
            // table holds rounded values such as 0.334, hence the tolerance.
            EXPECT_NEAR(std::sqrt(row[i].b1), (i + 1.0) / (count + 1), 0.001);
        }
    }
    EXPECT_EQ(Weights::GetCoefficients(2)[0], Weights::C(0.334));
    // Counts above 20 get the row for 20, while negative ones throw.
    EXPECT_EQ(Weights::GetCoefficients(25).size(), 20u);
    EXPECT_THROW(Weights::GetCoefficients(-1), std::out_of_range);
}

TEST(CardinalSpline, PassesThroughItsPoints) {
    CardinalSpline2T<double> spline;
    spline.points = {{0, 0}, {4, 0}, {4, 3}};
    EXPECT_THROW(spline.build(), std::logic_error);
    spline.points.emplace_back(4, 9);
    spline.tension = 5;
    spline.build();
    // A tangent points from the previous point to the next and is as long as the tension: around
    // (4, 0) that is (4, 3), already 5 long. The ends use their one neighbour.
    EXPECT_EQ(spline.tangents, (Points{{5, 0}, {4, 3}, {0, 5}, {0, 5}}));
    EXPECT_EQ(spline.getInterplatedPoint(1, 1), Vector2d(4, 3));
    // The middle of the ends, (4, 1.5), plus an eighth of the tangents' difference (4, -2) gives
    // (4.5, 1.25).
    EXPECT_EQ(spline.getInterplatedPoint(1, 0.5), Vector2d(4.5, 1.25));
    EXPECT_THROW(spline.getInterplatedPoint(3, 0), std::out_of_range);

    CardinalSpline3T<float> spatial{{{0, 0, 0}, {0, 0, 7}, {0, 1, 7}, {1, 1, 7}}, {}, 4};
    spatial.build();
    EXPECT_THAT(spatial.tangents[0], IsNear(0, 0, 0.5, 1e-6));
}

TEST(RoundJointSpline, RoundsACornerAndEndsOneRadiusEarly) {
    Path path = pathThrough(Corner);
    EXPECT_EQ(path.getTotalLength(), 18);
    EXPECT_EQ(path.getLocation(0).position, Vector2d(0.002, 0));
    // Half of 18 is 9. The bend takes the stretch from 8 to 12, so this is a quarter of the curve
    // with control points (8, 0), (10, 0) and (10, 2).
    EXPECT_EQ(path.getLocation(0.5).position, Vector2d(8.875, 0.125));
    EXPECT_EQ(path.getLocation(1).position, Vector2d(10, 8));
    EXPECT_EQ(path.getDestination().position, Vector2d(10, 10));
    EXPECT_EQ(path.getLocation(0).position, Vector2d(10, 2.006)) << "it stays on the last link";
    path.reset();
    EXPECT_EQ(path.getLocation(0.25).position, Vector2d(4.5, 0));

    // Legs of length 2 hold the radius of 5 down to 1, so the path ends at (2, 1).
    EXPECT_EQ(pathThrough({{0, 0}, {2, 0}, {2, 2}}, 5).getLocation(1).position, Vector2d(2, 1));
    EXPECT_EQ(pathThrough(Corner, 0).getLocation(0.75).position, Vector2d(10, 5));
}

TEST(RoundJointSpline, ShortPathsAreTravelledAndLongOnesJumped) {
    // The point one unit from the start leaves no trace: halfway lies on the straight line to
    // (100, 0).
    EXPECT_EQ(pathThrough({{0, 0}, {0, 1}, {100, 0}}).getLocation(0.5).position, Vector2d(50, 0));
    const Path::Node jumped = pathThrough({{0, 0}, {200, 0}}).getLocation(0);
    EXPECT_EQ(jumped.position, Vector2d(200, 0));
    EXPECT_NEAR(jumped.angle, 0.5, 1e-6);
}

TEST(RoundJointSpline, SamplingACurveTwiceKeepsTheHeading) {
    Path path = pathThrough(Corner);
    const float heading = path.getLocation(0.5).angle;
    // The heading is measured from +Y, so x goes first. It follows the step from the bend's start
    // (8, 0) to (8.875, 0.125).
    EXPECT_NEAR(heading, std::atan2(0.875, 0.125), 1e-6);
    // The second call moves nowhere, and a step of no length has no direction to take a heading
    // from.
    EXPECT_EQ(path.getLocation(0.5).angle, heading);
}

TEST(RoundJointSpline, TurnsBackAtAReversal) {
    Path path = pathThrough({{0, 0}, {10, 0}, {0, 0}});
    // A reversal is not rounded: 11 along is 10 out and 1 back.
    const Path::Node& location = path.getLocation(11.0 / 18);
    EXPECT_EQ(location.position, Vector2d(9, 0));
    EXPECT_FLOAT_EQ(location.angle, -PI_OVER_2);
}

TEST(RoundJointSpline, StitchingGoesOnFromTheLastLocation) {
    Path path = pathThrough(Corner);
    path.getLocation(0.5);
    path.stitch(std::vector<Vector3d>{{20, 8, 77}}, 2, 0);
    EXPECT_THAT(path.getLocation(0).position, IsNear(8.875, 0.125, 0.01));
    // The old path's end at (10, 8) becomes a corner: the rest of the bend, 6 up, then 10 across
    // less the radius of 2. The 77 plays no part.
    EXPECT_NEAR(path.getTotalLength(), std::hypot(1.125, 1.875) + 6 + 8, 1e-9);
    EXPECT_EQ(path.getLocation(1).position, Vector2d(18, 8));
}

TEST(RoundJointSpline, NeedsPoints) {
    EXPECT_THROW(Path().getLocation(0), std::out_of_range);
    Path path = pathThrough(Corner);
    EXPECT_THROW(path.build(Points(), 2, 0), std::out_of_range);
    // A build that throws leaves the earlier path usable.
    EXPECT_EQ(path.getLocation(1).position, Vector2d(10, 8));
}

}  // namespace
}  // namespace orvex::math::interpolation
