#include <gmock/gmock.h>

#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "base/container/ByteArray.h"
#include "content/reader/TypeReaderBase.h"
#include "graphics/buffer/MeshMemory.h"
#include "image/LabelMemory.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/layer/VyrLayer.h"
#include "scene/layer/policy/TileFamily.h"
#include "scene/layer/policy/VisibleNode.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileNode.h"
#include "scene/traverser/ITileTraverser.h"
#include "scene/traverser/ShapeCollector.h"
#include "support/base/FailingAllocation.h"
#include "support/base/ManualClock.h"
#include "support/content/Loading.h"
#include "support/map/FedLayer.h"
#include "support/map/PickableShapes.h"

namespace orvex::scene::layer::policy {

namespace {

using content::LoadingPriority;
using factory::LayerFactory;
using node::shape::RoomShortfall;
using test::FedLayer;
using test::TileKeys;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

/// Over the middle of the parent, a small view sees only it at its level, and all four children at
/// the next.
constexpr TileKey kParent{12, 1586, 3492};
const TileKeys kChildren{{13, 3172, 6984}, {13, 3172, 6985}, {13, 3173, 6984}, {13, 3173, 6985}};
constexpr TileKey kLastChild{13, 3173, 6985};

TileKeys withParent(TileKeys keys) {
    keys.insert(kParent);
    return keys;
}

class Policy : public testing::Test {
protected:
    FedLayer add(const std::shared_ptr<ILayerPolicy>& policy, int minLevel = 0, int maxLevel = 21,
                 std::shared_ptr<ILayer> layer = LayerFactory::CreateLayer("tiles")) {
        layer->setMinLevel(minLevel);
        layer->setMaxLevel(maxLevel);
        layer->setContentOption({.priority = LoadingPriority::High, .memoryCache = true});
        return {_map, layer, policy};
    }

    void goTo(int level, double tilt = 0) {
        _map.lookAtLevel(_map.tileSystem().getTileCenter(kParent).xy(), level, tilt);
        _map.draw();
    }

    void loadAt(FedLayer& tiles, int level) {
        goTo(level);
        tiles.deliverAll();
        _map.draw();
    }

    const terrain::CoverTable& cover() { return _map.terrain().getCover(); }
    /// The view's room among the budgets, which its tiles fill.
    const void* room() { return cover().getRoom(); }

    /// The nearest of `keys` to the camera, and the farthest.
    std::pair<TileKey, TileKey> nearestAndFarthest(const TileKeys& keys) {
        const auto [nearest, farthest] = std::ranges::minmax_element(
            keys, {}, [&](const TileKey& key) { return cover().distanceOf(key); });
        return {*nearest, *farthest};
    }

    /// The bytes of a mesh that finds no room in the view below.
    static constexpr std::uint64_t kLacked = 1000;

    graphics::buffer::MeshMemory& meshes() { return graphics::buffer::MeshMemory::process(); }

    /// Holds all the view's room in the meshes' budget but `free` bytes, as the tiles of another
    /// layer would.
    std::optional<base::concurrency::MemoryBudget::Share> leaveFree(std::uint64_t free) {
        return std::optional(meshes().hold(meshes().freeFor(room()) - free, room()));
    }

    void deliverAllBut(FedLayer& tiles, const TileKey& slow) {
        for (const TileKey& key : tiles.pending()) {
            if (key != slow) {
                tiles.deliver(key);
            }
        }
        _map.draw();
    }

    struct Lacking {
        FedLayer tiles;
        std::optional<base::concurrency::MemoryBudget::Share> others;  ///< The rest of the room.
    };

    /// A layer over level 13 whose every tile came, its last child lacking `kLacked` of the meshes
    /// as the rest of the view's room is held.
    Lacking withTheLastChildLackingRoom(const std::shared_ptr<ILayerPolicy>& policy) {
        goTo(13);
        FedLayer tiles = add(policy);
        auto others = leaveFree(kLacked - 1);
        deliverAllBut(tiles, kLastChild);
        tiles.deliver(kLastChild, {.meshBytes = kLacked});
        _map.draw();
        _map.draw();
        return {std::move(tiles), std::move(others)};
    }

    test::MapView _map{{.width = 400, .height = 300}};
};

struct Maker {
    const char* name;
    std::shared_ptr<ILayerPolicy> (*make)(const LayerPolicyOption&);
};

void PrintTo(const Maker& maker, std::ostream* out) {
    *out << maker.name;
}

constexpr Maker kVisible{"Visible", LayerFactory::CreateVisibleNode};
constexpr Maker kKeeping{"Keeping", LayerFactory::CreateKeepingVisibleNode};
constexpr Maker kLeaf{"Leaf", LayerFactory::CreateTreeLeafNode};
constexpr Maker kAdjacent{"Adjacent", [](const LayerPolicyOption& option) {
                              return LayerFactory::CreateVisibleAndAdjacentNode(option, 0);
                          }};

struct SomePolicy : Policy, testing::WithParamInterface<Maker> {};
struct LoadingPolicy : SomePolicy {
    struct NearAndFar {
        FedLayer tiles;
        FedLayer horizon;  ///< Another layer of the view.
        TileKey nearest;
        TileKey farthest;
    };

    /// A view tilted over level 13 with two layers: one whose every tile but the nearest came,
    /// and the horizon's, whose farthest tile holds `held` and lacked `lacked` of the room.
    NearAndFar tiltedWithAFarTileThatHolds(const RoomShortfall& held,
                                           const RoomShortfall& lacked = {}) {
        _map.lookAtLevel(_map.tileSystem().getTileCenter(kParent).xy(), 13, /*tilt=*/50);
        _map.draw();
        FedLayer tiles = add(GetParam().make({}));
        FedLayer horizon = add(GetParam().make({}), 0, 21, LayerFactory::CreateLayer("horizon"));
        const auto [nearest, farthest] = nearestAndFarthest(tiles.pending());
        EXPECT_LT(cover().distanceOf(nearest), cover().distanceOf(farthest));
        deliverAllBut(tiles, nearest);
        for (const TileKey& key : horizon.pending()) {
            if (key == farthest) {
                horizon.deliver(key, lacked, {}, held);
            } else {
                horizon.deliver(key);
            }
        }
        return {std::move(tiles), std::move(horizon), nearest, farthest};
    }
    image::LabelMemory& labels() { return image::LabelMemory::process(); }
    /// Holds all the view's room in the labels' budget but `free` bytes.
    std::optional<base::concurrency::MemoryBudget::Share> leaveLabelsFree(std::uint64_t free) {
        return std::optional(labels().hold(labels().freeFor(room()) - free, room()));
    }

    /// The labels that the claim of the last request for `key` holds; none where it holds no claim.
    std::uint64_t claimedLabelsOf(FedLayer& tiles, const TileKey& key) {
        const auto& requests = tiles.content().requests();
        const auto last = std::ranges::find(requests.rbegin(), requests.rend(), key,
                                            &content::LoadingOption::tileKey);
        const auto held = last == requests.rend() ? nullptr : last->heldRoom.lock();
        return held ? held->bytesIn(labels()) : 0;
    }

    std::size_t requestsFor(FedLayer& tiles, const TileKey& key) {
        return std::ranges::count(tiles.content().requests(), key,
                                  &content::LoadingOption::tileKey);
    }

    /// Those of `keys` at level 13, the farthest first.
    std::vector<TileKey> fartherFirst(const TileKeys& keys) {
        std::vector<TileKey> sorted;
        std::ranges::copy_if(keys, std::back_inserter(sorted),
                             [](const TileKey& key) { return key.level == 13; });
        std::ranges::stable_sort(sorted, std::ranges::greater{},
                                 [&](const TileKey& key) { return cover().distanceOf(key); });
        return sorted;
    }

    struct Steeply {
        FedLayer tiles;
        FedLayer horizon;  ///< Another layer of the view, whose tiles are all still to come.
        TileKey nearest;   ///< The one tile of `tiles` still to come.
        std::vector<TileKey>
            far;  ///< The tiles that the view draws at level 13, the farthest first.
    };

    /// A view tilted steeply over level 13 with two layers.
    Steeply tiltedSteeply() {
        _map.lookAtLevel(_map.tileSystem().getTileCenter(kParent).xy(), 13, /*tilt=*/60);
        _map.draw();
        FedLayer tiles = add(GetParam().make({}));
        FedLayer horizon = add(GetParam().make({}), 0, 21, LayerFactory::CreateLayer("horizon"));
        const TileKey nearest = nearestAndFarthest(tiles.pending()).first;
        deliverAllBut(tiles, nearest);
        std::vector<TileKey> far = fartherFirst(tiles.drawn());
        return {std::move(tiles), std::move(horizon), nearest, std::move(far)};
    }

