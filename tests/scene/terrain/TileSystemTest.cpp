/*
 * Drives a whole map through MapView and checks the tile system beneath it: how points become tile
 * keys, how keys become bounds and addresses, and how the quadtree splits, merges and lets nodes
 * go. A test places the camera, runs frame(), then reads the tree, the traverser's lists or the
 * events that were sent. Listeners copy keys or weak pointers out of the created and removed
 * lists, so that watching a node does not keep it alive. The fixture near the end repeats the key
 * arithmetic on a local grid, where rows grow north and may be negative.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "math/primitive/AxisAlignedBox.h"
#include "physics/bound/IBoundingVolume.h"
#include "scene/factory/MapTerrainFactory.h"
#include "scene/terrain/ITileNode.h"
#include "scene/traverser/ITileTraverser.h"
#include "support/map/MapView.h"
#include "support/math/Matchers.h"

namespace orvex::scene::terrain {

namespace {

using test::IsNear;
using test::kHalfWorld;
using test::MapView;
using testing::ElementsAre;

constexpr math::Vector2d kSeoul(14135126.0, 4518366.0);

// Keeps the order and any duplicates of the list, which the tests rely on when they compare whole
// sequences of keys.
std::vector<TileKey> keysOf(const ITileSystem::Nodes& nodes) {
    std::vector<TileKey> keys;
    for (const auto& node : nodes) {
        keys.push_back(node->getKey());
    }
    return keys;
}

/// Writes down the type of every event of a tile system.
struct EventLog {
    // Each listener captures this, so the log must stay at the address where it was built for as
    // long as it listens.
    explicit EventLog(ITileSystem& system) {
        for (std::uint32_t type = 0; type <= 5; ++type) {
            listeners.push_back(system.subscribe(type, [this, type] { types.push_back(type); }));
        }
    }

    std::vector<std::uint32_t> types;
    std::vector<base::event::Subscription> listeners;
};

// A key is level, row, column, with rows counted from the north edge here. Seoul at level 12:
// (126.978 + 180) / 360 * 4096 = 3492.7, hence column 3492.
TEST(OrvexTileSystem, KeysAreThoseOfTheUsualWebMapTiles) {
    const struct {
        double longitude, latitude;
        TileKey key;
    } cases[] = {
        {126.9780, 37.5665, {12, 1586, 3492}},  // Seoul
        {-74.0060, 40.7128, {12, 1540, 1205}},  // New York
        {151.2093, -33.8688, {10, 614, 942}},   // Sydney
        {-58.3816, -34.6037, {10, 617, 345}},   // Buenos Aires
    };
    MapView map;
    const ITileSystem& system = map.tileSystem();
    for (const auto& c : cases) {
        SCOPED_TRACE(system.toString(c.key));
        const double x = kHalfWorld * c.longitude / 180;
        // Mercator: asinh(tan(latitude)) runs from -pi to pi over the square world, so dividing by
        // pi scales it just as longitude / 180 does.
        const double y = kHalfWorld * std::asinh(std::tan(c.latitude * math::DegToRad)) / math::PI;
        EXPECT_EQ(system.getRow(c.key.level, y), c.key.row);
        EXPECT_EQ(system.getColumn(c.key.level, x), c.key.column);

        // Taken before the camera goes there; it must agree with the bound given once the node
        // exists. Only x and y are compared, since content can change the height.
        const math::Box3d computed = system.getNodeBound(c.key);
        map.lookAtLevel({x, y}, c.key.level);
        map.frame();
        const auto& node = system.findNode(c.key);
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->isLeaf() && node->isInFrustum() && node->isInNode({x, y, 0}));
        EXPECT_THAT(node->getAbsolutePosition(), IsNear(system.getTileCenter(c.key)));
        EXPECT_THAT(system.getNodeBound(c.key).min.xy(), IsNear(computed.min.xy()));
        EXPECT_EQ(node->getParent()->findChild({x, y, 0}), node);
        // For Seoul this asks for row 6347 and column 13968 at level 14. The tree stops at level
        // 12, so the search climbs: 6347 / 4 = 1586 and 13968 / 4 = 3492.
        EXPECT_EQ(system.findNodeOrParent({c.key.level + 2, c.key.row * 4 + 3, c.key.column * 4}),
                  node);
    }
}

// The number in the data is where filling starts in the template. At 13, just past the first [x],
// that [x] stays as it is; -1 and 500 lie outside the template and leave it whole. Column -3 must
// still pick one of two addresses, though -3 % 2 is -1 in C++. With no address given, a fixed one
// comes back without the suffix.
TEST(OrvexTileSystem, FillsAddressTemplates) {
    const struct {
        TileUriFuncData data;
        TileKey key;
        const char* address;
    } cases[] = {
        {{{"https://t/[z]/[y]/[x].png"}, 0, ""},
         {12, 1503, 3491},
         "https://t/12/1503/3491.png_key"},
        {{{"https://t/[x]/[z]/[y]/[x]"}, 13, "?v=2"}, {1, 2, 3}, "https://t/[x]/1/2/3?v=2_key"},
        {{{"https://a/[x]", "https://b/[x]"}, 0, ""}, {1, 0, -3}, "https://b/-3_key"},
        {{{"https://a/[x]", "https://b/[x]"}, 0, ""}, {1, 0, 4}, "https://a/4_key"},
        {{{"https://t/[z]"}, -1, ""}, {1, 2, 3}, "https://t/[z]_key"},
        {{{"https://t/[z]"}, 500, ""}, {1, 2, 3}, "https://t/[z]_key"},
        {{}, {1, 2, 3}, "https://tiles.invalid/0/0/0.jpg"},
    };
    MapView map;
    for (const auto& c : cases) {
        const auto makeUri =
            map.tileSystem().getTileUriFunc(std::make_shared<TileUriFuncData>(c.data));
        EXPECT_EQ((*makeUri)(c.key, "_key").text, c.address);
    }
}

TEST(OrvexTileSystem, EachLevelOwnsABandOfCameraHeights) {
    MapView::Options options;
    options.terrain->min_level = 3;
    options.terrain->max_level = 10;
    MapView map(options);
    const ITileSystem& system = map.tileSystem();

    // From this height a level-5 tile spans 512 of 800 pixels, through a lens of 60 degrees.
    const double top = 2 * kHalfWorld / 32 * (800.0 / 512) / 2 * std::sqrt(3.0);
    // The factor sqrt(3) in top is 1 / tan(30 degrees), for half the lens. Each coarser level
    // doubles the height, so level 3, the minimum here, reaches 4 times as high as level 5.
    EXPECT_NEAR(system.getTileInfoPerLevel(5)->height, top, 1e-6);
    EXPECT_NEAR(map.terrain().getArea()->getMax().z, top * 4, 1e-6);

    // A level holds from its height down to half of it: 0.999 and 0.501 of top are both level 5.
    // Outside the allowed levels the answer is clamped, to 3 from far out and to 10 on the ground.
    const std::pair<double, int> cases[] = {
        {top * 1.001, 4}, {top * 0.999, 5}, {top * 0.501, 5}, {1e12, 3}, {0, 10}};
    for (const auto& [height, level] : cases) {
        EXPECT_EQ(system.getLevelAtHeight(height), level) << height;
    }
    EXPECT_EQ(system.getTileInfoPerLevel(99), system.getTileInfoPerLevel(12));
    EXPECT_EQ(system.getTileInfoPerLevel(-1), system.getTileInfoPerLevel(0));
}

TEST(OrvexTileSystem, ReportsSplitsAndMergesInOrder) {
    MapView map;
    ITileSystem& system = map.tileSystem();
    EventLog log(system);
    std::vector<TileKey> created, removed;
    const auto onCreated = system.subscribe(TileSystemEventType::Created,
                                            [&] { created = keysOf(system.getCreatedNode()); });
    // When this event is sent the merge is already done: the parent is a leaf again and the nodes
    // taken out no longer call themselves leaves, yet they can still be read from the list.
    const auto onRemoved = system.subscribe(TileSystemEventType::Removed, [&] {
        removed = keysOf(system.getRemovedNode());
        for (const auto& node : system.getRemovedNode()) {
            EXPECT_FALSE(node->isLeaf());
            EXPECT_TRUE(node->getParent()->isLeaf());
        }
    });
    // The log is cleared before the camera moves, so the result holds what this move and its one
    // frame sent.
    const auto step = [&](int level) {
        log.types.clear();
        map.lookAtLevel({}, level);
        map.frame();
        return log.types;
    };
    // Children are listed south row first and west before east; row 1 is the southern one on this
    // grid. Splits and merges must both keep this order.
    const std::vector<TileKey> children{{1, 1, 0}, {1, 1, 1}, {1, 0, 0}, {1, 0, 1}};

    EXPECT_THAT(step(0), ElementsAre(4, 0, 2, 5));
    EXPECT_THAT(created, ElementsAre(TileKey{}));
    // Setting the same view again sends only 5, whereas the frame at the end, with no camera call
    // before it, must send nothing.
    EXPECT_THAT(step(0), ElementsAre(5));
    EXPECT_THAT(step(1), ElementsAre(4, 0, 2, 5));
    EXPECT_EQ(created, children);
    EXPECT_THAT(step(0), ElementsAre(4, 1, 5));
    EXPECT_EQ(removed, children);

    log.types.clear();
    map.frame();
    EXPECT_THAT(log.types, testing::IsEmpty()) << "a still camera leaves the tree alone";
}

TEST(OrvexTileSystem, LeavesAlwaysCoverTheWorldOnceAndStopAtTheMaximumLevel) {
    MapView::Options options;
    options.terrain->max_level = 9;
    options.terrain->unvisible_tile_resolution = 128;  // Tiles out of view want to be finer still.
    MapView map(options);
    ITileSystem& system = map.tileSystem();

    std::set<TileKey> alive;
    // Created keys go in before removed ones come out, so a key that is in both lists of one
    // change still balances. A removed key must already be gone from the tree.
    const auto onChanged = system.subscribe(TileSystemEventType::Changed, [&] {
        for (const TileKey& key : keysOf(system.getCreatedNode())) {
            EXPECT_TRUE(alive.insert(key).second);
            EXPECT_LE(key.level, 9);
        }
        for (const TileKey& key : keysOf(system.getRemovedNode())) {
            EXPECT_EQ(alive.erase(key), 1u);
            EXPECT_FALSE(system.findNode(key));
        }
    });

    std::mt19937 random(7);
    const auto between = [&](double low, double high) {
        return std::uniform_real_distribution(low, high)(random);
    };
    for (int i = 0; i < 100; ++i) {
        // The height is a power of two with a random exponent, from 32 to about 67 million, so
        // that fine levels are visited as readily as coarse ones.
        map.lookAt({between(-1e7, 1e7), between(-1e7, 1e7)}, std::exp2(between(5, 26)),
                   between(0, 70), between(0, 360));
        map.frame();

        const auto& leaves = map.terrain().getTraverser()->getLeafNodes();
        // A leaf of level n covers 4^-n of the world. These are powers of two no smaller than
        // 2^-18, which a double adds without rounding, so the sum can be compared with exactly 1:
        // a gap falls short of it and an overlap exceeds it.
        double covered = 0;
        for (const auto& leaf : leaves) {
            covered += std::ldexp(1.0, -2 * leaf->getLevel());
        }
        ASSERT_EQ(covered, 1.0);
        // Each split turns one leaf into four, adding three leaves and one inner node. So 7 leaves
        // mean (7 - 1) / 3 = 2 inner nodes, 9 nodes in all.
        ASSERT_EQ(alive.size(), leaves.size() + (leaves.size() - 1) / 3);
    }
}

// Tiles that merely touch along an edge must not count as family, so among leaves a leaf matches
// only itself. With ancestors the relation must hold in both directions, up to the root, whose
// parent is null.
TEST(OrvexTileSystem, NeighboursAreNotFamilyButAncestorsAre) {
    MapView map;
    map.lookAtLevel(kSeoul, 19, 50, 30);
    map.frame();
    const auto& leaves = map.terrain().getTraverser()->getLeafNodes();
    for (const auto& leaf : leaves) {
        for (const auto& other : leaves) {
            ASSERT_EQ(leaf->isFamily(other->getTileBound()), leaf == other)
                << leaf->toString() << " " << other->toString();
        }
        for (auto ancestor = leaf->getParent(); ancestor; ancestor = ancestor->getParent()) {
            ASSERT_TRUE(ancestor->isFamily(leaf->getTileBound()) &&
                        leaf->isFamily(ancestor->getTileBound()));
        }
    }
}

TEST(OrvexTileSystem, TheHeightOfContentReachesUpToLevelEight) {
    MapView map;
    map.lookAtLevel(kSeoul, 12);
    map.frame();
    const auto leaf = map.tileSystem().findNode({12, 1586, 3492});
    // Raises the leaf and its ancestors as far as level 8: levels 12 to 8 reach 300, while 7 to 0
    // keep 0.5.
    leaf->updateHeight(300);
    for (auto node = leaf; node; node = node->getParent()) {
        EXPECT_EQ(node->getBound()->getMax().z, node->getLevel() >= 8 ? 300 : 0.5)
            << node->toString();
    }

    map.lookAtLevel(kSeoul, 13);
    map.frame();
    // A child made after the update starts from its parent's height, not from 0.5.
    EXPECT_EQ(leaf->getChildren(0)->getBound()->getMax().z, 300);
}

TEST(OrvexTileSystem, MergedAndReleasedNodesAreFreed) {
    MapView map;
    std::vector<std::weak_ptr<ITileNode>> nodes;
    const auto onCreated = map.tileSystem().subscribe(TileSystemEventType::Created, [&] {
        const auto& created = map.tileSystem().getCreatedNode();
        // The vector holds weak pointers, so collecting the nodes does not keep them alive.
        nodes.insert(nodes.end(), created.begin(), created.end());
    });
    for (const math::Vector2d& place : {kSeoul, -kSeoul}) {
        map.lookAtLevel(place, 15);
        map.frame();
    }
    // all_of is true of an empty list, so the last check needs nodes to speak of. One path down to
    // level 15 alone makes 1 + 15 * 4 = 61 of them.
    ASSERT_GT(nodes.size(), 100u);

    map.terrain().release();
    EXPECT_TRUE(std::ranges::all_of(nodes, &std::weak_ptr<ITileNode>::expired));
}

TEST(TileTraverser, ItsTableHoldsTheTilesInViewOfTheLastUpdateOnly) {
    MapView map;
    const ITileTraverser& traverser = *map.terrain().getTraverser();
    std::vector<std::weak_ptr<ITileNode>> seen;
    for (const auto& [place, level] : {std::pair{kSeoul, 15}, {-kSeoul, 15}, {kSeoul, 3}}) {
        map.lookAtLevel(place, level);
        map.frame();
        const auto& visible = traverser.getVisibleNodes();
        ASSERT_EQ(traverser.getVisibleNodeKeyTable().size(), visible.size());
        for (const auto& node : visible) {
            const auto entry = traverser.getVisibleNodeKeyTable().find(node->getKey());
            ASSERT_NE(entry, traverser.getVisibleNodeKeyTable().end());
            EXPECT_EQ(entry->second, node);
            EXPECT_TRUE(node->isInFrustum());
        }
        seen.insert(seen.end(), visible.begin(), visible.end());
    }

    // Of the tiles once in view, only those of the tree are still held.
    for (const auto& node : seen) {
        if (const auto alive = node.lock()) {
            EXPECT_EQ(map.tileSystem().findNode(alive->getKey()), alive);
        }
    }
    // Had no node been freed on the way, the loop above would have shown nothing about letting go.
    EXPECT_TRUE(std::ranges::any_of(seen, &std::weak_ptr<ITileNode>::expired));
}

TEST(Terrain, MakesAnUnsoundOptionSound) {
    MapView map;
    const auto terrain = factory::MapTerrainFactory::CreateFlatTerrain(map.view(), {}, {});
    // Levels are held to 0 to 24, and a minimum above the maximum comes down to it: 9 and 5 give 5
    // and 5, 2 and -1 give 0 and 0. A zero unvisible_tile_resolution must still end in a finite
    // ratio, 0.5.
    const struct {
        int min, max, soundMin, soundMax;
    } cases[] = {{-3, 2000000000, 0, 24}, {9, 5, 5, 5}, {2, -1, 0, 0}};
    for (const auto& c : cases) {
        TerrainOption option;
        option.min_level = c.min;
        option.max_level = c.max;
        option.visible_tile_resolution = 256;
        option.unvisible_tile_resolution = 0;
        terrain->setOption(option);
        EXPECT_EQ(terrain->getOption().min_level, c.soundMin);
        EXPECT_EQ(terrain->getOption().max_level, c.soundMax);
        EXPECT_EQ(terrain->getOption().resolution_ratio, 0.5);
    }
}

TEST(Terrain, TilesOfOnePixelDoNotFloodTheTree) {
    MapView map({.width = 256, .height = 256});
    TerrainOption option = map.terrain().getOption();
    option.visible_tile_resolution = 1;
    option.unvisible_tile_resolution = 1;
    const auto terrain = factory::MapTerrainFactory::CreateFlatTerrain(map.view(), {}, {});
    terrain->setOption(option);
    terrain->initialize();
    map.scene().setTerrain(terrain);

    map.lookAtLevel(kSeoul, 10);
    map.frame();
    // Filling this view with one-pixel tiles would take 256 * 256 = 65536 leaves, so splitting has
    // to stop far short of what the option asks for.
    EXPECT_LT(terrain->getTraverser()->getLeafNodes().size(), 2000u);
}

// At 40 degrees the reference stays at the point looked at. At 75 it must be the ground point seen
// at pixel (400, 315), which is checked by projecting it back to the screen.
TEST(Terrain, ASteepTiltMovesTheReferencePointTowardsTheCamera) {
    MapView map;
    map.lookAt(kSeoul, 1000, 40);
    map.frame();
    EXPECT_THAT(map.terrain().getReferencePosition().xy(), IsNear(kSeoul, 1e-3));

    map.lookAt(kSeoul, 1000, 75);
    map.frame();
    EXPECT_THAT(map.view().project2d(map.terrain().getReferencePosition()), IsNear(400, 315, 1e-3));
}

/// A grid whose level-2 tiles are 256 units wide, over an area inside the tile at its origin.
class QtmGrid : public testing::Test {
protected:
    QtmGrid() {
        TerrainOption option;
        option.origin = {1000, 2000, 0};
        // Level 2 divides 1024 by 4, which gives the 256. The tile at the origin spans 1000 to
        // 1256 by 2000 to 2256, so the area from (1010, 2010) to (1020, 2020) lies within it.
        option.root_size = 1024;
        option.min_level = 2;
        option.max_level = 6;
        option.base_level = 10;
        const auto terrain = factory::MapTerrainFactory::CreateFlatTerrain(
            _map.view(), {1010, 2010, 0}, {1020, 2020, 0});
        terrain->setOption(option);
        terrain->initialize();
        _map.scene().setTerrain(terrain);
    }

    MapView _map{{.terrain = std::nullopt}};
};

// The roots are rows and columns -2 to 1, two tiles to each side of the origin, listed south row
// first. Looking at level 2, the minimum, causes no split, so the created list holds the roots
// alone.
TEST_F(QtmGrid, AnAreaInsideOneTileGetsSixteenRoots) {
    _map.lookAtLevel({1100, 2100}, 2);
    _map.frame();
    const auto roots = keysOf(_map.terrain().getTraverser()->getCreatedNodes());
    ASSERT_EQ(roots.size(), 16u);
    EXPECT_EQ(roots[0], (TileKey{2, -2, -2}));
    EXPECT_EQ(roots[1], (TileKey{2, -2, -1}));
    EXPECT_EQ(roots[15], (TileKey{2, 1, 1}));
}

TEST_F(QtmGrid, RowsGrowNorthAndGoNegativeBelowTheOrigin) {
    const ITileSystem& system = _map.tileSystem();
    // Level 4 tiles are 1024 / 16 = 64 wide. Indices round down, not towards zero: (1999.9 - 2000)
    // / 64 gives row -1 and (900 - 1000) / 64 = -1.56 gives column -2. The lower corner is then
    // 1000 - 2 * 64 = 872 by 2000 - 64 = 1936.
    const TileKey key{4, -1, -2};
    EXPECT_EQ(system.getRow(4, 1999.9), key.row);
    EXPECT_EQ(system.getColumn(4, 900), key.column);
    EXPECT_THAT(system.getNodeBound(key).min, IsNear(872, 1936, 0, 1e-6));
    // Climbing rounds down too: column -2 becomes -1 at level 3 and stays -1 at level 2, where
    // dividing by 4 towards zero would give 0.
    EXPECT_EQ(system.findNodeOrParent(key)->getKey(), (TileKey{2, -1, -1}));
    // The printed level counts down from base_level: 10 - 4 = 6.
    EXPECT_EQ(system.toString(key), "L6/, R-1, C-2");

    _map.lookAtLevel({900, 1990}, 4);
    _map.frame();
    ASSERT_TRUE(system.findNode(key));
    EXPECT_THAT(system.findNode(key)->getAbsolutePosition(), IsNear(904, 1968, 0, 1e-6));

    // On this grid a start of 500 does not stop the filling, unlike in FillsAddressTemplates.
    const auto makeUri = system.getTileUriFunc(
        std::make_shared<TileUriFuncData>(TileUriFuncData{{"https://t/[z]/[y]/[x]"}, 500, ""}));
    EXPECT_EQ((*makeUri)(key, "").text, "https://t/4/-1/-2");
}

}  // namespace

}  // namespace orvex::scene::terrain
