/*
 * Checks ear clipping on polygons with known answers, on seeded random shapes and on shapes made
 * to use up the step allowance. Generators build the rings, Polygon flattens them into one point
 * list with ring sizes, outer ring first, and the resulting indices are judged by area, count or
 * digest. A ClippingAllowance handed to the clipper adds up the steps of the polygons that share
 * it. Polygons cut short are held in a process-wide store, so a test that reads its counters
 * compares them with values read earlier in the same test.
 */
#include "geometry/builder/Triangulator.h"

#include <gmock/gmock.h>

#include <limits>
#include <random>
#include <stdexcept>

#include "base/command/Command.h"
#include "geometry/builder/CutShortPolygons.h"

namespace orvex::geometry::polygon::processing {
namespace {

using math::Vector2f;
using Ring = std::vector<Vector2f>;
using Indices = std::vector<std::uint16_t>;
using testing::ElementsAre;
using testing::IsEmpty;

// Counter-clockwise with y pointing up, so areaOf gives +100.
const Ring Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

struct Polygon {
    Polygon(const std::vector<Ring>& rings) {
        for (const Ring& ring : rings) {
            // Rings lie end to end, so an index counts across the whole polygon: behind a square
            // of 4 points, a hole's first point has index 4. Sizes are held in 16 bits, which
            // limits a ring to 65535 points.
            points.insert(points.end(), ring.begin(), ring.end());
            ringSizes.push_back(ring.size());
        }
    }

    Indices triangulate() const {
        // Filled beforehand, so a test that expects no triangles fails if old indices are left in
        // place.
        Indices indices = {9, 9, 9};
        TriangulatorT<float>::ClipEars(&indices, points, ringSizes);
        return indices;
    }

    Ring points;
    Indices ringSizes;
};

// Sums the cross products of neighbouring points, halved. The result is signed: positive for a
// counter-clockwise ring, negative for a clockwise one, and 0 for an empty ring, where the loop
// and its modulo are not reached.
double areaOf(const Ring& ring) {
    double area = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        area += ToVector2(ring[i]).cross(ToVector2(ring[(i + 1) % ring.size()])) / 2;
    }
    return area;
}

/// Also checks that each triangle is counter-clockwise.
double coveredArea(const Polygon& polygon, const Indices& indices) {
    double total = 0;
    // Triangles that overlap are counted twice, so a sum equal to the polygon's area speaks
    // against both gaps and overlaps. An index past the points makes `at` throw.
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        const Ring& p = polygon.points;
        const double area = areaOf({p.at(indices[i]), p.at(indices[i + 1]), p.at(indices[i + 2])});
        EXPECT_GT(area, 0);
        total += area;
    }
    return total;
}

/// A jagged ring of whole coordinates, with every corner between the two radii.
Ring star(std::mt19937& random, Vector2f center, int inner, int outer, int corners) {
    Ring ring;
    for (int i = 0; i < corners; ++i) {
        // With radii 600 and 1000 this draws from 600 to 1000 inclusive. Equal radii give a fixed
        // length but still consume a draw, so later shapes from the same generator depend on this
        // call.
        const Vector2f spoke(inner + random() % (outer - inner + 1), 0);
        const Vector2f corner = center + spoke.rotate(math::TWO_PI * i / corners);
        // Whole coordinates keep the cross products exact in double, which is what lets tests
        // compare areas with equality instead of a tolerance.
        ring.emplace_back(std::round(corner.x), std::round(corner.y));
    }
    // An odd draw flips the ring, so both windings turn up for outer rings and holes alike.
    if (random() % 2) {
        std::ranges::reverse(ring);
    }
    return ring;
}

