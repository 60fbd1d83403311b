/*
 * Runs random camera journeys for each policy configuration and checks that covered ground stays
 * covered and that a settled layer holds what it owes. Each frame moves the camera, draws, answers
 * part of the pending tile requests and draws again. Each draw tests the ground points remembered
 * from the draw before, then collects new ones. After some legs, and at the end, the requests are
 * answered and the held tiles are compared with the leaf nodes of the terrain. Each journey has
 * its own map, layer and seeded generator.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "scene/terrain/ITileNode.h"
#include "scene/traverser/ITileTraverser.h"
#include "support/map/FedLayer.h"

// Flies a camera along random paths over a slow and unreliable network, and holds every policy to
// its promises in every frame.

namespace orvex::scene::layer::policy {

namespace {

using factory::LayerFactory;
using test::TileKeys;
using testing::IsEmpty;

constexpr math::Vector2d kHome(14135126.0, 4518366.0);
constexpr int kHomeLevel = 13;
// The camera roams levels 9 to 17, wider than the 11 to 14 or 15 of the limited cases, so it also
// passes below and above their limits.
constexpr int kTopLevel = 9;
constexpr int kBottomLevel = 17;
constexpr int kAllLevels = 21;
constexpr int kRange = 2;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

enum class Kind { Visible, KeepingZoomIn, KeepingZoomInOut, Leaf, Adjacent };

struct Case {
    const char* name;
    Kind kind;
    int minLevel = 0;
    int maxLevel = kAllLevels;
    bool keepMaxLevel = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Both keeping kinds reach the default branch and differ just in the zoomInOut option.
std::shared_ptr<ILayerPolicy> makePolicy(const Case& c) {
    const LayerPolicyOption option{.keepMaxLevel = c.keepMaxLevel,
                                   .zoomInOut = c.kind == Kind::KeepingZoomInOut};
    switch (c.kind) {
        case Kind::Visible:
            return LayerFactory::CreateVisibleNode(option);
        case Kind::Leaf:
            return LayerFactory::CreateTreeLeafNode(option);
        case Kind::Adjacent:
            return LayerFactory::CreateVisibleAndAdjacentNode(option, kRange);
        default:
            return LayerFactory::CreateKeepingVisibleNode(option);
    }
}

std::shared_ptr<ILayer> makeLayer(const Case& c) {
    auto layer = LayerFactory::CreateLayer("tiles");
    layer->setMinLevel(c.minLevel);
    layer->setMaxLevel(c.maxLevel);
    return layer;
}

// Each level up halves row and column: row 20 at level 16 becomes 20 >> 2 = 5 at level 14. The
// level must not exceed that of the key, as a negative shift is undefined.
TileKey ancestorOf(const TileKey& key, int level) {
    return {level, key.row >> (key.level - level), key.column >> (key.level - level)};
}

class Journey {
public:
    Journey(const Case& c, unsigned seed)
        : _case(c), _random(seed), _tiles(_map, makeLayer(c), makePolicy(c)) {}

    void run() {
        constexpr int kLegs = 12;
        // A failed ASSERT returns from its helper but not from here, so the loop itself looks for
        // failures before starting another leg.
        for (int leg = 0; leg < kLegs && !testing::Test::HasFailure(); ++leg) {
            SCOPED_TRACE(testing::Message() << "leg " << leg);
            // Drawn once per leg, so some legs have a nearly silent network while others answer up
            // to 70% of the requests in a frame.
            const double answerChance = _between(0.0, 0.7);
            for (int frame = 0; frame < 20; ++frame) {
                _moveCamera();
                _drawAndSeekHoles();
                _answerSome(answerChance);
                // The camera has not moved since the last draw, so a hole found here comes from
                // tiles being swapped as answers arrive.
                _drawAndSeekHoles();
            }
            // Legs that skip this carry their unanswered requests and leftover tiles into the next
            // one.
            if (_chance(0.5)) {
                _settleAndCheck();
            }
        }
        _map.lookAtLevel(kHome, kHomeLevel);
        _settleAndCheck();

        _tiles->setEnable(false);
        _map.draw();
        _map.draw();
        EXPECT_EQ(_tiles.countLivingShapes(), 0u);
    }

private:
    double _between(double low, double high) {
        return low + (high - low) * (static_cast<double>(_random()) / _random.max());
    }
    bool _chance(double probability) { return _between(0, 1) < probability; }

    // Changes one aspect of the view and keeps the others from earlier frames. A roll of 0.9 or
    // more changes nothing, which gives the layer a frame at rest.
    void _moveCamera() {
        const double dice = _between(0, 1);
        if (dice < 0.35) {
            const double reach = _map.tileSystem().getTileInfoPerLevel(_level)->tileSize * 0.7;
            _target += math::Vector2d(_between(-reach, reach), _between(-reach, reach));
        } else if (dice < 0.7) {
            _level = std::clamp(_level + (_chance(0.5) ? 1 : -1), kTopLevel, kBottomLevel);
        } else if (dice < 0.8) {
            // The cast truncates, so the upper bound of 17.99 lets level 17 come up as often as
            // the others without reaching 18.
            _level = static_cast<int>(_between(kTopLevel, kBottomLevel + 0.99));
        } else if (dice < 0.9) {
            _tilt = _chance(0.5) ? 0 : _between(0, 60);
            _turn = _between(0, 360);
        }
        _map.lookAtLevel(_target, _level, _tilt, _turn);
    }

    void _answerSome(double chance) {
        std::vector<TileKey> keys = _tiles.content().pending();
        // Answers arrive in a different order from the requests, so children may come before or
        // after their siblings.
        std::ranges::shuffle(keys, _random);
        for (const TileKey& key : keys) {
            if (!_chance(chance)) {
                continue;
            }
            if (_chance(0.03)) {
                _failed.insert(key);
                _tiles.fail(key);
            } else {
                _failed.erase(key);
                _tiles.deliver(key);
            }
        }
    }

    /// The tile that the policy owes to the ground of `leaf`, if any.
    std::optional<TileKey> _findOwedTile(const ITileNode& leaf) const {
        TileKey key = leaf.getKey();
        if (_case.kind == Kind::Leaf) {
            return key;
        }
        // With a maximum of 14, a leaf at level 16 is served by its ancestor at level 14, so that
        // ancestor is what is owed.
        if (_case.keepMaxLevel && key.level > _case.maxLevel) {
            key = ancestorOf(key, _case.maxLevel);
        }
        // At current level 14 with a maximum of 15 the base is min(15, 12) = 12, so a leaf at
        // level 11 is owed nothing.
        const int baseLevel =
            std::min(_case.maxLevel, _map.tileSystem().getCurrentLevel() - kRange);
        const bool isOwed = _case.kind == Kind::Adjacent
                                ? key.level >= baseLevel
                                : key.level >= _case.minLevel && key.level <= _case.maxLevel;
        return isOwed ? std::optional(key) : std::nullopt;
    }

    // Uses the deepest level so that ancestorOf can climb from here to the level of a drawn tile.
    TileKey _finestKeyAt(const math::Vector3d& point) const {
        return {kAllLevels, _map.tileSystem().getRow(kAllLevels, point.y),
                _map.tileSystem().getColumn(kAllLevels, point.x)};
    }

    bool _isCovered(const TileKeys& drawn, const math::Vector3d& point) const {
        const TileKey finest = _finestKeyAt(point);
        return std::ranges::any_of(
            drawn, [&](const TileKey& key) { return ancestorOf(finest, key.level) == key; });
    }

    bool _isOnScreen(const math::Vector3d& point) const {
        const math::Vector3d pixel = _map.view().project(point);
        return pixel.x > 0 && pixel.x < kWidth && pixel.y > 0 && pixel.y < kHeight &&
               std::abs(pixel.z) < 1;
    }

    /// Ground that was covered in the last frame and is still on screen must still be covered.
    void _drawAndSeekHoles() {
        _map.draw();
        const TileKeys drawn = _tiles.drawn();
        const int level = _map.tileSystem().getCurrentLevel();
        // Stores the new level while comparing it with the one of the previous draw. The initial 0
        // keeps the first draw from counting as a zoom out.
        const bool zoomedOut = level < std::exchange(_drawnLevel, level);
        const bool promisesCover = _case.kind != Kind::Visible && level >= _case.minLevel &&
                                   !(_case.kind == Kind::KeepingZoomIn && zoomedOut);

        // Empties the list before testing it, so the grid below refills it with points covered in
        // this draw alone. Ground that has lost its cover is not tested again until a tile covers
        // it once more.
        for (const math::Vector3d& point : std::exchange(_coveredPoints, {})) {
            if (promisesCover && _isOnScreen(point) && !_isCovered(drawn, point)) {
                const auto owed =
                    _findOwedTile(*_map.tileSystem().findNodeOrParent(_finestKeyAt(point)));
                // A hole is accepted where nothing is owed or where the latest answer for the owed
                // tile was a failure. The message is evaluated just on failure, when owed is sure
                // to hold a value.
                ASSERT_TRUE(!owed || _failed.contains(*owed))
                    << "a hole in " << testing::PrintToString(*owed) << " at level " << level;
            }
        }
        // Samples 8 by 8 points, with y from 13 to 587 and x from 11 to 788.
        for (double y = 13; y < kHeight; y += 82) {
            for (double x = 11; x < kWidth; x += 111) {
                if (const auto point = _map.view().getViewPosition({x, y});
                    _isCovered(drawn, point)) {
                    _coveredPoints.push_back(point);
                }
            }
        }
    }

    /// A tile that was split can stay if nothing has come to replace it.
    bool _mayLinger(const TileKey& key) const {
        const auto& node = _map.tileSystem().findNode(key);
        if (!node || node->isLeaf()) {
            return false;
        }
        if (_case.kind == Kind::Leaf || _case.kind == Kind::Adjacent) {
            return key.level == _case.maxLevel;
        }
        // One visible child is enough to rule the parent out, since that child should have taken
        // its place.
        for (int i = 0; i < node->getChildrenCount(); ++i) {
            if (node->getChildren(i)->isInFrustum()) {
                return false;
            }
        }
        return node->isInFrustum();
    }

    /// Once all is answered, the layer holds what it owes and nothing else, and asks for no more.
    void _settleAndCheck() {
        // Draws first so that the tiles for the latest camera position are requested before the
        // answers go out.
        _drawAndSeekHoles();
        _answerSome(1.0);
        for (int frame = 0; frame < 4; ++frame) {
            _map.camera().updateTransform();
            _drawAndSeekHoles();
        }
        // This also covers failed tiles: they must not be requested again during the four frames
        // above.
        ASSERT_THAT(_tiles.pending(), IsEmpty());
        if (_case.kind == Kind::Adjacent && _drawnLevel < _case.minLevel) {
            return;  // It tidies up only while it draws.
        }

        const bool loadsAroundView = _case.kind == Kind::Leaf || _case.kind == Kind::Adjacent;
        // Starts with everything held and strikes out what is owed. Several leaves may owe the
        // same ancestor, and erasing it twice does no harm.
        TileKeys surplus = _tiles.held();
        TileKeys missing;
        for (const auto& leaf : _map.terrain().getTraverser()->getLeafNodes()) {
            const auto owed = _findOwedTile(*leaf);
            if (owed && (loadsAroundView || _map.tileSystem().findNode(*owed)->isInFrustum())) {
                surplus.erase(*owed);
                if (!_tiles->getContentTiles().contains(*owed) && !_failed.contains(*owed)) {
                    missing.insert(*owed);
                }
            }
        }
        std::erase_if(surplus, [this](const TileKey& key) { return _mayLinger(key); });
        EXPECT_THAT(missing, IsEmpty());
        EXPECT_THAT(surplus, IsEmpty());
        EXPECT_LE(_tiles.countLivingShapes(), _tiles.held().size());
    }

    const Case _case;
    std::mt19937 _random;
    // Must stay declared before _tiles, whose constructor receives it.
    test::MapView _map{{.width = kWidth, .height = kHeight}};
    test::FedLayer _tiles;

    math::Vector2d _target = kHome;
    int _level = kHomeLevel;
    double _tilt = 0;
    double _turn = 0;

    TileKeys _failed;  // Tiles whose latest answer was a failure.
    std::vector<math::Vector3d> _coveredPoints;
    int _drawnLevel = 0;
};

class RandomJourney : public testing::TestWithParam<Case> {};

TEST_P(RandomJourney, ShowsNoHoleAndLeavesNoTileBehind) {
    constexpr unsigned kSeeds = 12;
    for (unsigned seed = 1; seed <= kSeeds && !HasFailure(); ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Journey(GetParam(), seed).run();
    }
}

// Values follow the order name, kind, minimum level, maximum level, keepMaxLevel. Omitted ones
// fall back to 0, 21 and false. The name becomes part of the test name, so it must be unique and
// free of spaces and punctuation.
const Case kCases[] = {
    {"Visible", Kind::Visible, 11, 15},
    {"VisibleKeepingMax", Kind::Visible, 11, 14, true},
    {"ZoomIn", Kind::KeepingZoomIn},
    {"ZoomInKeepingMax", Kind::KeepingZoomIn, 11, 14, true},
    {"ZoomInOut", Kind::KeepingZoomInOut},
    {"ZoomInOutWithinLevels", Kind::KeepingZoomInOut, 11, 15},
    {"ZoomInOutKeepingMax", Kind::KeepingZoomInOut, 11, 14, true},
    {"Leaf", Kind::Leaf},
    {"LeafWithinLevels", Kind::Leaf, 11, 14},
    {"Adjacent", Kind::Adjacent},
    {"AdjacentWithinLevels", Kind::Adjacent, 11, 15},
    {"AdjacentKeepingMax", Kind::Adjacent, 11, 14, true},
};

INSTANTIATE_TEST_SUITE_P(Policies, RandomJourney, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace orvex::scene::layer::policy
