/*
 * Drives a LodLabelLayer and its pois through the public API and checks which calls reach a mocked
 * bridge. The fixture makes a map named "main" on the mock and adds layer "L"; a test then sets
 * its expectations first and makes the calls after, as gmock requires. Generated IDs, taken IDs
 * and lookups are settled on this side of the bridge, so a refused or unknown ID must send
 * nothing, while the log capture counts the messages that refusals leave.
 */
#include <orvex/maps/LabelManager.h>
#include <orvex/maps/OrvexMap.h>

#include "public_api/views/LanInterface.h"
#include "support/base/LogCapture.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::Optional;
using testing::SizeIs;
using Ids = std::vector<std::string>;

// The layer type that goes with the layer ID in bridge calls such as createPoi; calls with Lod in
// their own name, such as showAllLodPois, go without it.
constexpr std::int64_t kLod = 1;

// Keeps the order of the pois, so that ElementsAre checks the order as well. It reads through each
// pointer unchecked, so the list must hold no null.
Ids idsOf(const std::vector<std::shared_ptr<LodPoi>>& pois) {
    Ids ids;
    for (const auto& poi : pois) {
        ids.push_back(poi->itemID());
    }
    return ids;
}

// Compares badges by ID alone, in order and with duplicates counted; their other values are not
// looked at.
MATCHER_P(BadgeIds, ids, "") {
    Ids got;
    for (const PoiBadge& badge : arg) {
        got.push_back(badge.badgeID);
    }
    return got == Ids(ids);
}

// Member order matters: labels and map are initialised from bridge, and manager from map. The
// constructor body runs after all of them, so it can already add the layer.
class LodLayers : public testing::Test {
protected:
    LodLayers() {
        // Allows one creation for the whole test. A second createLodLabelLayer call, for "L" or
        // for another ID, would find no open expectation and fail.
        EXPECT_CALL(labels,
                    createLodLabelLayer(testing::AllOf(Field(&LodLabelLayerOptions::layerID, "L"),
                                                       Field(&LodLabelLayerOptions::radius, 40.0f)),
                                        "main", testing::_));
        layer = manager->addLodLabelLayer({.layerID = "L", .zOrder = 3, .radius = 40.0f});
    }

    PoiOptions named(const std::string& id) const { return {.styleID = "s", .itemID = id}; }

    test::LogCapture log;
    std::shared_ptr<test::MockBridge> bridge = std::make_shared<test::MockBridge>();
    test::MockLabelManager& labels = bridge->labels;
    std::shared_ptr<OrvexMap> map =
        LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
    std::shared_ptr<LabelManager> manager = map->getLabelManager();
    std::shared_ptr<LodLabelLayer> layer;
    const MapPoint here{127.0, 37.5};
};

// Without an itemID the layer joins "aglp", its own ID and a counter from 0, so the first two pois
// of "L" become aglpL0 and aglpL1.
TEST_F(LodLayers, MakeTheirOwnIdsAndSendTheirLayerTypeWithEveryPoi) {
    EXPECT_CALL(labels, createPoi("aglpL0", _, _, "L", kLod, "main", _));
    EXPECT_CALL(labels, createPoi("aglpL1", _, _, "L", kLod, "main", _));
    EXPECT_EQ(layer->addLodPoi({.styleID = "s"}, here)->itemID(), "aglpL0");
    EXPECT_EQ(layer->addLodPoi({.styleID = "s"}, here)->itemID(), "aglpL1");

    // One set of options serves three positions, so its itemID "ignored" cannot be used: the
    // counter goes on from 2 and gives aglpL2 to aglpL4, all in one createPois call.
    EXPECT_CALL(labels,
                createPois(ElementsAre("aglpL2", "aglpL3", "aglpL4"),
                           testing::A<const PoiOptions&>(), SizeIs(3), "L", kLod, "main", _));
    EXPECT_THAT(idsOf(layer->addLodPois(named("ignored"), std::vector(3, here))),
                ElementsAre("aglpL2", "aglpL3", "aglpL4"));

    // Grows only when the callback gets a null poi, so 1 shows both that it ran and that it heard
    // of the refusal. The createPoi expectation for aglpL0 is used up by now, so sending the poi
    // again would fail.
    int refused = 0;
    EXPECT_EQ(layer->addLodPoi(named("aglpL0"), here,
                               [&](const std::shared_ptr<LodPoi>& poi) { refused += !poi; }),
              nullptr);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(log.count("LodPoi ID already exists."), 1u);

    EXPECT_CALL(labels, removePoi("aglpL0", "L", kLod, "main", _));
    // Lists are cut down to the IDs that the layer holds before they cross: {"aglpL1", "unknown"}
    // is sent as aglpL1 alone.
    EXPECT_CALL(labels, removePois(ElementsAre("aglpL1"), "L", kLod, "main", _));
    EXPECT_CALL(labels, showPois(ElementsAre("aglpL2"), "L", kLod, false, false, "main", _));
    EXPECT_CALL(labels, hidePois(ElementsAre("aglpL3"), "L", kLod, "main"));
    EXPECT_CALL(labels, showAllLodPois("L", "main"));
    EXPECT_CALL(labels, hideAllLodPois("L", "main"));
    EXPECT_CALL(labels, setLodLabelLayerClickable(true, "L", "main"));
    EXPECT_CALL(labels, clearAllExitTransitionLodLabels("L", "main"));
    EXPECT_CALL(labels, setLayerZOrder(7, "L", kLod, "main"));
    EXPECT_CALL(labels, setLayerVisible(false, "L", kLod, "main"));
    EXPECT_CALL(labels, getLayerVisible("L", kLod, "main")).WillOnce(testing::Return(true));
    layer->removeLodPoi("aglpL0");
    layer->removeLodPois({"aglpL1", "unknown"});
    layer->showLodPois({"aglpL2", "unknown"});
    layer->hideLodPois({"aglpL3"});
    layer->showAllLodPois();
    layer->hideAllLodPois();
    layer->setClickable(true);
    layer->clearAllExitTransitionLodPois();
    layer->setZOrder(7);
    EXPECT_EQ(layer->zOrder(), 7);
    layer->setVisible(false);
    // The engine's answer and not the last value set: the mock says true right after
    // setVisible(false).
    EXPECT_TRUE(layer->visible());
    // When none of the IDs is found the result is nullopt, not an empty list.
    EXPECT_EQ(layer->getLodPois({"nothing"}), std::nullopt);

    EXPECT_CALL(labels, clearLabelLayerItems(Optional(std::string("L")), kLod, "main"));
    layer->clearAllItems();
    EXPECT_THAT(layer->getAllLodPois(), IsEmpty());
}