/// A band that winds outwards in square turns. Only its two ends ever have ears.
Ring spiral(int corners) {
    const Vector2f diagonals[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    Ring ring(2 * corners);
    for (int i = 0; i < corners; ++i) {
        // The outer edge fills the ring from the front and the inner edge from the back, which
        // joins them into one loop. Corner 0 spans 10 to 12 on the diagonal and corner 4, one turn
        // later, 14 to 16, so the band is 2 wide with a gap of 2 between turns.
        ring[i] = diagonals[i % 4] * (i + 12.0f);
        ring[ring.size() - 1 - i] = diagonals[i % 4] * (i + 10.0f);
    }
    return ring;
}

TEST(Triangulator, CutsFromTheLastPointOn) {
    // The last point, 3, is cut first as the ear between 2 and 0, which leaves 0, 1, 2. This pins
    // the order of the output as well as its content.
    EXPECT_THAT(Polygon({Square}).triangulate(), ElementsAre(2, 3, 0, 0, 1, 2));
}

TEST(Triangulator, CoversThePolygonExactly) {
    // The expected areas follow from the rings: the concave one is 100 less a notch of base 10 and
    // height 8, so 60; the hole takes 6 by 6 from 100, so 64; the hole in the corner has area 16,
    // which leaves 84. A hole outside the ring changes nothing, while a hole of one point adds
    // triangles but no area.
    const struct {
        const char* name;
        std::vector<Ring> rings;
        std::size_t triangles;
        double area;
    } cases[] = {
        {"clockwise", {{{0, 10}, {10, 10}, {10, 0}, {0, 0}}}, 2, 100},
        {"closed by its first point", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}, 2, 100},
        {"concave", {{{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}}}, 3, 60},
        {"hole", {Square, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}}, 8, 64},
        {"hole of one point", {Square, {{4, 3}}}, 4, 100},
        {"hole of no points", {Square, {}}, 2, 100},
        {"hole outside", {Square, {{-9, 2}, {-5, 2}, {-5, 8}}}, 2, 100},
        {"hole in a corner", {Square, {{0, 0}, {6, 2}, {2, 6}}}, 5, 84},
        {"collinear", {{{0, 0}, {1, 1}, {2, 2}}}, 0, 0},
        {"one point", {{{1, 1}}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Polygon polygon(c.rings);
        const Indices indices = polygon.triangulate();
        EXPECT_EQ(indices.size(), 3 * c.triangles);
        EXPECT_EQ(coveredArea(polygon, indices), c.area);
    }
}

TEST(Triangulator, ConvexRingsAreCutFullyOnBothSidesOfTheHashingLimit) {
    std::mt19937 random;
    for (const int corners : {80, 81, 3000}) {
        // The large radius keeps rounded corners convex. With 3000 corners each stands about 8.8
        // off the line between its neighbours, while rounding moves a coordinate by at most 0.5. A
        // convex ring of n corners gives n - 2 triangles, so 80 corners give 234 indices.
        const Polygon polygon({star(random, {}, 4000000, 4000000, corners)});
        EXPECT_EQ(polygon.triangulate().size(), 3u * (corners - 2));
    }
}

TEST(Triangulator, RandomPolygonsWithHolesKeepTheirArea) {
    std::mt19937 random(1);
    for (int run = 0; run < 500; ++run) {
        std::vector<Ring> rings = {star(random, {}, 600, 1000, 12 + random() % 120)};
        double area = std::abs(areaOf(rings[0]));
        // Hole centres are 250 apart and holes reach at most about 120, so holes cannot overlap.
        // The farthest hole ends about 474 from the middle, inside the outer ring, whose edges
        // stay more than 570 away. Subtracting each hole's area is therefore exact.
        for (const float x : {-250, 0, 250}) {
            for (const float y : {-250, 0, 250}) {
                if (random() % 2) {
                    rings.push_back(star(random, {x, y}, 30, 120, 3 + random() % 10));
                    area -= std::abs(areaOf(rings.back()));
                }
            }
        }
        const Polygon polygon(rings);
        ASSERT_EQ(coveredArea(polygon, polygon.triangulate()), area) << "run " << run;
    }
}

/// FNV-1a of the indices, 64 bits.
std::uint64_t digestOf(const Indices& indices, std::uint64_t digest) {
    for (const std::uint16_t index : indices) {
        // Takes the low byte first whatever the byte order of the machine: index 258 goes in as 2,
        // then 1. The caller passes the running digest back in, so one value covers many polygons
        // in order.
        for (const int shift : {0, 8}) {
            digest = (digest ^ ((index >> shift) & 0xFF)) * 0x100000001B3u;
        }
    }
    return digest;
}

/// The digest is of the triangles that these polygons had before any polygon's work was bounded.
TEST(Triangulator, LakesWithIslandsAndCoastsWithSlipsKeepTheTrianglesThatTheyAlwaysHad) {
    std::uint64_t digest = 0xCBF29CE484222325u;
    // The digest depends on each draw from this generator. Changing the seed, the run count, the
    // order of the draws or how star uses them changes the result even if the triangulation stays
    // the same.
    std::mt19937 random(1);
    for (int run = 0; run < 500; ++run) {
        std::vector<Ring> rings = {star(random, {}, 600, 1000, 12 + random() % 120)};
        for (const float x : {-250, 0, 250}) {
            for (const float y : {-250, 0, 250}) {
                if (random() % 2) {
                    rings.push_back(star(random, {x, y}, 30, 120, 3 + random() % 10));
                }
            }
        }
        digest = digestOf(Polygon(rings).triangulate(), digest);
    }
    // A coastline of 4,000 corners with slips in it.
    Ring coast = star(random, {}, 3990, 4000, 4000);
    for (std::size_t i = 0; i < coast.size(); i += 400) {
        // Swapping corners three apart makes the coast cross itself near ten places, one in every
        // 400 corners.
        std::swap(coast[i], coast[i + 3]);
    }
    digest = digestOf(Polygon({coast}).triangulate(), digest);
    EXPECT_EQ(digest, 10199172636097382627u);
}

TEST(Triangulator, RefusesWhatItCannotIndex) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), INFINITY}) {
        EXPECT_THAT(Polygon({Square, {{2, 2}, {bad, 2}, {8, 8}}}).triangulate(), IsEmpty());
    }
    // 65535 still fits a ring size, but together with the square there are 65539 points, more than
    // 16-bit indices can number.
    EXPECT_THAT(Polygon({Square, Ring(65535, {5, 5})}).triangulate(), IsEmpty());
    // An empty outer ring yields nothing, even though a sound ring follows it.
    EXPECT_THAT(Polygon({Ring(), Square}).triangulate(), IsEmpty());

    Polygon polygon({Square});
    polygon.ringSizes = {};
    EXPECT_THAT(polygon.triangulate(), IsEmpty());
    // The sizes now claim 7 points where only 4 exist, which is reported by an exception and not
    // by an empty result.
    polygon.ringSizes = {4, 3};
    EXPECT_THROW(polygon.triangulate(), std::out_of_range);
}

