
/*
 * Checks map projections against reference coordinates in both directions, then the helpers that
 * wrap and compare angles, including infinite, NaN and huge ones.
 */
#include "math/Angle.h"
#include "math/coords/GeoCoords2.h"
#include "support/math/Matchers.h"

namespace orvex::math::coords {
namespace {

using test::IsNear;

TEST(GeoCoords, ProjectionsAgreeWithProj) {
    // cs2cs EPSG:4326 to EPSG:5181 and to EPSG:3857.
    const struct {
        // Longitude comes before latitude. The first case is the grid's origin, which has the
        // offsets 200000 and 500000 instead of zeros.
        Vector2d degrees, grid, mercator;
    } cases[] = {
        {{127, 38}, {200000, 500000}, {14137575.3307, 4579425.8129}},
        {{128, 36}, {290165.1155, 278507.1710}, {14248894.8215, 4300621.3720}},
        {{126.5, 37.5}, {155787.1312, 444621.5644}, {14081915.5853, 4509031.3931}},
        {{130.9, 37.5}, {544928.7365, 451656.8331}, {14571721.3448, 4509031.3931}},
        {{124.6, 33.1}, {-24061.0070, -41095.8264}, {13870408.5528, 3908584.8255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const GeoCoords2 position(c.degrees.x * DegToRad, c.degrees.y * DegToRad);
        EXPECT_THAT(position.to5181(), IsNear(c.grid, 2e-4));
        EXPECT_THAT(position.to3857(), IsNear(c.mercator, 2e-4));

        GeoCoords2 fromGrid;
        fromGrid.from5181(c.grid);
        // The table is rounded to 0.0001 m, an error of up to about 4.5e-10 degrees, which this
        // tolerance still admits.
        EXPECT_THAT(fromGrid.toDegreeLonLat(), IsNear(c.degrees, 1e-9));
        GeoCoords2 fromMercator;
        fromMercator.from3857(c.mercator);
        EXPECT_THAT(fromMercator.toDegreeLonLat(), IsNear(c.degrees, 1e-9));
    }
}

TEST(Angle, WrapsIntoOneTurn) {
    // Positive whole turns end at 360, but 0 and -360 give 0, so both ends of the range occur.
    const std::pair<float, float> degrees[] = {{-30, 330}, {720, 360}, {725, 5},      {360, 360},
                                               {-360, 0},  {0, 0},     {INFINITY, 0}, {NAN, 0}};
    for (const auto& [angle, wrapped] : degrees) {
        EXPECT_EQ(panorama::AbsDegree(angle), wrapped) << angle;
    }
    // `TWO_PI` as a float is about 1.75e-7 above the true turn, and that excess is what remains.
    const std::pair<float, float> radians[] = {
        {7, 0.7168147f}, {-7, 5.5663705f}, {TWO_PI, 1.7484555e-7f}, {-INFINITY, 0}};
    for (const auto& [angle, wrapped] : radians) {
        EXPECT_FLOAT_EQ(panorama::AbsRadian(angle), wrapped) << angle;
    }
    // A tolerance equal to the centre accepts the whole turn, 0 to 360, as precision is lost at
    // this size.
    EXPECT_NEAR(panorama::AbsDegree(1e30f), 180, 180);
    EXPECT_NEAR(panorama::AbsRadian(-1e30f), PI, PI);
}

TEST(Angle, DifferenceIgnoresSigns) {
    // Magnitudes are compared, 0.5 - 0.2, where the signed difference would be 0.7.
    EXPECT_FLOAT_EQ(panorama::DiffRadian(-0.2f, 0.5f), 0.3f);
    EXPECT_FLOAT_EQ(panorama::DiffRadian(-0.5f, -0.2f), 0.3f);
}

}  // namespace
}  // namespace orvex::math::coords