    /// Lets a waiting tile's turn pass, the camera resting.
    void nextTurn(test::ManualClock& clock) {
        clock.advance(RoomClaims::kTurnKept);
        for (int frame = 0; frame < 3; ++frame) {
            _map.draw();
        }
    }

    struct LabelsLetGo {
        FedLayer tiles;
        FedLayer horizon;
        TileKey nearest;
        std::vector<TileKey> far;  ///< The horizon's tiles, the farthest first.
        std::optional<base::concurrency::MemoryBudget::Share> others;  ///< The rest of the labels.
    };

    /// A view tilted steeply over level 13 whose nearest tile came lacking the labels of `givers`,
    /// the horizon's farthest tiles, which held as many each and were let go for it; it then came
    /// holding them, the labels full.
    LabelsLetGo labelsLetGoFor(
        const std::vector<std::pair<RoomShortfall, node::shape::PlaceCover>>& givers) {
        auto [tiles, horizon, nearest, far] = tiltedSteeply();
        for (const TileKey& key : horizon.pending()) {
            const auto giver = std::ranges::find(far.begin(), far.begin() + givers.size(), key);
            if (giver != far.begin() + givers.size()) {
                const auto& [held, drawn] = givers[giver - far.begin()];
                horizon.deliver(key, {}, drawn, held);
            } else {
                horizon.deliver(key);
            }
        }
        _map.draw();
        auto others = leaveLabelsFree(0);
        std::uint64_t lacked = 0;
        for (const auto& [held, drawn] : givers) {
            lacked += held.labelBytes;
        }
        tiles.deliver(nearest, {.labelBytes = lacked});
        for (int frame = 0; frame < 3; ++frame) {
            _map.draw();
        }
        for (std::size_t i = 0; i < givers.size(); ++i) {
            EXPECT_THAT(horizon.held(), Not(Contains(far[i]))) << "let go: " << i;
        }
        EXPECT_THAT(tiles.pending(), Contains(nearest));
        tiles.deliver(nearest, {}, {}, {.labelBytes = lacked});
        _map.draw();
        return {std::move(tiles), std::move(horizon), nearest, far, std::move(others)};
    }
};
struct CoveringPolicy : SomePolicy {};
struct MaxLevelPolicy : SomePolicy {};
struct CoverPolicy : SomePolicy {
    /// What each tile covers of its place: seven twelfths of what a place may take, so that two
    /// layers' tiles cannot share one.
    static constexpr node::shape::PlaceCover kCover{.times = terrain::kMaxViewCover * 7 / 12,
                                                    .indices = 6};

    /// Delivers what `tiles` asks for, each tile covering its place `kCover`, and draws.
    TileKeys deliverAsked(FedLayer& tiles) {
        const TileKeys asked = tiles.pending();
        for (const TileKey& key : asked) {
            tiles.deliver(key, {}, kCover);
        }
        _map.draw();
        return asked;
    }

    struct Waiting {
        FedLayer first;
        FedLayer second;
        TileKeys wanted;  ///< The level-14 tiles that `first` asked for.
    };

    /// Two layers that draw at level 13 tiles that cover their places too much to share them,
    /// looked at from level 14, where the first gets all its tiles and the second one of them,
    /// which waits: the second then asks for the rest only later.
    Waiting twoLayersWaitingAtLevel14() {
        goTo(13);
        FedLayer first = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("first"));
        FedLayer second = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("second"));
        for (const TileKey& key : kChildren) {
            first.deliver(key, {}, kCover);
            second.deliver(key, {}, kCover);
        }
        _map.draw();
        goTo(14);
        const TileKeys wanted = first.pending();
        for (const TileKey& key : wanted) {
            first.deliver(key, {}, kCover);
        }
        second.deliver(*second.pending().begin(), {}, kCover);
        _map.draw();
        _map.draw();
        return {std::move(first), std::move(second), wanted};
    }
};

const auto kByName = [](const auto& info) { return info.param.name; };
INSTANTIATE_TEST_SUITE_P(All, LoadingPolicy, testing::Values(kVisible, kKeeping, kLeaf, kAdjacent),
                         kByName);
INSTANTIATE_TEST_SUITE_P(All, CoveringPolicy, testing::Values(kKeeping, kLeaf, kAdjacent), kByName);
INSTANTIATE_TEST_SUITE_P(All, MaxLevelPolicy, testing::Values(kVisible, kKeeping, kAdjacent),
                         kByName);
INSTANTIATE_TEST_SUITE_P(All, CoverPolicy, testing::Values(kVisible, kKeeping), kByName);

TEST_P(LoadingPolicy, AStillCameraRequestsNothingNotEvenAFailedTile) {
    goTo(13);
    FedLayer tiles = add(GetParam().make({}));
    deliverAllBut(tiles, kLastChild);
    tiles.fail(kLastChild);
    const std::size_t requestCount = tiles.content().requests().size();

    _map.draw();
    goTo(13);
    EXPECT_EQ(tiles.content().requests().size(), requestCount);
    EXPECT_EQ(tiles.drawn().size(), 3u);
}

TEST_P(LoadingPolicy, ATileThatLackedRoomIsAskedForAgainOnceRoomComesBackWhileTheCameraRests) {
    auto [tiles, others] = withTheLastChildLackingRoom(GetParam().make({}));
    const std::size_t requestCount = tiles.content().requests().size();
    EXPECT_THAT(tiles.pending(), IsEmpty());
    EXPECT_THAT(tiles.drawn(), Contains(kLastChild)) << "what it has is drawn meanwhile";
    EXPECT_GE(tiles.content().shrinks(), 2) << "the memory cache gives its room back first";

    others.reset();
    _map.draw();
    _map.draw();
    EXPECT_THAT(tiles.pending(), ElementsAre(kLastChild));
    EXPECT_EQ(tiles.content().requests().size(), requestCount + 1);
    EXPECT_THAT(tiles.content().forgotten(), testing::SizeIs(1)) << "past the memory cache";
    EXPECT_THAT(tiles.drawn(), Contains(kLastChild));

    const auto whole = tiles.deliver(kLastChild);
    _map.draw();
    _map.draw();
    EXPECT_EQ(tiles->getContentTiles().at(kLastChild), whole);
    EXPECT_THAT(tiles.drawn(), Contains(kLastChild));
    EXPECT_EQ(tiles.content().requests().size(), requestCount + 1);
}

TEST_P(LoadingPolicy, TilesThatLackMoreThanIsFreeAreLookedForOnceRoomComesBackOrToKeepTurns) {
    test::ManualClock clock;  // Stands, but where the test moves it.
    goTo(13);
    FedLayer tiles = add(GetParam().make({}));
    auto others = leaveFree(kLacked - 1);
    const TileKeys asked = tiles.pending();
    ASSERT_GE(asked.size(), 4u);
    for (const TileKey& key : asked) {
        tiles.deliver(key, {.meshBytes = kLacked});
    }
    _map.draw();
    // Each claim that finds no room notes a shortage.
    const auto shortagesIn = [&](int frames) {
        const std::uint64_t before = meshes().shortages();
        for (int frame = 0; frame < frames; ++frame) {
            _map.draw();
        }
        return meshes().shortages() - before;
    };
    EXPECT_LT(shortagesIn(10), asked.size() * 10) << "each was claimed in every frame";
    EXPECT_GT(shortagesIn(1), 0u) << "the memory caches give back while they lack room";

    clock.advance(Layer<ILayer>::kLookedForWhileShort);
    EXPECT_GE(shortagesIn(1), asked.size()) << "each is claimed before its turn lapses";

    others.reset();
    _map.draw();
    _map.draw();
    EXPECT_EQ(tiles.pending(), asked) << "all are asked for once the room is back";
}