TEST(Triangulator, TangledRingsEndWithValidIndices) {
    std::mt19937 random(2);
    for (int run = 0; run < 3000; ++run) {
        // A coarse grid makes points coincide; the extreme scales overflow and underflow areas.
        const float scale = std::array{1.0f, 1.0f, 7e37f, 1e-42f}[run % 4];
        // The cast comes before the subtraction because the draw is unsigned, and 0 - 4 would
        // wrap. Values run from -4 to 4 times the scale; at 7e37 the largest is 2.8e38, still a
        // finite float, so these points are not refused for being infinite.
        const auto coordinate = [&] { return (static_cast<int>(random() % 9) - 4) * scale; };
        std::vector<Ring> rings(1 + random() % 6);
        for (Ring& ring : rings) {
            ring.resize(random() % 36);
            std::ranges::generate(ring, [&] { return Vector2f{coordinate(), coordinate()}; });
        }
        const Polygon polygon(rings);
        const Indices indices = polygon.triangulate();
        ASSERT_EQ(indices.size() % 3, 0u);
        // Tangled rings have no dependable area to compare, so only the form of the output is
        // checked: whole triangles, a bounded number of them, and indices within the points. Empty
        // rings occur here too.
        ASSERT_LE(indices.size(), 3 * (polygon.points.size() + 2 * rings.size()));
        ASSERT_THAT(indices, testing::Each(testing::Lt(polygon.points.size())));
    }
}

/// `count` diamonds in a row, each touching the next at a corner: one ring that meets itself at
/// `count` - 1 points and never crosses itself.
Ring touchingDiamonds(int count) {
    // Goes along the lower corners to the right and back along the upper ones, visiting each
    // touching point once each way. Two diamonds give 8 points with (4, 0) among them twice; in
    // general there are 4 * `count` points.
    Ring ring{{-4, 0}};
    for (int i = 0; i < count; ++i) {
        ring.emplace_back(8 * i, -4);
        ring.emplace_back(8 * i + 4, 0);
    }
    for (int i = count - 1; i >= 0; --i) {
        ring.emplace_back(8 * i, 4);
        ring.emplace_back(8 * i - 4, 0);
    }
    // The way back ends on (-4, 0), the point the ring began with, so the repeat is dropped.
    ring.pop_back();
    return ring;
}

