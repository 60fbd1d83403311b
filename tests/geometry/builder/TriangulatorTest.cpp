#include "geometry/builder/Triangulator.h"

#include <gmock/gmock.h>

#include <limits>
#include <random>
#include <stdexcept>

namespace orvex::geometry::polygon::processing {
namespace {

using math::Vector2f;
using Ring = std::vector<Vector2f>;
using Indices = std::vector<std::uint16_t>;
using testing::ElementsAre;
using testing::IsEmpty;

const Ring Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

struct Polygon {
    Polygon(const std::vector<Ring>& rings) {
        for (const Ring& ring : rings) {
            points.insert(points.end(), ring.begin(), ring.end());
            ringSizes.push_back(ring.size());
        }
    }

    Indices triangulate() const {
        Indices indices = {9, 9, 9};
        TriangulatorT<float>::ClipEars(&indices, points, ringSizes);
        return indices;
    }

    Ring points;
    Indices ringSizes;
};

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
        const Vector2f spoke(inner + random() % (outer - inner + 1), 0);
        const Vector2f corner = center + spoke.rotate(math::TWO_PI * i / corners);
        ring.emplace_back(std::round(corner.x), std::round(corner.y));
    }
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
        ring[i] = diagonals[i % 4] * (i + 12.0f);
        ring[ring.size() - 1 - i] = diagonals[i % 4] * (i + 10.0f);
    }
    return ring;
}

TEST(Triangulator, CutsFromTheLastPointOn) {
    EXPECT_THAT(Polygon({Square}).triangulate(), ElementsAre(2, 3, 0, 0, 1, 2));
}

TEST(Triangulator, CoversThePolygonExactly) {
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
        const Polygon polygon({star(random, {}, 4000000, 4000000, corners)});
        EXPECT_EQ(polygon.triangulate().size(), 3u * (corners - 2));
    }
}

TEST(Triangulator, RandomPolygonsWithHolesKeepTheirArea) {
    std::mt19937 random(1);
    for (int run = 0; run < 500; ++run) {
        std::vector<Ring> rings = {star(random, {}, 600, 1000, 12 + random() % 120)};
        double area = std::abs(areaOf(rings[0]));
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

TEST(Triangulator, RefusesWhatItCannotIndex) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), INFINITY}) {
        EXPECT_THAT(Polygon({Square, {{2, 2}, {bad, 2}, {8, 8}}}).triangulate(), IsEmpty());
    }
    EXPECT_THAT(Polygon({Square, Ring(65535, {5, 5})}).triangulate(), IsEmpty());
    EXPECT_THAT(Polygon({Ring(), Square}).triangulate(), IsEmpty());

    Polygon polygon({Square});
    polygon.ringSizes = {};
    EXPECT_THAT(polygon.triangulate(), IsEmpty());
    polygon.ringSizes = {4, 3};
    EXPECT_THROW(polygon.triangulate(), std::out_of_range);
}

TEST(Triangulator, TangledRingsEndWithValidIndices) {
    std::mt19937 random(2);
    for (int run = 0; run < 3000; ++run) {
        // A coarse grid makes points coincide; the extreme scales overflow and underflow areas.
        const float scale = std::array{1.0f, 1.0f, 7e37f, 1e-42f}[run % 4];
        const auto coordinate = [&] { return (static_cast<int>(random() % 9) - 4) * scale; };
        std::vector<Ring> rings(1 + random() % 6);
        for (Ring& ring : rings) {
            ring.resize(random() % 36);
            std::ranges::generate(ring, [&] { return Vector2f{coordinate(), coordinate()}; });
        }
        const Polygon polygon(rings);
        const Indices indices = polygon.triangulate();
        ASSERT_EQ(indices.size() % 3, 0u);
        ASSERT_LE(indices.size(), 3 * (polygon.points.size() + 2 * rings.size()));
        ASSERT_THAT(indices, testing::Each(testing::Lt(polygon.points.size())));
    }
}

TEST(Triangulator, GivesUpOnACostlyPolygonOnlyIfItsEdgesCrossOrOverlap) {
    const Ring band = spiral(1500);
    const double area = areaOf(band);
    // These holes lie beside the band, and so change nothing but the verdict.
    const Ring sound = {{-9000, 0}, {-8000, 0}, {-8000, 9}};
    const Ring touching = {{-8500, 0}, {-8400, -9}, {-8600, -9}};
    const Ring crossing = {{-8500, 1}, {-8400, -9}, {-8600, -9}};
    const Ring overlapping = {{-8500, 0}, {-8400, 0}, {-8600, -9}};
    const auto coveredWith = [&](const Ring& hole) {
        const Polygon polygon({band, sound, hole});
        return coveredArea(polygon, polygon.triangulate());
    };
    EXPECT_EQ(coveredWith(touching), area);
    EXPECT_LT(coveredWith(crossing), area);
    EXPECT_LT(coveredWith(overlapping), area);
}

TEST(Triangulator, AFewSlipsInALargeRingCostLittleOfIt) {
    std::mt19937 random(3);
    Ring ring = star(random, {}, 3990, 4000, 4000);
    for (std::size_t i = 0; i < ring.size(); i += 400) {
        std::swap(ring[i], ring[i + 3]);
    }
    EXPECT_GT(Polygon({ring}).triangulate().size(), 3u * 3900);
}

}  // namespace
}  // namespace orvex::geometry::polygon::processing