TEST_P(LoadingPolicy, ATileAskedForAgainIsReadInTheRoomThatItClaimedWhichNoOtherTileTakes) {
    using base::concurrency::MemoryBudget;
    goTo(13);
    FedLayer tiles = add(GetParam().make({}));
    auto& memory = meshes();
    auto others = leaveFree(kLacked - 1);
    deliverAllBut(tiles, kLastChild);
    tiles.deliver(kLastChild, {.meshBytes = kLacked});
    _map.draw();
    _map.draw();

    // Just the room that it lacked comes back.
    others.reset();
    others = leaveFree(kLacked);
    _map.draw();
    _map.draw();
    ASSERT_THAT(tiles.pending(), ElementsAre(kLastChild));
    const std::weak_ptr<MemoryBudget::Held> claimed = tiles.content().requests().back().heldRoom;
    const auto held = claimed.lock();
    ASSERT_TRUE(held) << "its request carries the room that its claim holds";
    EXPECT_EQ(held->bytesIn(memory), kLacked);
    EXPECT_FALSE(memory.reserve(1, room())) << "a tile asked for the first time finds none";
    {
        const MemoryBudget::ForHeld reading(claimed);
        EXPECT_TRUE(memory.reserve(kLacked, room())) << "its reading finds it all";
    }
    EXPECT_EQ(held->bytesIn(memory), 0u);

    tiles.deliver(kLastChild);
    _map.draw();
    EXPECT_EQ(held.use_count(), 1) << "its claim goes with its answer";
    EXPECT_THAT(tiles.pending(), IsEmpty());
}

TEST_P(LoadingPolicy, ATileThatLacksRoomHasTheMemoryCacheOfEveryLayerGiveBackNotItsOwnAlone) {
    goTo(13);
    FedLayer tiles = add(GetParam().make({}));
    // With a content manager of its own, as a layer of another view has.
    FedLayer beside = add(GetParam().make({}), 0, 21, LayerFactory::CreateLayer("beside"));
    deliverAllBut(tiles, kLastChild);
    beside.deliverAll();
    _map.draw();
    _map.draw();
    const int before = beside.content().shrinks();

    auto others = leaveFree(kLacked - 1);
    tiles.deliver(kLastChild, {.meshBytes = kLacked});
    _map.draw();
    _map.draw();
    EXPECT_GE(beside.content().shrinks(), before + 1);

    others.reset();
    _map.draw();
    tiles.deliver(kLastChild);
    _map.draw();
    const int after = beside.content().shrinks();
    _map.draw();
    _map.draw();
    EXPECT_EQ(beside.content().shrinks(), after) << "once no tile lacks room, none gives back";
}

TEST_P(LoadingPolicy, TilesThatLackedRoomClaimItInTheOrderInWhichTheyWaitedAndAreAskedForOnce) {
    goTo(13);
    auto& memory = meshes();
    auto others = leaveFree(kLacked - 1);
    std::vector<FedLayer> layers;
    for (const char* id : {"a", "b", "c"}) {
        layers.push_back(add(GetParam().make({}), 0, 21, LayerFactory::CreateLayer(id)));
        deliverAllBut(layers.back(), kLastChild);
    }
    FedLayer& a = layers[0];
    FedLayer& b = layers[1];
    FedLayer& c = layers[2];
    // They begin to wait in the order c, b, a, which is not the order of the scene.
    for (FedLayer* tiles : {&c, &b, &a}) {
        tiles->deliver(kLastChild, {.meshBytes = kLacked});
        _map.draw();
    }
    const auto asked = [&] {
        std::vector<std::size_t> counts;
        for (const FedLayer& tiles : layers) {
            counts.push_back(tiles.content().requests().size());
        }
        return counts;
    };
    // How many times each layer asks for a tile in five frames.
    const auto askedWhileDrawing = [&] {
        std::vector<std::size_t> counts = asked();
        for (int frame = 0; frame < 5; ++frame) {
            _map.draw();
        }
        const std::vector<std::size_t> after = asked();
        for (std::size_t i = 0; i < after.size(); ++i) {
            counts[i] = after[i] - counts[i];
        }
        return counts;
    };
    using Counts = std::vector<std::size_t>;
    EXPECT_EQ(askedWhileDrawing(), (Counts{0, 0, 0}));

    // Room for one and a half: each sees it, but only the one that waited longest claims it.
    others.reset();
    others = leaveFree(kLacked * 3 / 2);
    EXPECT_EQ(askedWhileDrawing(), (Counts{0, 0, 1}));
    EXPECT_THAT(c.pending(), ElementsAre(kLastChild));

    // Its answer is whole and takes the room; what is left is too little for the others.
    c.deliver(kLastChild);
    auto taken = std::optional(memory.hold(kLacked, room()));
    EXPECT_EQ(askedWhileDrawing(), (Counts{0, 0, 0}));

    // Once it gives the room back, the next that waited is asked, once.
    taken.reset();
    EXPECT_EQ(askedWhileDrawing(), (Counts{0, 1, 0}));

    // Another takes the room while it builds, so that its answer lacks room again: it keeps its
    // turn, and is not asked for again until the room comes back.
    taken = memory.hold(kLacked, room());
    b.deliver(kLastChild, {.meshBytes = kLacked});
    EXPECT_EQ(askedWhileDrawing(), (Counts{0, 0, 0}));
    taken.reset();
    EXPECT_EQ(askedWhileDrawing(), (Counts{0, 1, 0}));
    EXPECT_THAT(a.pending(), IsEmpty());
    EXPECT_THAT(a.drawn(), Contains(kLastChild)) << "what it has is drawn meanwhile";
}

TEST_P(LoadingPolicy, OfTheTilesOfAViewThatLackedRoomTheNearestClaimsItFirst) {
    _map.lookAtLevel(_map.tileSystem().getTileCenter(kParent).xy(), 13, /*tilt=*/50);
    _map.draw();
    FedLayer tiles = add(GetParam().make({}));
    const auto [nearest, farthest] = nearestAndFarthest(tiles.pending());
    ASSERT_LT(cover().distanceOf(nearest), cover().distanceOf(farthest));
    for (const TileKey& key : tiles.pending()) {
        if (key != nearest && key != farthest) {
            tiles.deliver(key);
        }
    }
    auto others = leaveFree(0);
    // The horizon's tile lacks room first, the foreground's after it.
    tiles.deliver(farthest, {.meshBytes = kLacked});
    _map.draw();
    tiles.deliver(nearest, {.meshBytes = kLacked});
    _map.draw();
    EXPECT_THAT(tiles.pending(), IsEmpty());

    // Room for one: the foreground's tile is asked for again, the horizon's waits.
    others.reset();
    others = leaveFree(kLacked * 3 / 2);
    _map.draw();
    _map.draw();
    EXPECT_THAT(tiles.pending(), ElementsAre(nearest));
}

TEST_P(LoadingPolicy, ANearTileThatLacksRoomTakesItFromFartherTilesThatComeBackWithTheRoom) {
    constexpr RoomShortfall kHeld{.meshBytes = 3 * kLacked};
    auto [tiles, horizon, nearest, farthest] = tiltedWithAFarTileThatHolds(kHeld);
    _map.draw();
    ASSERT_THAT(horizon.held(), Contains(farthest));
    const std::size_t asked = horizon.content().requests().size();

    auto others = leaveFree(0);
    tiles.deliver(nearest, {.meshBytes = kLacked});
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
    }
    // The horizon's tile went, and its room with it: the foreground's is asked for again.
    EXPECT_THAT(horizon.held(), Not(Contains(farthest)));
    EXPECT_EQ(horizon.countLivingShapes(), horizon.held().size());
    EXPECT_THAT(tiles.pending(), ElementsAre(nearest));

    // The foreground's comes whole and takes what it lacked; the horizon's waits for its room (a
    // policy that asks for every tile that it wants and lacks has asked for it already).
    tiles.deliver(nearest, {}, {}, {.meshBytes = kLacked});
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
    }
    EXPECT_THAT(tiles.drawn(), Contains(nearest));

    // Once there is room again, it is asked for, once, and comes back.
    others.reset();
    _map.draw();
    _map.draw();
    EXPECT_THAT(horizon.pending(), ElementsAre(farthest));
    horizon.deliver(farthest, {}, {}, kHeld);
    _map.draw();
    EXPECT_THAT(horizon.held(), Contains(farthest));
    EXPECT_EQ(horizon.content().requests().size(), asked + 1);
}