TEST_F(LodLayers, AndLabelLayersShareIdsAndTheFirstOfAnIdStays) {
    // The engine keeps the first layer of an id: a second of the other kind would be dead.
    EXPECT_CALL(labels, createLabelLayer(_, _, _)).Times(0);
    // An ID held by the other kind gives nullptr, as there is no layer of the wanted type to
    // return. An ID held by the same kind gives back the existing layer, as for "L" further down.
    EXPECT_EQ(manager->addLabelLayer({.layerID = "L"}), nullptr);
    EXPECT_EQ(log.count("LabelLayer L already exists."), 1u);
    EXPECT_EQ(manager->getLodLabelLayer("L"), layer);

    // gmock tries the newest expectation first, so "P" is let through here while the Times(0)
    // above still bars other IDs.
    EXPECT_CALL(labels, createLabelLayer(Field(&LabelLayerOptions::layerID, "P"), "main", _));
    const auto pois = manager->addLabelLayer({.layerID = "P"});
    EXPECT_EQ(manager->addLodLabelLayer({.layerID = "P"}), nullptr);
    EXPECT_EQ(log.count("LodLabelLayer P already exists."), 1u);
    EXPECT_EQ(manager->getLabelLayer("P"), pois);
    EXPECT_EQ(manager->addLodLabelLayer({.layerID = "L"}), layer);
    EXPECT_EQ(log.count("LodLabelLayer L already exists."), 1u);

    EXPECT_CALL(labels, removeLodLabelLayer(_, _)).Times(0);
    manager->removeLodLabelLayer("P");
    // An empty optional in place of a layer ID means all lod layers. "P" is of the other kind and
    // stays.
    EXPECT_CALL(labels, removeLodLabelLayer(std::optional<std::string>(), "main"));
    manager->clearAllLodLabelLayers();
    EXPECT_EQ(manager->getLodLabelLayer("L"), nullptr);
    EXPECT_EQ(manager->getLabelLayer("P"), pois);
}

TEST_F(LodLayers, HavePoisWhoseBadgeCallsAreSilentAndSentOncePerId) {
    EXPECT_CALL(labels, createPoi(_, _, _, _, _, _, _));
    const auto poi = layer->addLodPoi(named("p"), here);

    // The poi has no badges yet, so not even removeAllBadge has anything to send. The clearBadges
    // expectation set later takes over from this Times(0) once "a" and "b" are there.
    EXPECT_CALL(labels, removeBadges(_, _, _, _, _)).Times(0);
    EXPECT_CALL(labels, showBadges(_, _, _, _, _)).Times(0);
    EXPECT_CALL(labels, clearBadges(_, _, _, _)).Times(0);
    poi->removeBadge("never");
    poi->showBadge("never");
    poi->hideBadge("never");
    poi->removeAllBadge();

    // Of a, b, a the second a is dropped, and the addBadge of "a" that follows sends nothing more,
    // since only one addBadges call is allowed.
    EXPECT_CALL(labels, addBadges(BadgeIds(Ids{"a", "b"}), "p", "L", kLod, "main", _));
    poi->addBadges({{.badgeID = "a"}, {.badgeID = "b"}, {.badgeID = "a"}});
    poi->addBadge({.badgeID = "a"});
    EXPECT_CALL(labels, hideBadges(ElementsAre("a"), "p", "L", kLod, "main"));
    poi->hideBadges({"a", "never"});
    EXPECT_CALL(labels, clearBadges("p", "L", kLod, "main"));
    poi->removeAllBadge();
    EXPECT_EQ(log.count("badge"), 0u);

    EXPECT_CALL(labels, hidePois(ElementsAre("p"), "L", kLod, "main"));
    // A single poi is shown and hidden through the list calls, with a list of one. Both flags are
    // true for showWithAutoMove, where showLodPois sends false for both.
    EXPECT_CALL(labels, showPois(ElementsAre("p"), "L", kLod, true, true, "main", _));
    EXPECT_CALL(labels, setPoiRank(4, "p", "L", kLod, "main"));
    EXPECT_CALL(labels, getPoiIsShow("p", "L", kLod, "main")).WillOnce(testing::Return(true));
    poi->hide();
    poi->showWithAutoMove([] {});
    poi->setRank(4);
    EXPECT_TRUE(poi->isShow());
}

}  // namespace
}  // namespace orvex::maps