TEST(Triangulator, ACostlyPolygonKeepsWhatItFoundWithinItsAllowanceWhateverItsShape) {
    // Both triangles lie far left of the spiral, whose coordinates stay within 1511. The point
    // (-8500, 1) is inside `sound` and the other two of `crossing` are below it, so their edges
    // cross.
    const Ring sound = {{-9000, 0}, {-8000, 0}, {-8000, 9}};
    const Ring crossing = {{-8500, 1}, {-8400, -9}, {-8600, -9}};
    std::vector<Ring> holes = {{{0, 0}, {20000, 0}, {20000, 20000}, {0, 20000}}};
    // A grid of 60 columns and 50 rows with a pitch of 300 and holes 100 wide, so the holes
    // neither touch each other nor leave the outer square.
    for (int i = 0; i < 3000; ++i) {
        const Vector2f corner(100 + 300 * (i % 60), 100 + 300 * (i / 60));
        holes.push_back({corner, corner + Vector2f(0, 100), corner + Vector2f(100, 100)});
    }
    const struct {
        const char* name;
        std::vector<Ring> rings;
        bool findsTriangles;
    } cases[] = {
        {"a band that winds", {spiral(1500)}, true},
        {"diamonds that touch", {touchingDiamonds(4000)}, true},
        {"edges that cross", {spiral(1500), sound, crossing}, true},
        {"many holes, each bridged across the whole ring", holes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Polygon polygon(c.rings);
        ClippingAllowance payload;
        Indices indices;
        TriangulatorT<float>::ClipEars(&indices, polygon.points, polygon.ringSizes, &payload);
        EXPECT_EQ(payload.polygonsCutShort(), 1u);
        // The smaller limit applies: one grows with the polygon's points, the other is fixed for
        // the payload.
        const std::uint64_t allowance =
            std::min(ClippingAllowance::kStepsPerPoint * polygon.points.size(),
                     ClippingAllowance::kStepsPerPayload);
        EXPECT_GT(payload.spent(), allowance);
        // Sorting along the curve is spent in one go.
        EXPECT_LT(payload.spent(), allowance + 16 * polygon.points.size());
        // A polygon cut short may keep the triangles it found, but they must cover less than the
        // whole outer ring.
        EXPECT_EQ(coveredArea(polygon, indices) > 0, c.findsTriangles);
        EXPECT_LT(coveredArea(polygon, indices), std::abs(areaOf(c.rings[0])));
    }
}

TEST(Triangulator, ThePolygonsOfAPayloadShareItsAllowance) {
    const Polygon diamonds({touchingDiamonds(1000)});
    const Polygon house({Square, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}});
    ClippingAllowance payload;
    Indices indices;
    // The same vector is reused, so it is empty afterwards only if the last call, left without
    // allowance, cleared it.
    for (int i = 0; i < 3; ++i) {
        TriangulatorT<float>::ClipEars(&indices, diamonds.points, diamonds.ringSizes, &payload);
    }
    EXPECT_THAT(indices, IsEmpty());
    TriangulatorT<float>::ClipEars(&indices, house.points, house.ringSizes, &payload);
    EXPECT_THAT(indices, IsEmpty());
    EXPECT_EQ(payload.polygonsCutShort(), 4u);
    EXPECT_LT(payload.spent(),
              ClippingAllowance::kStepsPerPayload + 2 * 16 * diamonds.points.size());

    // Without the payload, the steps already spent do not count, and the same house gets all its 8
    // triangles.
    TriangulatorT<float>::ClipEars(&indices, house.points, house.ringSizes);
    EXPECT_EQ(indices.size(), 3u * 8);
}

