#include "service/tiles/Tile.h"

#include <gmock/gmock.h>

#include "service/data/Atlas.h"
#include "service/data/SampleTown.h"

namespace orvex::service {
namespace {

using payload::Polygon;
using payload::Polyline;
using testing::ElementsAre;

const Tile kTile(16, 25378, 55883);

/// From the units of `kTile` to the world's.
Path inWorld(Path path) {
    const Point centre = kTile.bounds().centre();
    for (Point& p : path) {
        p = {centre.x + p.x * kTile.unit(), centre.y + p.y * kTile.unit()};
    }
    return path;
}

TEST(Tile, CoversItsUsualSquareOfTheWorld) {
    // echo 126.9783 37.5667 | cs2cs +proj=longlat +to EPSG:3857
    const Point centre = toWorld(kTownCentre);
    EXPECT_NEAR(centre.x, 14135159.70, 0.01);
    EXPECT_NEAR(centre.y, 4518394.60, 0.01);
    EXPECT_TRUE(kTile.bounds().contains(centre));
    EXPECT_NEAR(toLonLat(centre).latitude, kTownCentre.latitude, 1e-9);
}

TEST(Tile, ALineThatLeavesAndReturnsKeepsItsDistanceAndOnlyItsTrueCaps) {
    std::vector<Polyline> lines;
    kTile.cutLine({Kind::Street, {inWorld({{0, 0}, {5096, 0}, {5096, 1000}, {96, 1000}})}}, lines);

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0].points, ElementsAre(Point{0, 0}, Point{4096, 0}));
    EXPECT_THAT(lines[1].points, ElementsAre(Point{4096, 1000}, Point{96, 1000}));
    EXPECT_TRUE(lines[0].startCap && !lines[0].endCap);
    EXPECT_TRUE(!lines[1].startCap && lines[1].endCap);
    EXPECT_NEAR(lines[1].startDistance / kTile.unit(), 5096 + 1000 + 1000, 0.01);
}

TEST(Tile, ACutAreaHasNoOutlineAlongTheCut) {
    const Path ring = inWorld({{3096, 0}, {9000, 0}, {9000, 500}, {3096, 500}, {3096, 0}});
    std::vector<Polygon> polygons;
    kTile.cutArea({Kind::Park, {ring}}, 0, polygons);

    ASSERT_EQ(polygons.size(), 1u);
    const Path& cut = polygons[0].rings.at(0);
    EXPECT_EQ(signedArea(cut), 1000 * 500);
    double outlined = 0;
    for (const payload::Run run : polygons[0].outlines) {
        outlined += length({cut.begin() + run.first, cut.begin() + run.first + run.count});
    }
    EXPECT_EQ(outlined, 1000 + 500 + 1000);
}

TEST(Tile, AnAreaWithTooManyHolesForOneRecordComesInPiecesOfTheSameArea) {
    Feature lake{
        Kind::Water,
        {inWorld({{-4000, -4000}, {4000, -4000}, {4000, 4000}, {-4000, 4000}, {-4000, -4000}})}};
    for (double x = -3000; x < 3000; x += 200) {
        for (double y = -3000; y < 3000; y += 200) {
            lake.paths.push_back(
                inWorld({{x, y}, {x, y + 50}, {x + 50, y + 50}, {x + 50, y}, {x, y}}));
        }
    }
    std::vector<Polygon> pieces;
    kTile.cutArea(lake, 0, pieces);

    double area = 0;
    for (const Polygon& piece : pieces) {
        EXPECT_LE(piece.rings.size(), 255u);
        for (const Path& ring : piece.rings) {
            area += signedArea(ring);
        }
    }
    EXPECT_EQ(area, 8000 * 8000 - 900 * 50 * 50);
}

TEST(Atlas, FindsWhatASearchOfEveryFeatureFinds) {
    const Atlas atlas(makeSampleTown());
    const Box world = Tile(0, 0, 0).bounds();
    for (int level : {10, 13, 16}) {
        std::vector<const Feature*> expected = atlas.find(world, 20);
        std::erase_if(expected, [&](const Feature* feature) {
            Box bounds;
            std::ranges::for_each(feature->paths[0], [&](Point p) { bounds.add(p); });
            return firstLevel(feature->kind) > level || !bounds.overlaps(kTile.bounds());
        });
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(atlas.find(kTile.bounds(), level), expected) << level;
    }
}

TEST(Atlas, JoinsThePiecesOfOneRoadAndWindsRingsTheRightWay) {
    const Atlas atlas({{Kind::Street, {{{1, 0}, {2, 0}}}, "A"},
                       {Kind::Street, {{{0, 0}, {1, 0}}}, "A"},
                       {Kind::Street, {{{2, 0}, {0, 0}}}, "B"},
                       {Kind::Park, {{{0, 0}, {0, 1}, {1, 0}, {0, 0}}}}});
    const auto found = atlas.find(Tile(0, 0, 0).bounds(), 20);

    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(signedArea(found[0]->paths[0]), 0.5);
    EXPECT_THAT(found[1]->paths[0], ElementsAre(Point{0, 0}, Point{1, 0}, Point{2, 0}));
}

TEST(Atlas, OnlyTheSameDataHasTheSameFingerprint) {
    std::vector<Feature> town = makeSampleTown();
    const std::uint64_t original = Atlas(town).fingerprint();
    EXPECT_EQ(Atlas(makeSampleTown()).fingerprint(), original);
    town.back().name += "!";
    EXPECT_NE(Atlas(town).fingerprint(), original);
}

}  // namespace
}  // namespace orvex::service