TEST_P(LoadingPolicy, TheRoomThatFartherTilesLetGoForANearTileIsItsOwnNotThatOfAnotherView) {
    constexpr RoomShortfall kHeld{.meshBytes = 3 * kLacked};
    auto [tiles, horizon, nearest, farthest] = tiltedWithAFarTileThatHolds(kHeld);
    // Another view beside, whose tile has waited longer for as much room as the horizon's holds.
    test::MapView beside{{.width = 400, .height = 300}};
    beside.lookAtLevel(beside.tileSystem().getTileCenter(kParent).xy(), 13);
    beside.draw();
    FedLayer other{beside, LayerFactory::CreateLayer("beside"), GetParam().make({})};
    const TileKey besides = *other.pending().begin();
    for (const TileKey& key : other.pending()) {
        if (key != besides) {
            other.deliver(key);
        }
    }
    _map.draw();
    beside.draw();
    auto others = leaveFree(0);
    auto othersBeside =
        std::optional(meshes().hold(meshes().freeFor(beside.terrain().getCover().getRoom()),
                                    beside.terrain().getCover().getRoom()));
    other.deliver(besides, {.meshBytes = kHeld.meshBytes});
    beside.draw();
    ASSERT_THAT(other.pending(), Not(Contains(besides)));

    tiles.deliver(nearest, {.meshBytes = kLacked});
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
        beside.draw();
    }
    // The horizon's tile went for the foreground's, which is asked for again in the room that it
    // gave; the other view's waits on.
    EXPECT_THAT(horizon.held(), Not(Contains(farthest)));
    EXPECT_THAT(tiles.pending(), ElementsAre(nearest));
    EXPECT_THAT(other.pending(), Not(Contains(besides)));
}

TEST_P(LoadingPolicy, AFarTileThatLackedRoomItselfAndIsLetGoIsAskedForAgainOnceWhatItLackedIsFree) {
    // The horizon's tile holds what it drew and lacked more: read whole, it takes the more.
    constexpr RoomShortfall kHeld{.meshBytes = 3 * kLacked};
    constexpr RoomShortfall kShort{.meshBytes = 4 * kLacked};
    auto [tiles, horizon, nearest, farthest] = tiltedWithAFarTileThatHolds(kHeld, kShort);
    auto others = leaveFree(0);
    _map.draw();
    ASSERT_THAT(horizon.held(), Contains(farthest));

    tiles.deliver(nearest, {.meshBytes = kLacked});
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
    }
    ASSERT_THAT(horizon.held(), Not(Contains(farthest)));
    ASSERT_THAT(tiles.pending(), ElementsAre(nearest));
    tiles.deliver(nearest, {}, {}, {.meshBytes = kLacked});
    _map.draw();
    const std::size_t asked = horizon.content().requests().size();
    // A policy that asks for every tile that it wants and lacks has asked for it already.
    const bool askedAlready = horizon.pending().contains(farthest);

    // Let go, it waits for what its reading whole takes, not for that and what it held besides.
    others.reset();
    others = leaveFree(kShort.meshBytes - 1);
    _map.draw();
    _map.draw();
    EXPECT_EQ(horizon.content().requests().size(), asked);
    others.reset();
    others = leaveFree(kShort.meshBytes);
    _map.draw();
    _map.draw();
    EXPECT_THAT(horizon.pending(), Contains(farthest));
    EXPECT_EQ(horizon.content().requests().size(), asked + (askedAlready ? 0 : 1));
}

TEST_P(LoadingPolicy,
       AFarTileLetGoForTheLabelsOfANearerOneIsDrawnAgainWithoutThemAndIsNotLetGoAgainInTurn) {
    test::ManualClock clock;
    // The horizon's farthest three: one that draws meshes in pages that others share and holds its
    // labels alone, as a tile of the base map does; one with meshes of its own; one of labels
    // alone.
    constexpr node::shape::PlaceCover kDraws{.indices = 6};
    auto [tiles, horizon, nearest, far, others] =
        labelsLetGoFor({{{.labelBytes = kLacked}, kDraws},
                        {{.labelBytes = 3 * kLacked}, {}},
                        {{.pictureBytes = kLacked, .labelBytes = kLacked}, {}}});
    const TileKey shared = far[0];
    const TileKey labelsAlone = far[1];
    const TileKey own = far[2];
    // A policy that asks for every tile that it wants and lacks has asked for them already.
    const bool askedAlready = horizon.pending().contains(labelsAlone);
    const std::size_t labelsAloneAsked = requestsFor(horizon, labelsAlone);

    // The labels stay full: the two that draw without them are asked for again within three
    // frames, claiming none.
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
    }
    ASSERT_THAT(horizon.pending(), Contains(shared));
    ASSERT_THAT(horizon.pending(), Contains(own));
    EXPECT_EQ(claimedLabelsOf(horizon, shared), 0u);
    EXPECT_EQ(claimedLabelsOf(horizon, own), 0u);
    // Read without their labels, as a reading that finds them full is.
    horizon.deliver(shared, {.labelBytes = kLacked}, kDraws);
    horizon.deliver(own, {.labelBytes = kLacked}, {}, {.pictureBytes = kLacked});
    _map.draw();
    EXPECT_THAT(horizon.drawn(), Contains(shared));
    EXPECT_THAT(horizon.drawn(), Contains(own));
    const std::size_t asked =
        horizon.content().requests().size() -
        (askedAlready ? 0 : requestsFor(horizon, labelsAlone) - labelsAloneAsked);

    // Through three turns they stay drawn, the nearer tile keeps its labels and is not let go for
    // them, and neither is asked for again; the one of labels alone waits for their room.
    for (int turn = 0; turn < 3; ++turn) {
        nextTurn(clock);
        EXPECT_THAT(horizon.drawn(), Contains(shared)) << turn;
        EXPECT_THAT(horizon.drawn(), Contains(own)) << turn;
        EXPECT_THAT(tiles.held(), Contains(nearest)) << turn;
        EXPECT_THAT(horizon.pending(), Not(Contains(shared))) << turn;
        EXPECT_THAT(horizon.pending(), Not(Contains(own))) << turn;
        if (!askedAlready) {
            EXPECT_THAT(horizon.pending(), Not(Contains(labelsAlone))) << turn;
            EXPECT_EQ(requestsFor(horizon, labelsAlone), labelsAloneAsked) << turn;
        }
    }
    EXPECT_EQ(horizon.content().requests().size(), asked);
}

TEST_P(LoadingPolicy, AFarTileDrawnAgainWithoutTheLabelsThatItGaveHasNoFartherTileLetGoForThem) {
    test::ManualClock clock;
    constexpr node::shape::PlaceCover kDraws{.indices = 6};
    // A tile of the horizon gives its labels; one farther than it comes later.
    auto [tiles, horizon, nearest, far] = tiltedSteeply();
    const TileKey farthest = far[0];
    const TileKey giver = *std::ranges::find_if(far, [&](const TileKey& key) {
        return cover().distanceOf(key) < cover().distanceOf(farthest);
    });
    const auto deliverHorizon = [&](const RoomShortfall& giverLacks, const RoomShortfall& held) {
        for (const TileKey& key : horizon.pending()) {
            if (key == giver) {
                horizon.deliver(key, giverLacks, kDraws, held);
            } else if (key != farthest) {
                horizon.deliver(key);
            }
        }
    };
    const auto deliverFarthest = [&] {
        // Holding labels, which come free for it alone.
        auto rest = leaveLabelsFree(kLacked);
        horizon.deliver(farthest, {}, kDraws, {.labelBytes = kLacked});
        _map.draw();
        return rest;
    };
    deliverHorizon({}, {.labelBytes = kLacked});
    _map.draw();
    auto others = leaveLabelsFree(0);
    tiles.deliver(nearest, {.labelBytes = kLacked});
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
    }
    ASSERT_THAT(horizon.held(), Not(Contains(giver)));
    ASSERT_THAT(tiles.pending(), Contains(nearest));
    tiles.deliver(nearest, {}, {}, {.labelBytes = kLacked});
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
    }
    ASSERT_THAT(horizon.pending(), Contains(giver));
    horizon.deliver(giver, {.labelBytes = kLacked}, kDraws);
    _map.draw();
    ASSERT_THAT(horizon.drawn(), Contains(giver));
    others.reset();
    others = deliverFarthest();

    // Lacking its labels, it waits for them in its turn: the farther tile keeps its own.
    for (int turn = 0; turn < 3; ++turn) {
        nextTurn(clock);
        EXPECT_THAT(horizon.held(), Contains(farthest)) << turn;
        EXPECT_THAT(horizon.drawn(), Contains(giver)) << turn;
        EXPECT_THAT(tiles.held(), Contains(nearest)) << turn;
    }

    // Once it is gone, its mark is too: the camera looks away and back, and read afresh lacking
    // its labels, it has the farther tile let go for them.
    const auto away = _map.tileSystem().getTileCenter({13, giver.row, giver.column + 40}).xy();
    _map.lookAtLevel(away, 13, /*tilt=*/60);
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
    }
    if (horizon.held().contains(giver)) {
        return;  // Kept on show while away: it is held without its labels still.
    }
    others.reset();
    _map.lookAtLevel(_map.tileSystem().getTileCenter(kParent).xy(), 13, /*tilt=*/60);
    _map.draw();
    tiles.deliverAll();
    horizon.deliver(farthest, {}, kDraws, {.labelBytes = kLacked});
    others = leaveLabelsFree(0);
    deliverHorizon({.labelBytes = kLacked}, {});
    _map.draw();
    ASSERT_THAT(horizon.held(), Contains(giver));
    bool isLetGo = !horizon.held().contains(farthest);
    for (int turn = 0; turn < 3 && !isLetGo; ++turn) {
        nextTurn(clock);
        isLetGo = !horizon.held().contains(farthest);
    }
    EXPECT_TRUE(isLetGo) << "back in view, it had the farther one let go for its labels";
}