TEST(Triangulator, APolygonCutShortIsClippedOnceAndFoundAgainWhenItComesWithTheSameAllowance) {
    CutShortPolygons& kept = CutShortPolygons::process();
    const Polygon diamonds({touchingDiamonds(3333)});  // Of a size that no other test clips.
    const auto clip = [&](ClippingAllowance& payload) {
        Indices indices;
        TriangulatorT<float>::ClipEars(&indices, diamonds.points, diamonds.ringSizes, &payload);
        return indices;
    };
    ClippingAllowance first;
    const Indices found = clip(first);
    ASSERT_EQ(first.polygonsCutShort(), 1u);
    ASSERT_FALSE(found.empty());

    // The same polygon with the same allowance, in another payload: the same triangles, and the
    // same steps counted against its payload, without being clipped again.
    const std::uint64_t reused = kept.reused();
    ClippingAllowance again;
    EXPECT_EQ(clip(again), found);
    EXPECT_EQ(again.spent(), first.spent());
    EXPECT_EQ(again.polygonsCutShort(), 1u);
    EXPECT_EQ(kept.reused(), reused + 1);

    // With another allowance it is clipped anew, and so when its request is cancelled.
    ClippingAllowance smaller(nullptr, ClippingAllowance::kStepsPerPayload / 2);
    EXPECT_LT(clip(smaller).size(), found.size());
    const auto request = std::make_shared<base::command::Command>();
    request->cancel();
    ClippingAllowance cancelled(request);
    EXPECT_THAT(clip(cancelled), IsEmpty());
    EXPECT_EQ(kept.reused(), reused + 1);

    // A polygon within its allowance is not kept.
    const std::size_t size = kept.size();
    const Polygon house({Square, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}});
    ClippingAllowance honest;
    Indices indices;
    TriangulatorT<float>::ClipEars(&indices, house.points, house.ringSizes, &honest);
    EXPECT_EQ(indices.size(), 3u * 8);
    EXPECT_EQ(kept.size(), size);
}

TEST(CutShortPolygonsKept, TakeTheirBoundAtMostAndTheOneUsedLongestAgoGoesFirst) {
    const Ring a(100, Vector2f(1, 0)), b(100, Vector2f(2, 0)), c(100, Vector2f(3, 0));
    const Indices sizes = {100};
    const Indices triangles = {0, 1, 2};
    // Room for two polygons of 100 points, each about 900 bytes kept with its triangles, not for
    // three.
    CutShortPolygons kept(2000);
    // Succeeds only if the entry is found and brings back the stored triangles and step count.
    // Looking an entry up also counts as using it, so the order of these checks decides which
    // entry goes next.
    const auto has = [&](const Ring& ring, std::uint64_t allowed) {
        Indices indices;
        std::uint64_t steps = 0;
        return kept.find(ring, sizes, allowed, indices, steps) && indices == triangles &&
               steps == 7;
    };
    kept.keep(a, sizes, 5, triangles, 7);
    kept.keep(b, sizes, 5, triangles, 7);
    // This use makes `b` the oldest, so keeping `c` pushes out `b` although `a` was stored first.
    EXPECT_TRUE(has(a, 5));
    EXPECT_FALSE(has(a, 6)) << "another allowance";
    kept.keep(c, sizes, 5, triangles, 7);
    EXPECT_TRUE(has(a, 5));
    EXPECT_FALSE(has(b, 5)) << "used longest ago";
    EXPECT_TRUE(has(c, 5));

    const Ring large(100000, Vector2f(4, 0));
    kept.keep(large, sizes, 5, triangles, 7);
    EXPECT_TRUE(has(a, 5)) << "one larger than the bound is not kept, and takes nothing";
    EXPECT_TRUE(has(c, 5));
}

TEST(Triangulator, StopsOnceItsRequestIsCancelled) {
    const Polygon diamonds({touchingDiamonds(4000)});
    const auto request = std::make_shared<base::command::Command>();
    ClippingAllowance payload(request);
    Indices indices;
    TriangulatorT<float>::ClipEars(&indices, diamonds.points, diamonds.ringSizes, &payload);
    // Holds whether the polygon is clipped here or found in the store, since a reused result
    // charges the same steps.
    const std::uint64_t whole = payload.spent();

    ClippingAllowance cancelled(request);
    // Cancelled after the allowance was made, so the allowance has to consult the request while
    // work goes on.
    request->cancel();
    TriangulatorT<float>::ClipEars(&indices, diamonds.points, diamonds.ringSizes, &cancelled);
    EXPECT_LT(cancelled.spent(), whole / 8);
    EXPECT_EQ(cancelled.polygonsCutShort(), 0u) << "a cancelled payload is not drawn at all";
    EXPECT_TRUE(cancelled.isCancelled());
}

TEST(Triangulator, AFewSlipsInALargeRingCostLittleOfIt) {
    std::mt19937 random(3);
    Ring ring = star(random, {}, 3990, 4000, 4000);
    for (std::size_t i = 0; i < ring.size(); i += 400) {
        std::swap(ring[i], ring[i + 3]);
    }
    // An intact ring of 4000 corners gives 3998 triangles, so the ten slips together may cost at
    // most 97 of them.
    EXPECT_GT(Polygon({ring}).triangulate().size(), 3u * 3900);
}

}  // namespace
}  // namespace orvex::geometry::polygon::processing
