/*
 * Checks that Euler angles, matrices and quaternions describe the same rotation and convert into
 * one another. The expected matrices come from three plain axis rotations written out here, so the
 * conversions are measured against something they do not share. A table lists the axis orders with
 * their conversions both ways, and the Euler angle tests walk through it. The quaternion tests
 * compare rotations by their effect or their matrix, because q and -q turn alike.
 */
#include <array>

#include "math/Algebra.h"
#include "support/math/Matchers.h"

namespace orvex::math {
namespace {

using test::IsNear;

using algebra::AxisOrder;

// Components run x, y, z, w: the sine and cosine of 45 degrees make a turn of 90 degrees about Z.
const Quaterniond QuarterTurn(0, 0, Root_2 / 2, Root_2 / 2);

// Rows are written left to right, and a positive angle turns Y towards Z; the two below turn Z
// towards X and X towards Y.
Matrix3d aboutX(double a) {
    return {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)};
}

Matrix3d aboutY(double a) {
    return {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)};
}

Matrix3d aboutZ(double a) {
    return {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
}

// The factors stand in the order in which they are multiplied, so the last one acts on a vector
// first. A row whose factors do not match its two conversions fails the first test below.
const struct {
    Matrix3d (EulerAngled::*toMatrix)() const;
    EulerAngled (Matrix3d::*toAngles)() const;
    std::array<Matrix3d (*)(double), 3> factors;
} Orders[] = {
    {&EulerAngled::toMatrix3YawPitchRoll,
     &Matrix3d::toEulerAngleYawPitchRoll,
     {aboutY, aboutX, aboutZ}},
    {&EulerAngled::toMatrix3PitchYawRoll,
     &Matrix3d::toEulerAnglePitchYawRoll,
     {aboutX, aboutY, aboutZ}},
    {&EulerAngled::toMatrix3PitchRollYaw,
     &Matrix3d::toEulerAnglePitchRollYaw,
     {aboutX, aboutZ, aboutY}},
    {&EulerAngled::toMatrix3YawRollPitch,
     &Matrix3d::toEulerAngleYawRollPitch,
     {aboutY, aboutZ, aboutX}},
    {&EulerAngled::toMatrix3RollPitchYaw,
     &Matrix3d::toEulerAngleRollPitchYaw,
     {aboutZ, aboutX, aboutY}},
    {&EulerAngled::toMatrix3RollYawPitch,
     &Matrix3d::toEulerAngleRollYawPitch,
     {aboutZ, aboutY, aboutX}},
};

TEST(EulerAngle, EveryOrderMultipliesItsAxesAndComesBack) {
    const EulerAngled angles(2.4, -0.3, 1.1);
    for (const auto& [toMatrix, toAngles, factors] : Orders) {
        const Matrix3d rotation = (angles.*toMatrix)();
        // The angles go by position, not by axis: the first belongs to the leftmost factor, and
        // the pitch of -0.3 is the middle one in all the orders.
        EXPECT_EQ(rotation, factors[0](2.4) * factors[1](-0.3) * factors[2](1.1));
        EXPECT_EQ((rotation.*toAngles)(), angles);
    }
}

TEST(EulerAngle, PolesSurviveTheRoundingOfAQuaternion) {
    for (const auto& [toMatrix, toAngles, factors] : Orders) {
        for (const double pole : {PI_OVER_2, -PI_OVER_2}) {
            for (int heading = 0; heading < 360; ++heading) {
                const EulerAngled angles(heading * DegToRad, pole, -0.3);
                // The trip through a quaternion rounds the matrix, so the sine of the middle angle
                // may fall just short of 1 or pass it. The pole must be recognised all the same.
                const Matrix3d rotation = (angles.*toMatrix)().toQuaternion().toMatrix3();
                const EulerAngled found = (rotation.*toAngles)();
                ASSERT_EQ(found.pitch, pole) << angles;
                // At a pole the first and last axes coincide and only their combined angle is
                // known. The first angle takes it all, and the roll is 0.
                ASSERT_EQ(found.roll, 0) << angles;
                ASSERT_EQ((found.*toMatrix)(), rotation) << angles;
            }
        }
    }
    const Matrix3f single(EulerAnglef(0.7f, PI_OVER_2, -0.3f), AxisOrder::YawPitchRoll);
    // At this pole the roll counts against the yaw: 0.7 - (-0.3) = 1.
    EXPECT_THAT(single.toQuaternion().toEulerAngle(), IsNear(1, PI_OVER_2, 0, 1e-6));
}

TEST(Quaternion, AgreesWithAnglesAndMatrices) {
    const EulerAngled angles(0.4, -0.3, 1.1);
    EXPECT_THAT(angles.toQuaternion(), IsNear(-0.02218, 0.24402, 0.53183, 0.81063, 1e-5));
    EXPECT_EQ(angles.toQuaternion().toEulerAngle(), angles);

    // Nearly half turns: each is solved from another component.
    for (const Matrix3d& turn : {aboutX(3), aboutY(3), aboutZ(3)}) {
        // A turn of 3 radians leaves w near cos(1.5), about 0.07, a poor divisor. The small extra
        // turn keeps the other components from being zero.
        const Matrix3d rotation = turn * EulerAngled(0.1, 0.2, 0.3).toMatrix3();
        const Quaterniond q(rotation);
        EXPECT_EQ(q.toMatrix3(), rotation);
        EXPECT_EQ(q * Vector3d(1, 2, 3), rotation * Vector3d(1, 2, 3));
        // Quaternion products compose in the same order as matrix products.
        EXPECT_EQ((q * Quaterniond(angles)).toMatrix3(), rotation * Matrix3d(angles));
    }
    EXPECT_EQ(QuarterTurn * Vector2d(1, 0), Vector2d(0, 1));
}

TEST(Quaternion, Inverse) {
    // The squared length is 30, so merely negating x, y and z would not undo it. A zero quaternion
    // has no inverse and gives the identity.
    EXPECT_EQ(Quaterniond(1, 2, 3, 4) * Quaterniond(1, 2, 3, 4).inverse(), Quaterniond::Identity());
    EXPECT_EQ(Quaterniond::Zero().inverseCopy(), Quaterniond::Identity());
}

TEST(Quaternion, Slerp) {
    const struct {
        Quaterniond to;
        double t;
        bool shortest;
        double degrees;
    } cases[] = {
        {QuarterTurn, 0.5, true, 45},  {QuarterTurn, 1.5, true, 135},
        {-QuarterTurn, 0.5, true, 45}, {-QuarterTurn, 0.5, false, -135},
        {{0, 0, 0, -1}, 0.3, true, 0}, {{0, 0, 0, -1}, 0.5, false, 0},
    };
    // -QuarterTurn is the same rotation reached the long way, as -270 degrees; without the
    // shortest flag, half of that is -135. Shares above 1 carry on: 1.5 times 90 is 135. The
    // negated identity leaves no axis to turn about and must still give no turn.
    for (const auto& c : cases) {
        Quaterniond q;
        // The result is also the start, so Slerp has to read its input before it overwrites it.
        Quaterniond::Slerp(q, q, c.to, c.t, c.shortest);
        EXPECT_EQ(q.toMatrix3(), aboutZ(c.degrees * DegToRad)) << c.degrees;
    }
}

TEST(Quaternion, FromDirections) {
    Quaterniond q;
    Quaterniond::GetOrientationBetweenVectors(q, Vector3d::UnitX(), Vector3d::UnitY());
    EXPECT_EQ(q, QuarterTurn);
    Quaterniond::GetOrientationBetweenVectors(q, Vector3d::UnitX(), Vector3d::NegativeUnitX());
    // Opposite directions leave the axis open, so the test checks where the vector lands instead
    // of the quaternion itself.
    EXPECT_EQ(q * Vector3d::UnitX(), Vector3d::NegativeUnitX());
    Quaterniond::LookAt(q, Vector3d::UnitX(), Vector3d::UnitY());
    // The quarter turn about Y carries +Z to +X: +Z is the axis that gets pointed at the target.
    EXPECT_EQ(q.toMatrix3(), aboutY(PI_OVER_2));
}

}  // namespace
}  // namespace orvex::math