TEST_P(LoadingPolicy, ATileThatMemoryRanOutForWhileItWasAddedIsAskedForAgainWhileTheCameraRests) {
    goTo(13);
    // Memory that runs out for one allocation, and memory that stays short for all that the
    // addition takes, down to the layer's and the policy's notes of the tile that it left out.
    for (const long burst : {1L, 1L << 20}) {
        FedLayer tiles = add(GetParam().make({}), 0, 21,
                             LayerFactory::CreateLayer("tiles " + std::to_string(burst)));
        deliverAllBut(tiles, kLastChild);
        // Its request ends, and what it brought is added as memory runs out.
        tiles.fail(kLastChild);
        {
            const auto shape = factory::ShapeFactory::CreateShape();
            const test::FailingAllocation failing(0, burst);
            tiles->addShape(kLastChild, shape);
            ASSERT_TRUE(failing.hasFailed());
        }
        ASSERT_FALSE(tiles->getContentTiles().contains(kLastChild)) << burst;
        ASSERT_THAT(tiles.pending(), IsEmpty()) << burst;

        _map.draw();
        _map.draw();
        EXPECT_THAT(tiles.pending(), ElementsAre(kLastChild)) << burst;
        tiles.deliver(kLastChild);
        _map.draw();
        EXPECT_THAT(tiles.drawn(), Contains(kLastChild)) << burst;
        _map.draw();
        EXPECT_THAT(tiles.pending(), IsEmpty()) << "asked for once, " << burst;
    }
}

TEST_P(LoadingPolicy, ATileThatMemoryRanOutForAsItsLayerFirstLookedForItsRoomIsAskedForAgain) {
    goTo(13);
    const auto collector = std::make_shared<traverser::ShapeCollector>();
    // Each allocation of the layer's first look at a tile that lacks room fails in turn, the room
    // that it lacks being free.
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        FedLayer tiles = add(GetParam().make({}), 0, 21,
                             LayerFactory::CreateLayer("tiles " + std::to_string(allowed)));
        deliverAllBut(tiles, kLastChild);
        tiles.deliver(kLastChild, {.meshBytes = kLacked});
        ASSERT_TRUE(tiles->getContentTiles().contains(kLastChild));
        ASSERT_THAT(tiles.pending(), IsEmpty());
        {
            const test::FailingAllocation failing(allowed);
            try {
                tiles->extractVisibleShape(collector.get());
            } catch (const std::bad_alloc&) {
                // The frame goes on without it.
            }
            failed = failing.hasFailed();
        }
        _map.draw();
        _map.draw();
        EXPECT_THAT(tiles.pending(), ElementsAre(kLastChild)) << "allocation " << allowed;
    }
}

TEST_P(LoadingPolicy,
       AFarTileLetGoAsMemoryRanOutIsAskedForAgainOnceItsRoomIsBackWhileTheCameraRests) {
    constexpr RoomShortfall kHeld{.meshBytes = 3 * kLacked};
    const auto collector = std::make_shared<traverser::ShapeCollector>();
    // Each allocation of the look at which the foreground's tile has the horizon's let go for it
    // fails in turn.
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        auto [tiles, horizon, nearest, farthest] = tiltedWithAFarTileThatHolds(kHeld);
        _map.draw();
        ASSERT_THAT(horizon.held(), Contains(farthest));
        auto others = leaveFree(0);
        tiles.deliver(nearest, {.meshBytes = kLacked});
        {
            const test::FailingAllocation failing(allowed);
            try {
                tiles->extractVisibleShape(collector.get());
            } catch (const std::bad_alloc&) {
                // The frame goes on without it.
            }
            failed = failing.hasFailed();
        }
        for (int frame = 0; frame < 3; ++frame) {
            _map.draw();
        }
        if (!failed) {
            ASSERT_THAT(horizon.held(), Not(Contains(farthest))) << "it was let go";
        }
        if (tiles.pending().contains(nearest)) {
            tiles.deliver(nearest, {}, {}, {.meshBytes = kLacked});
        }
        // With the room back and the camera at rest, the horizon's tile is asked for again.
        others.reset();
        for (int frame = 0; frame < 3; ++frame) {
            _map.draw();
        }
        EXPECT_TRUE(horizon.held().contains(farthest) || horizon.pending().contains(farthest))
            << "allocation " << allowed;
        _map.scene().removeLayer("tiles");
        _map.scene().removeLayer("horizon");
    }
}

TEST_P(LoadingPolicy, DisablingCancelsAndEmptiesAndResettingStartsAnew) {
    FedLayer tiles = add(GetParam().make({}));
    loadAt(tiles, 12);
    goTo(13);
    deliverAllBut(tiles, kLastChild);

    tiles->reset();
    EXPECT_THAT(tiles.held(), IsEmpty());
    EXPECT_THAT(tiles.pending(), testing::IsSupersetOf(kChildren));

    deliverAllBut(tiles, kLastChild);
    tiles->setEnable(false);
    goTo(14);
    EXPECT_THAT(tiles.pending(), IsEmpty());
    EXPECT_THAT(tiles.held(), IsEmpty());
}

TEST_P(LoadingPolicy, ALayerThatIsDroppedWhileLoadingIsNeverCalledBack) {
    std::optional<FedLayer> tiles = add(GetParam().make({}));
    const auto content =
        std::static_pointer_cast<test::HandFedContent>((*tiles)->getContentManager());
    goTo(12);
    _map.scene().removeLayer("tiles");
    tiles.reset();

    goTo(13);
    EXPECT_THAT(content->pending(), IsEmpty());
}

// Two vector layers of one view, each of whose tiles covers its place seven twelfths of what it may
// take.
TEST_P(CoverPolicy,
       WhileItsTilesWaitForRoomALayerAsksForOneOfANewLevelAndTheRestInTurnOnceTheyFit) {
    goTo(13);
    FedLayer first = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("first"));
    FedLayer second = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("second"));
    const terrain::CoverTable& table = _map.terrain().getCover();
    for (const TileKey& key : kChildren) {
        first.deliver(key, {}, kCover);
        second.deliver(key, {}, kCover);
    }
    _map.draw();
    EXPECT_DOUBLE_EQ(table.coveredAt(kLastChild).times, kCover.times) << "the second's tiles wait";

    goTo(14);
    const TileKeys wanted = first.pending();
    ASSERT_GT(wanted.size(), 1u);
    ASSERT_EQ(second.pending().size(), 1u) << "one, to see what the tiles of the level draw";
    for (const TileKey& key : wanted) {
        first.deliver(key, {}, kCover);
    }
    second.deliver(*second.pending().begin(), {}, kCover);
    _map.draw();
    _map.draw();
    EXPECT_THAT(second.pending(), IsEmpty()) << "the rest would wait as it does";

    // The first layer gives its places back: each of the rest is asked for in its turn.
    first->setEnable(false);
    _map.draw();
    EXPECT_EQ(second.pending().size(), wanted.size() - 1);
    for (const TileKey& key : second.pending()) {
        second.deliver(key, {}, kCover);
    }
    _map.draw();
    EXPECT_EQ(second.held(), wanted);
    for (const TileKey& key : wanted) {
        EXPECT_DOUBLE_EQ(table.coveredAt(key).times, kCover.times) << "drawn";
    }

    // A layer whose tiles never waited asks for every tile at once.
    first->setEnable(true);
    EXPECT_EQ(first.pending(), wanted);
}

