/*
 * Drives level-of-detail label groups through a real engine. Labels are handed to a group, the
 * engine runs until its queued work is done, and the ids held by the tiles of several levels are
 * read back. Additions and removals only take effect during finishProcessing, so what is called
 * before that run decides what is still pending. The fixture supplies the groups, label data at a
 * place, and the key of the tile that holds a place at a given level.
 */
#include <gmock/gmock.h>

#include "app/api/label/ILodPointLabel.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/label/LodLabelGroup.h"
#include "scene/ISceneManager.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "support/engine_api/LabelRig.h"

namespace orvex::app::api::label {
namespace {

using test::LabelRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class LodGroups : public LabelRig {
protected:
    // The cast is unchecked, so it holds only as long as addLodGroup hands out LodLabelGroup
    // objects.
    std::shared_ptr<LodLabelGroup> addLod(const std::string& id, float radius = 20.0f) {
        LodLabelGroupData data;
        data.radius = radius;
        data.group.id = id;
        return std::static_pointer_cast<LodLabelGroup>(labels->addLodGroup(data));
    }

    PointLabelData at(const std::string& id, double x, double y, std::int64_t rank = 0) {
        auto data = poi(id, style);
        data.position = {x, y, 0.0};
        data.rank = rank;
        return data;
    }

    /// The tile of a level that holds a place.
    scene::TileKey tileOf(std::int32_t level, double x, double y) const {
        // The place is looked up once at level 17, and each coarser level halves row and column:
        // row 5, column 9 becomes row 2, column 4 at level 16. A level above 17 would get the key
        // of level 17 back.
        const auto& tiles = view->getSceneManager()->getTerrain()->getTileSystem();
        scene::TileKey key{17, tiles->getRow(17, y), tiles->getColumn(17, x)};
        while (key.level > level) {
            key = {key.level - 1, key.row / 2, key.column / 2};
        }
        return key;
    }

    std::shared_ptr<style::IPointLabelStyle> style = addStyle("s", {entry(0, 8)});
};

TEST_F(LodGroups, KeepAtMostTheirLimitInEachCoarseTileAndAllAtTheFinest) {
    const auto lod = addLod("many", 0.0f);
    // Over 4 x 4 tiles of level 17, ranked in no order.
    const double side =
        view->getSceneManager()->getTerrain()->getTileSystem()->getTileInfoPerLevel(17)->tileSize;
    // A grid of 100 by 100 labels over four tiles each way puts 25 by 25, or 625, in each tile of
    // level 17. The half step added to each position keeps labels off the tile borders: the 26th
    // column stands at 25.5 steps, the border at 25.
    const double step = 4 * side / 100;
    std::vector<PointLabelData> datas;
    for (int i = 0; i < 10'000; ++i) {
        datas.push_back(at("p" + std::to_string(i), (i % 100) * step + step / 2,
                           (i / 100) * step + step / 2, (i * 7919) % 1000));
    }
    int completions = 0;
    lod->addLabels(std::move(datas), [&] { ++completions; });
    engine.finishProcessing();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(lod->getTileLimit(), 128u);
    EXPECT_EQ(lod->getPromotionLimit(), 64u);

    std::size_t finest = 0;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            const double x = (column + 0.5) * side;
            const double y = (row + 0.5) * side;
            finest += lod->getTileLabelIds(tileOf(17, x, y)).size();
            EXPECT_LE(lod->getTileLabelIds(tileOf(16, x, y)).size(), 128u);
        }
    }
    // The finest level has no limit: 16 tiles of 625 labels give all 10,000.
    EXPECT_EQ(finest, 10'000u);
    // The tile of level 15 has four full children; coarser ones have one, which passes up half.
    EXPECT_EQ(lod->getTileLabelIds(tileOf(15, side, side)).size(), 128u);
    // Four children passing up 64 each offer 256 labels, which level 15 cuts to 128. It passes up
    // 64 in turn, and as no other child of level 14 holds labels, the number stays 64 down to
    // level 0.
    for (const std::int32_t level : {14, 8, 0}) {
        EXPECT_EQ(lod->getTileLabelIds(tileOf(level, side, side)).size(), 64u) << level;
    }
    EXPECT_EQ(labels->getLodGroup("many"), lod);
    // A taken id yields the group that already has it, with one log entry, so its labels are not
    // lost to a second call.
    EXPECT_EQ(labels->addLodGroup({.group = {.id = "many"}}), lod);
    EXPECT_EQ(log.count("A lod group with the same ID( many ) already exists."), 1u);
}

TEST_F(LodGroups, HoldFourTimesAsManyOnLargeTiles) {
    auto option = view->getSceneManager()->getTerrain()->getOption();
    // Changed before the group is created, so the group sees the new resolution from the start.
    // Both limits grow by the same factor: 128 to 512 and 64 to 256.
    option.visible_tile_resolution = 768.0;
    view->getSceneManager()->getTerrain()->setOption(option);
    const auto lod = addLod("large");
    EXPECT_EQ(lod->getTileLimit(), 512u);
    EXPECT_EQ(lod->getPromotionLimit(), 256u);
}

TEST_F(LodGroups, ThinAFirstBatchByDistanceButNotLabelsAddedOneByOne) {
    const auto batch = addLod("batch");
    // Both labels stand on one spot, within the radius of 20, so above the finest level only one
    // can stay: rank 9 beats rank 1.
    batch->addLabels({at("low", 5, 5, 1), at("high", 5, 5, 9)}, {});
    engine.finishProcessing();
    EXPECT_THAT(batch->getTileLabelIds(tileOf(16, 5, 5)), ElementsAre("high"));
    EXPECT_EQ(batch->getTileLabelIds(tileOf(17, 5, 5)).size(), 2u);

    const auto single = addLod("single");
    // Two single additions are not treated as a batch even when no frame passes between them, so
    // both labels reach every level checked.
    single->addLabel(at("low", 5, 5, 1), {});
    single->addLabel(at("high", 5, 5, 9), {});
    engine.finishProcessing();
    for (const std::int32_t level : {17, 16, 0}) {
        EXPECT_THAT(single->getTileLabelIds(tileOf(level, 5, 5)),
                    UnorderedElementsAre("high", "low"))
            << level;
    }
}

TEST_F(LodGroups, RemoveFromEveryLevelLaterAndCallBackOnlyForWhatTheyHeld) {
    const auto lod = addLod("lod");
    const auto kept = lod->addLabel(at("kept", 5, 5), {});
    lod->addLabel(at("gone", 5, 5), {});
    engine.finishProcessing();
    int removals = 0;
    lod->removeLabel("nothing", [&] { ++removals; });
    lod->removeLabels({}, [&] { ++removals; });
    // Only this call counts. An unknown id alone or an empty list never calls back, while a list
    // with at least one held id does, once for the whole list.
    lod->removeLabels({"gone", "nothing"}, [&] { ++removals; });
    EXPECT_EQ(removals, 0);
    engine.finishProcessing();
    EXPECT_EQ(removals, 1);
    for (const std::int32_t level : {17, 9, 0}) {
        EXPECT_THAT(lod->getTileLabelIds(tileOf(level, 5, 5)), ElementsAre("kept")) << level;
    }
    // An unknown id yields a placeholder rather than null, which is why the result can be used
    // without a check.
    EXPECT_TRUE(lod->getLabel("gone")->isPlaceholder());
    EXPECT_EQ(lod->getLabel("kept"), kept);
}

TEST_F(LodGroups, RemoveAMovedLabelFromTheTilesItWasAddedTo) {
    const auto lod = addLod("lod");
    const auto moved = lod->addLabel(at("moved", 5, 5), {});
    engine.finishProcessing();
    const double side =
        view->getSceneManager()->getTerrain()->getTileSystem()->getTileInfoPerLevel(17)->tileSize;
    // A tile of level 9 is 256 tiles of level 17 wide, so 600 of them reach a different tile at
    // both levels.
    const double far = 5 + 600 * side;
    // Nothing of the host moves a LOD POI yet; the engine's label can move all the same.
    const auto point = std::dynamic_pointer_cast<IPointLabel>(moved);
    ASSERT_TRUE(point);
    point->setPosition({far, far, 0.0});
    ASSERT_NE(tileOf(9, far, far), tileOf(9, 5, 5));
    int removals = 0;
    lod->removeLabel("moved", [&] { ++removals; });
    engine.finishProcessing();
    EXPECT_EQ(removals, 1);
    for (const std::int32_t level : {17, 9, 0}) {
        // A removal that looked up tiles by the label's present position would leave the id behind
        // in the old ones.
        EXPECT_THAT(lod->getTileLabelIds(tileOf(level, 5, 5)), IsEmpty()) << level;
        EXPECT_THAT(lod->getTileLabelIds(tileOf(level, far, far)), IsEmpty()) << level;
    }
}

TEST_F(LodGroups, ClearedWhileBuildingRunNoCompletionAndReleaseWhatTheyWereRemoving) {
    const auto lod = addLod("lod");
    const auto early = lod->addLabel(at("early", 5, 5), {});
    engine.finishProcessing();
    // Still pending when the group is cleared below, which must finish letting go of the label.
    lod->removeLabel("early", {});
    int completions = 0;
    lod->addLabels({at("a", 1, 1), at("b", 2, 2)}, [&] { ++completions; });
    lod->clearAllLabels();
    engine.finishProcessing();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(early->isInitialize()) << "a label whose removal was cut short is still let go";
    EXPECT_THAT(lod->getTileLabelIds(tileOf(17, 5, 5)), IsEmpty());

    // The layer goes on working, and goes in mid-build.
    lod->addLabel(at("c", 1, 1), [&] { ++completions; });
    engine.finishProcessing();
    EXPECT_EQ(completions, 1);
    // The count stays at 1 afterwards: removing the group drops the unfinished build together with
    // its completion.
    lod->addLabels({at("d", 1, 1)}, [&] { ++completions; });
    labels->removeLodGroup("lod");
    engine.finishProcessing();
    EXPECT_EQ(completions, 1);
}

TEST_F(LodGroups, ANewZOrderRedrawsAStillMap) {
    const auto lod = addLod("lod");
    lod->addLabel(at("p", 5, 5), {});
    engine.finishProcessing();
    int frames = 0;
    // Runs until a frame has nothing left to draw, so that the frame drawn after the change can
    // only come from the new z-order. The bound of 100 keeps a map that never settles from hanging
    // the test.
    while (engine.frame() && ++frames < 100) {
    }
    ASSERT_FALSE(engine.frame());
    lod->setZOrder(3);
    EXPECT_EQ(lod->getZOrder(), 3);
    EXPECT_TRUE(engine.frame());
}

}  // namespace
}  // namespace orvex::app::api::label
