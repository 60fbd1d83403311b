
/*
 * Checks how matrices are laid out, inverted, composed and used as projections and views.
 * Constructors take their numbers by rows, while storage runs by columns, and vectors stand on the
 * right of a product, so the rightmost factor acts first. The transform, projection and view tests
 * push single points through a matrix, since a swapped sign or order shows there at once.
 */
#include "math/Algebra.h"
#include "support/math/Matchers.h"

namespace orvex::math {
namespace {

using test::IsNear;

// Its last row is not (0, 0, 0, 1), so the general inverse cannot pass by taking an affine
// shortcut.
const Matrix4d General(2, 1, 0, 3, -1, 4, 2, 1, 0, 5, 1, -2, 3, 0, 1, 1);

TEST(Matrix, IsWrittenByRowsAndStoredByColumns) {
    const Matrix3f m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_THAT(test::componentsOf(m), testing::ElementsAre(1, 4, 7, 2, 5, 8, 3, 6, 9));
    EXPECT_EQ(m * Vector3f(1, 0, 2), Vector3f(7, 16, 25));
    EXPECT_EQ(m.transposeCopy().toString(), "[( 1,4,7)(2,5,8)(3,6,9 )]");
    // The translation is the last column, not the last row.
    EXPECT_EQ(Matrix4f(General).getTranslation(), Vector3f(3, 1, -2));
    EXPECT_EQ(Matrix3d(2.7, 0, 0, 0, 3.1, 0, 0, 0, -1.3).getHashCode(), -10);
}

TEST(Matrix, InversesUndo) {
    EXPECT_DOUBLE_EQ(General.determinant(), 101);
    EXPECT_EQ(General * General.inverseCopy(), Matrix4d::Identity());
    EXPECT_EQ(General.getRotation() * General.getRotation().inverseCopy(), Matrix3d::Identity());
    // The affine inverse leaves the last row as it was, so it suits affine matrices alone.
    EXPECT_EQ(General.inverseAffineCopy()(3, 0), 3);
}

TEST(Matrix, ANearlySingular3x3InvertsToTheIdentity) {
    // A determinant of this size counts as zero, and the caller gets the identity with no sign of
    // failure. Twice that size is still inverted.
    EXPECT_EQ(Matrix3d(-1e-7, 0, 0, 0, 1, 0, 0, 0, 1).inverse(), Matrix3d::Identity());
    EXPECT_DOUBLE_EQ(Matrix3d(2e-7, 0, 0, 0, 1, 0, 0, 0, 1).inverse()(0, 0), 5e6);
}

TEST(Matrix, TransformScalesThenRotatesThenTranslates) {
    const Vector3d position(10, 20, 30);
    const Vector3d scale(1.5, 0.5, 2.5);
    const Quaterniond quarterTurn(EulerAngled(0, 0, PI_OVER_2));
    Matrix4d transform;
    Matrix4d::BuildTransform(transform, position, quarterTurn, scale);
    // (2, 2, 2) scales to (3, 1, 5), turns to (-1, 3, 5) and moves to (9, 23, 35).
    EXPECT_EQ(transform * Vector3d(2, 2, 2), Vector3d(9, 23, 35));
    EXPECT_TRUE(transform.isAffine());

    Matrix4d inverse;
    Matrix4d::BuildInverseTransform(inverse, position, quarterTurn, scale);
    EXPECT_EQ(inverse * transform, Matrix4d::Identity());
    EXPECT_EQ(transform.inverseAffineCopy(), inverse);
    // Writes over the forward transform, which must be done with by now, to compare the overload
    // that takes the rotation as a matrix.
    Matrix4d::BuildInverseTransform(transform, position, quarterTurn.toMatrix3(), scale);
    EXPECT_EQ(transform, inverse);
}

TEST(Matrix, Projections) {
    Matrix4d m;
    Matrix4d::BuildPerspectiveProjection(m, 1, 1.5, 0.1, 100);
    // 1.830488 is 1 / tan(0.5); x is divided further by the aspect of 1.5. With the field of view
    // given along x, y is multiplied instead.
    EXPECT_THAT(m, IsNear(Matrix4d(1.220325, 0, 0, 0, 0, 1.830488, 0, 0, 0, 0, -1.002002, -0.2002,
                                   0, 0, -1, 0)));
    // Here w is -4, and dividing by it as it is would turn x negative.
    EXPECT_GT((m * Vector3d(1, 0, 4)).x, 0) << "a point behind the camera keeps its side";

    Matrix4d::BuildPerspectiveProjectionUsingFovX(m, 1, 1.5, 0.1, 100);
    EXPECT_THAT(m.getScale(), IsNear(1.830488, 2.745732, -1.002002, 1e-6));

    Matrix4d::BuildOrthogonalProjection(m, 800, 600, -1, 1000);
    // The camera looks down -Z, so the far distance of 1000 is z = -1000 and maps to depth 1.
    EXPECT_EQ(m * Vector3d(400, -300, -1000), Vector3d(1, -1, 1));
}

TEST(Matrix, LookAtPutsTheTargetAhead) {
    Matrix4d view;
    Matrix4d::BuildLookAt(view, {5, 0, 1}, {0, 0, 1}, Vector3d::UnitZ());
    // Seen from (5, 0, 1) towards -X, the point lies 2 to the right, 3 up and 5 ahead, and ahead
    // is negative z.
    EXPECT_EQ(view * Vector3d(0, 2, 4), Vector3d(2, 3, -5));
}

TEST(Matrix, InverseStaysExactAtWorldPositions) {
    const Vector3d eye(14137575.3, 4579425.8, 300);
    Matrix4d view;
    Matrix4d projection;
    Matrix4d::BuildLookAt(view, eye, eye + Vector3d(100, 200, -300), Vector3d::UnitZ());
    Matrix4d::BuildPerspectiveProjection(projection, 1, 1.5, 10, 10000);
    const Matrix4d toClip = projection * view;
    const Vector3d ground = eye + Vector3d(120, 170, -300);
    // With an eye millions of units from the origin, the translation swamps the other terms, so
    // the round trip shows how much precision the inverse loses.
    EXPECT_THAT(toClip.inverseCopy() * (toClip * ground), IsNear(ground, 0.01));
}

}  // namespace
}  // namespace orvex::math