TEST_P(CoverPolicy, ATileWhosePlaceMemoryRanOutForAsItCameBackIsDrawnWhileTheCameraRests) {
    test::ManualClock clock;  // Stands: nothing is looked at again by the clock.
    // Each allocation of the frame in which the waiting tile's place comes back fails in turn.
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        auto [first, second, wanted] = twoLayersWaitingAtLevel14();
        const terrain::CoverTable& table = _map.terrain().getCover();
        // The rest are asked for at their latest, and wait as they come: nothing is looked at
        // again by a time now.
        clock.advance(VyrLayer::kAskedAtLatest);
        ASSERT_TRUE(_map.frame());
        deliverAsked(second);
        ASSERT_EQ(second.held(), wanted);
        for (const TileKey& key : wanted) {
            ASSERT_DOUBLE_EQ(table.coveredAt(key).times, kCover.times) << "it waits";
        }
        // The first layer gives its places back.
        first->setEnable(false);
        {
            const test::FailingAllocation failing(allowed);
            try {
                _map.frame();
            } catch (const std::bad_alloc&) {
                // The frame goes on without it.
            }
            failed = failing.hasFailed();
        }
        _map.frame();
        clock.advance(VyrLayer::kAskedAtLatest);
        for (int frame = 0; frame < 3; ++frame) {
            _map.frame();
        }
        for (const TileKey& key : wanted) {
            EXPECT_DOUBLE_EQ(table.coveredAt(key).times, kCover.times)
                << "drawn, allocation " << allowed;
        }
        _map.scene().removeLayer("first");
        _map.scene().removeLayer("second");
    }
}

TEST_P(CoverPolicy, ALayerWhoseTilesWaitAsksForTheNearestOfANewLevelToSeeWhatItDraws) {
    goTo(13, /*tilt=*/50);
    FedLayer first = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("first"));
    FedLayer second = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("second"));
    deliverAsked(first);
    deliverAsked(second);

    goTo(14, /*tilt=*/50);
    const TileKeys wanted = first.pending();
    ASSERT_GT(wanted.size(), 2u);
    const TileKey nearest = nearestAndFarthest(wanted).first;
    EXPECT_THAT(second.pending(), ElementsAre(nearest));
}

TEST_P(CoverPolicy, ATiltedViewAsksForEachTileWithHowFarItsGroundIsFromTheCamera) {
    goTo(14, /*tilt=*/50);
    FedLayer tiles = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("tiles"));
    const TileKeys asked = tiles.pending();
    ASSERT_GT(asked.size(), 2u);
    const auto [nearest, farthest] = nearestAndFarthest(asked);
    ASSERT_LT(cover().distanceOf(nearest), cover().distanceOf(farthest));
    for (const content::LoadingOption& request : tiles.content().requests()) {
        EXPECT_DOUBLE_EQ(request.distance, cover().distanceOf(request.tileKey));
    }
}

// A tile that lacks room and waits at its place for the bounds of the view's cover would draw
// nothing with a farther tile's room, which would be read again: it takes none, and one that is
// drawn at that place takes it.
TEST_P(CoverPolicy, ANearTileThatLacksRoomAndWaitsAtItsPlaceTakesNoneOfAFartherTilesRoom) {
    constexpr RoomShortfall kHeld{.meshBytes = 3 * kLacked};
    goTo(13, /*tilt=*/50);
    FedLayer first = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("first"));
    const auto [nearest, farthest] = nearestAndFarthest(first.pending());
    ASSERT_LT(cover().distanceOf(nearest), cover().distanceOf(farthest));
    for (const TileKey& key : first.pending()) {
        first.deliver(key, {}, kCover, key == farthest ? kHeld : RoomShortfall{});
    }
    _map.draw();
    ASSERT_THAT(first.drawn(), Contains(farthest));
    const std::size_t asked = first.content().requests().size();
    auto others = leaveFree(0);

    // Its place holds the first layer's tile, and it covers too much to be drawn beside it.
    FedLayer second = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("second"));
    ASSERT_THAT(second.pending(), Contains(nearest));
    second.deliver(nearest, {.meshBytes = kLacked}, kCover);
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
    }
    ASSERT_EQ(cover().waitingOf(second.layer().get(), nearest).wait,
              terrain::CoverTable::Wait::Place);
    EXPECT_THAT(first.held(), Contains(farthest));
    EXPECT_THAT(first.drawn(), Contains(farthest));
    EXPECT_EQ(first.content().requests().size(), asked);

    // Nor one drawn there without most of its meshes, which read whole would draw past what the
    // place may draw beside its dense tile, and would wait there.
    FedLayer dense = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("dense"));
    FedLayer part = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("part"));
    ASSERT_THAT(dense.pending(), Contains(nearest));
    ASSERT_THAT(part.pending(), Contains(nearest));
    dense.deliver(nearest, {}, {.times = 1, .indices = 2 * terrain::kMaxViewIndices});
    part.deliver(nearest, {.meshBytes = kLacked},
                 {.times = 1, .indices = 6, .wholeIndices = terrain::kMaxViewIndices});
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
    }
    ASSERT_THAT(part.drawn(), Contains(nearest));
    EXPECT_THAT(first.held(), Contains(farthest));
    EXPECT_EQ(first.content().requests().size(), asked);

    // One that is drawn there takes it.
    FedLayer third = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("third"));
    third.deliver(nearest, {.meshBytes = kLacked}, {.times = 1, .indices = 6});
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
    }
    EXPECT_THAT(third.drawn(), Contains(nearest));
    EXPECT_THAT(first.held(), Not(Contains(farthest)));
}

// A tilted view shows tiles of several levels, each of which waits as it comes.
TEST_P(CoverPolicy, ALayerWhoseTilesWaitAsksForOneOfEachLevelOnceWhileTheCameraRests) {
    test::ManualClock clock;  // Stands: nothing is asked for by the clock.
    goTo(13, /*tilt=*/60);
    FedLayer first = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("first"));
    FedLayer second = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("second"));
    deliverAsked(first);
    deliverAsked(second);  // They wait.
    goTo(14, /*tilt=*/60);
    deliverAsked(first);

    std::map<int, int> askedOfLevel;
    for (int round = 0; round < 10; ++round) {
        for (const TileKey& key : deliverAsked(second)) {
            ++askedOfLevel[key.level];
        }
    }
    ASSERT_GE(askedOfLevel.size(), 2u) << "tiles of two levels at least";
    for (const auto& [level, asked] : askedOfLevel) {
        EXPECT_EQ(asked, 1) << "of level " << level;
    }
}

TEST_P(CoverPolicy, ATileAskedForLaterIsAskedForAtItsLatestWhileTheCameraRests) {
    test::ManualClock clock;
    auto [first, second, wanted] = twoLayersWaitingAtLevel14();
    ASSERT_THAT(second.pending(), IsEmpty());
    EXPECT_FALSE(_map.frame()) << "nothing has changed";

    clock.advance(VyrLayer::kAskedAtLatest);
    EXPECT_TRUE(_map.frame());
    EXPECT_EQ(second.pending().size(), wanted.size() - 1);
}

TEST_P(CoverPolicy, ATileAskedForLaterWhileMemoryRunsShortIsAskedForOnceItHasPassed) {
    test::ManualClock clock;
    auto [first, second, wanted] = twoLayersWaitingAtLevel14();
    ASSERT_THAT(second.pending(), IsEmpty());

    // Their turn comes while no request can start.
    first->setEnable(false);
    second.content().refuseLoads(true);
    EXPECT_NO_THROW(_map.draw());
    EXPECT_THAT(second.pending(), IsEmpty());
    second.content().refuseLoads(false);
    clock.advance(VyrLayer::kAskedAtLatest);
    EXPECT_TRUE(_map.frame()) << "while the camera rests";
    EXPECT_EQ(second.pending().size(), wanted.size() - 1);
}

// A layer asks its policy for every tile that it lacks outside a frame, once memory too short to
// remember a tile that it left out has passed: the tiles that then wait to be asked for later are
// looked at in a frame of their own, though the camera rests.
TEST_P(CoverPolicy, ATileAskedForLaterOutsideAFrameIsAskedForAtItsLatestWhileTheCameraRests) {
    test::ManualClock clock;
    auto [first, second, wanted] = twoLayersWaitingAtLevel14();
    clock.advance(VyrLayer::kAskedAtLatest);
    ASSERT_TRUE(_map.frame());
    const TileKeys asked = second.pending();
    ASSERT_EQ(asked.size(), wanted.size() - 1);
    for (const TileKey& key : asked) {
        second.fail(key);  // A service's bad minute.
    }
    _map.draw();
    ASSERT_THAT(second.pending(), IsEmpty());
    ASSERT_FALSE(_map.frame());

    second->getPolicy()->askForEveryLackingTile();
    EXPECT_THAT(second.pending(), IsEmpty()) << "their places are still full";
    EXPECT_TRUE(_map.frame()) << "a frame looks at them";
    clock.advance(VyrLayer::kAskedAtLatest);
    EXPECT_TRUE(_map.frame());
    EXPECT_EQ(second.pending(), asked);
}

// The first layer keeps its level 14 deeper down, so that the second's tiles of level 15 find no
// room under its tiles, which are as near as they: only the one asked for to see a level can ask.
TEST_P(CoverPolicy, AZoomThatCancelsTheTileAskedForToSeeALevelAsksForOneOfTheNewLevelAtOnce) {
    test::ManualClock clock;  // Stands: nothing is asked for by the clock.
    goTo(13);
    FedLayer first =
        add(GetParam().make({.keepMaxLevel = true}), 0, 14, LayerFactory::CreateVyrLayer("first"));
    FedLayer second = add(GetParam().make({}), 0, 21, LayerFactory::CreateVyrLayer("second"));
    deliverAsked(first);
    deliverAsked(second);  // They wait.
    goTo(14);
    deliverAsked(first);
    const TileKeys seeing = second.pending();
    ASSERT_EQ(seeing.size(), 1u) << "the one asked for to see what level 14 draws";

    goTo(15);  // Its node splits, and its request goes; the first keeps its level 14.
    ASSERT_THAT(second.pending(), Not(Contains(*seeing.begin())));
    _map.draw();
    const TileKeys asked = second.pending();
    ASSERT_EQ(asked.size(), 1u) << "one of level 15, at once";
    EXPECT_EQ(asked.begin()->level, 15);
}

TEST_P(CoverPolicy, AZoomThatCancelsTheTilesWhoseRoomWasClaimedGivesThatRoomToTheNewLevel) {
    test::ManualClock clock;  // Stands: no claim runs out.
    auto [first, second, wanted] = twoLayersWaitingAtLevel14();
    first->setEnable(false);
    _map.draw();
    ASSERT_EQ(second.pending().size(), wanted.size() - 1) << "the rest, each with its room claimed";

    goTo(15);  // Before they come: their nodes split, and their requests go.
    const TileKeys asked = second.pending();
    EXPECT_EQ(asked.size(), 4u) << "every tile of level 15 in view, in the room of those gone";
    for (const TileKey& key : asked) {
        EXPECT_EQ(key.level, 15);
    }
}

TEST_P(CoveringPolicy, TheParentStaysUntilTheLastChildHasAnswered) {
    for (const bool fails : {false, true}) {
        FedLayer tiles = add(GetParam().make({}));
        loadAt(tiles, 12);
        goTo(13);
        EXPECT_THAT(tiles.drawn(), ElementsAre(kParent));
        deliverAllBut(tiles, kLastChild);
        EXPECT_THAT(tiles.drawn(), Contains(kParent));

        TileKeys expected = kChildren;
        if (fails) {
            tiles.fail(kLastChild);
            expected.erase(kLastChild);
        } else {
            tiles.deliver(kLastChild);
        }
        _map.draw();
        EXPECT_EQ(tiles.drawn(), expected);
        EXPECT_THAT(tiles.held(), Not(Contains(kParent)));
    }
}

TEST_P(CoveringPolicy, TheChildrenStayUntilTheParentArrives) {
    FedLayer tiles = add(GetParam().make({}));
    loadAt(tiles, 13);
    goTo(12);
    deliverAllBut(tiles, kParent);
    _map.draw();
    EXPECT_EQ(tiles.drawn(), kChildren);

    tiles.deliver(kParent);
    _map.draw();
    EXPECT_THAT(tiles.drawn(), ElementsAre(kParent));
    EXPECT_THAT(tiles.held(), Not(Contains(kLastChild)));
}

TEST_P(CoveringPolicy, ChangingOnesMindWhileTilesLoadKeepsWhatIsThere) {
    FedLayer tiles = add(GetParam().make({}));
    loadAt(tiles, 13);
    for (const int level : {12, 13, 12, 10, 12, 15, 13}) {
        goTo(level);
        EXPECT_THAT(tiles.drawn(), testing::IsSupersetOf(kChildren)) << level;
    }
    EXPECT_THAT(tiles.pending(), Not(Contains(kLastChild)));
}

TEST_P(CoveringPolicy, NothingIsDrawnAboveTheMinimumLevel) {
    FedLayer tiles = add(GetParam().make({}), 13);
    loadAt(tiles, 13);
    loadAt(tiles, 12);
    EXPECT_THAT(tiles.drawn(), IsEmpty());
    loadAt(tiles, 13);
    EXPECT_EQ(tiles.drawn(), kChildren);
}

TEST_P(MaxLevelPolicy, TheLastLevelStandsForAllDeeperOnesHoweverTheCameraGetsThere) {
    const std::vector<int> routes[] = {{12, 13, 14, 17}, {12, 17}, {8, 17}, {17}};
    for (const auto& route : routes) {
        goTo(route.front());
        FedLayer tiles = add(GetParam().make({.keepMaxLevel = true}), 0, 12);
        for (const int level : route) {
            loadAt(tiles, level);
        }
        EXPECT_THAT(tiles.drawn(), ElementsAre(kParent)) << testing::PrintToString(route);
        for (const auto& request : tiles.content().requests()) {
            EXPECT_LE(request.tileKey.level, 12);
        }
    }
}

TEST_P(MaxLevelPolicy, ItsTilesOfTheLastLevelAreAsNearAsThePlacesBelowThemThatTheViewShows) {
    goTo(14);
    FedLayer tiles =
        add(GetParam().make({.keepMaxLevel = true}), 0, 12, LayerFactory::CreateVyrLayer("kept"));
    tiles.deliverAll();
    _map.draw();
    ASSERT_THAT(tiles.held(), Contains(kParent));
    const terrain::CoverTable& table = _map.terrain().getCover();
    const void* const layer = dynamic_cast<const VyrLayer*>(tiles.layer().get());
    EXPECT_LT(table.distanceOf(kParent, layer), std::numeric_limits<double>::infinity());
    EXPECT_EQ(table.distanceOf(kParent), std::numeric_limits<double>::infinity())
        << "a stand-in of another layer";
}

TEST_P(LoadingPolicy, ADisabledLayerLetsGoOfWhatItDrewAtOnce) {
    // With its tiles goes the room that they hold, which the next tile of another layer may need
    // while this view rests and draws no frame.
    FedLayer tiles = add(GetParam().make({}));
    tiles->setContentOption({.priority = LoadingPriority::High});
    loadAt(tiles, 12);
    ASSERT_FALSE(tiles.drawn().empty());
    tiles->setEnable(false);
    EXPECT_EQ(tiles.countLivingShapes(), 0u);
}

TEST_P(CoveringPolicy, ATileKeptUntilItsReplacementComesLooksForNoRoomUntilItIsWantedAgain) {
    auto [tiles, others] = withTheLastChildLackingRoom(GetParam().make({}));
    const int shrinks = tiles.content().shrinks();
    ASSERT_GE(shrinks, 1) << "while it is wanted, the memory cache gives back room for it";

    // Zoomed out, the children stay on show until their parent comes.
    goTo(12);
    _map.draw();
    ASSERT_THAT(tiles.pending(), Contains(kParent));
    ASSERT_EQ(tiles.drawn(), kChildren);
    const int kept = tiles.content().shrinks();
    for (int frame = 0; frame < 5; ++frame) {
        _map.draw();
    }
    EXPECT_EQ(tiles.content().shrinks(), kept) << "no memory cache gives back room for a tile "
                                                  "that is only kept";
    others.reset();
    _map.draw();
    _map.draw();
    EXPECT_THAT(tiles.pending(), Not(Contains(kLastChild))) << "nor is it asked for once room "
                                                               "comes";

    // Wanted again before the parent came, it is asked for again once there is room.
    others = leaveFree(kLacked - 1);
    goTo(13);
    _map.draw();
    EXPECT_THAT(tiles.pending(), Not(Contains(kLastChild)));
    others.reset();
    _map.draw();
    _map.draw();
    EXPECT_THAT(tiles.pending(), Contains(kLastChild));
}

TEST_F(Policy, SomeLetOldTilesGoAtOnce) {
    const struct {
        const char* why;
        std::shared_ptr<ILayerPolicy> policy;
        int maxLevel, from, to;
    } cases[] = {
        {"split", kVisible.make({}), 21, 12, 13},
        {"merged", kVisible.make({}), 21, 13, 12},
        {"kept for zooming in only", kKeeping.make({.zoomInOut = false}), 21, 13, 12},
        {"just past the last level", kKeeping.make({}), 12, 12, 13},
        {"far past the last level", kKeeping.make({}), 14, 12, 17},
    };
    for (const auto& c : cases) {
        FedLayer tiles = add(c.policy, 0, c.maxLevel);
        loadAt(tiles, c.from);
        ASSERT_THAT(tiles.held(), Not(IsEmpty())) << c.why;
        goTo(c.to);
        EXPECT_THAT(tiles.held(), IsEmpty()) << c.why;
    }
}

TEST_F(Policy, WaitingTilesAreDrawnOnRequestButNeverHeld) {
    const LayerPolicyOption drawWaiting{.drawWaitingContent = true};
    FedLayer plain = add(kKeeping.make({}));
    FedLayer eager = add(kKeeping.make(drawWaiting));
    FedLayer leaves = add(kLeaf.make({}));
    FedLayer vector = add(kKeeping.make(drawWaiting), 0, 21, LayerFactory::CreateVyrLayer("v"));
    for (FedLayer* tiles : {&plain, &eager, &leaves, &vector}) {
        loadAt(*tiles, 12);
    }
    int announcements = 0;
    const auto added = vector->subscribe(LayerEventType::ContentAdded, [&] { ++announcements; });

    goTo(13);
    for (FedLayer* tiles : {&plain, &eager, &leaves, &vector}) {
        tiles->deliver(kLastChild);
        _map.draw();
        EXPECT_THAT(tiles->held(), Not(Contains(kLastChild)));
    }
    EXPECT_THAT(plain.drawn(), ElementsAre(kParent));
    EXPECT_EQ(eager.drawn(), withParent({kLastChild}));
    EXPECT_EQ(leaves.drawn(), withParent({kLastChild}));
    EXPECT_EQ(announcements, 0);
}

TEST_F(Policy, TilesOutOfViewAreLoadedLastAndSkipTheMemoryCache) {
    _map.lookAtLevel({14135126.0, 4518366.0}, 13);
    FedLayer leaves = add(kLeaf.make({}));
    FedLayer adjacent = add(LayerFactory::CreateVisibleAndAdjacentNode({}, 3));
    _map.draw();

    for (const FedLayer* tiles : {&leaves, &adjacent}) {
        std::set<LoadingPriority> seen;
        for (const auto& request : tiles->content().requests()) {
            const auto& node = _map.tileSystem().findNode(request.tileKey);
            const LoadingPriority beside =
                tiles == &leaves ? LoadingPriority::High : LoadingPriority::Normal;
            EXPECT_EQ(request.priority, node->isInFrustum()      ? LoadingPriority::High
                                        : node->getLevel() == 13 ? beside
                                                                 : LoadingPriority::Low);
            EXPECT_EQ(request.memoryCache, request.priority != LoadingPriority::Low);
            seen.insert(request.priority);
        }
        EXPECT_EQ(seen.size(), tiles == &leaves ? 2u : 3u);
    }
    EXPECT_TRUE(
        std::ranges::is_sorted(leaves.content().requests(), {}, &content::LoadingOption::priority));
    EXPECT_EQ(leaves.pending().size(), _map.terrain().getTraverser()->getLeafNodes().size());
    EXPECT_EQ(adjacent.pending().begin()->level, 10);
}

TEST_F(Policy, AdjacentTilesAreDrawnCoarseFirst) {
    FedLayer tiles = add(kAdjacent.make({}));
    loadAt(tiles, 12);
    goTo(13);
    tiles.deliver(kLastChild);
    _map.draw();
    EXPECT_THAT(tiles.drawingOrder(), ElementsAre(kParent, kLastChild));
}

TEST_F(Policy, AutoRemovalKeepsOnlyWhatIsInViewAndGivesUpAboveItsLevel) {
    goTo(12);
    FedLayer shapes = add(LayerFactory::CreateAutoRemoveUnvisibleContent({}), 12);
    const auto near = test::makePickableShape({test::makeSquareChunk("near", 10, 0)});
    near->setPosition(_map.tileSystem().getTileCenter(kParent));
    near->updateTransform();
    shapes->addShape(kParent, near);
    shapes->addShape({}, test::makePickableShape({test::makeSquareChunk("far", 10, 0)}));

    _map.draw();
    EXPECT_THAT(shapes.held(), ElementsAre(kParent));
    goTo(11);
    EXPECT_FALSE(shapes->getEnable());
}

TEST_F(Policy, ATerrainOverlayKeepsItsOwnPolicy) {
    FedLayer tiles =
        add(kVisible.make({}), 0, 21, factory::MapLayerFactory::CreateTerrainOverlayLayer("o"));
    loadAt(tiles, 13);
    goTo(12);
    EXPECT_EQ(tiles.drawn(), kChildren);
}

TEST_F(Policy, ATerrainOverlayCanBeLimitedToTheTilesOfTheGround) {
    FedLayer tiles =
        add(kVisible.make({}), 0, 21, factory::MapLayerFactory::CreateTerrainOverlayLayer("o"));
    loadAt(tiles, 13);
    const TileKey grounded = *kChildren.begin();
    _map.terrain().getTerrainLayer()->addShape(grounded, test::makePickableShape({}));

    const auto collector = std::make_shared<traverser::ShapeCollector>();
    dynamic_cast<TerrainOverlayPolicy&>(*tiles->getPolicy()).extractVisibleShape(collector);
    ASSERT_EQ(collector->getRenderableCount(), 1u);
    EXPECT_EQ(collector->getRenderables()[0],
              tiles->getContentTiles().at(grounded)->getMeshes()[0]->getRenderables()[0]);
}

/// Makes a square of any bytes.
class SquareReader final : public content::reader::TypeReaderBase {
public:
    SquareReader() : TypeReaderBase("square") {}

    void read(const std::shared_ptr<content::ByteArray>&, const std::shared_ptr<content::ICommand>&,
              content::ContentCallback callback) override {
        callback(test::makePickableShape({test::makeSquareChunk("square", 1, 0)}));
    }
    std::shared_ptr<content::IObject> getNullData() const override { return nullptr; }
};

TEST_F(Policy, ADownloadedTileIsAnimatedButNotOneFromTheMemoryCache) {
    test::TestServer server;
    server.serve("/", "tile");
    const auto manager = test::makeContentManager(server);
    manager->addTypeReader(std::make_shared<SquareReader>());

    const auto layer = LayerFactory::CreateLayer("tiles");
    layer->setContentManager(manager);
    layer->setContentOption({.contentType = "square", .memoryCache = true});
    layer->setContentUriFunc(
        _map.tileSystem().getTileUriFunc(std::make_shared<terrain::TileUriFuncData>(
            terrain::TileUriFuncData{{server.url("/[z]/[x]/[y]")}, 0, ""})));
    layer->setLayerPolicy(kKeeping.make({.animator = LayerFactory::CreateShapeAnimator(
                                             _map.view(), {animation::ShapeAnimatorType::ScaleUp,
                                                           /*duration=*/100})}));
    _map.scene().addLayer(layer, false);
    goTo(12);

    const auto loadScale = [&] {
        layer->setEnable(true);
        EXPECT_TRUE(test::pumpUntil(*manager, [&] { return !layer->getContentTiles().empty(); }));
        return layer->getContentTiles().at(kParent)->getAbsoluteScale().z;
    };
    EXPECT_EQ(loadScale(), 0.01);
    _map.frame(50);
    EXPECT_GT(loadScale(), 0.5);
    layer->setEnable(false);
    EXPECT_EQ(loadScale(), 1.0);
    layer->release();
}

TEST(TileFamily, AgreesWithAComparisonOfEveryPair) {
    std::mt19937 random(7);
    const auto anyKey = [&] {
        const auto level = static_cast<int>(random() % 6);
        const auto index = [&] {
            return static_cast<int>(random() % (2u << level)) - (1 << level);
        };
        return TileKey{level, index(), index()};
    };
    const auto overlap = [](double a, int levelA, double b, int levelB) {
        return std::ldexp(a, -levelA) < std::ldexp(b + 1, -levelB) &&
               std::ldexp(b, -levelB) < std::ldexp(a + 1, -levelA);
    };

    constexpr int kFarOut = std::numeric_limits<int>::max();
    std::map<TileKey, int> tiles{{{3, kFarOut, kFarOut}, 0}, {{30, 0, -1}, 0}};
    for (int i = 0; i < 600; ++i) {
        tiles[anyKey()];
    }
    for (int i = 0; i < 300; ++i) {
        const TileKey key = anyKey();
        std::vector<TileKey> family;
        for (const auto& [other, unused] : tiles) {
            if (overlap(key.row, key.level, other.row, other.level) &&
                overlap(key.column, key.level, other.column, other.level)) {
                family.push_back(other);
            }
        }
        ASSERT_EQ(findFamily(tiles, key), family) << testing::PrintToString(key);
    }
}

}  // namespace

}  // namespace orvex::scene::layer::policy
