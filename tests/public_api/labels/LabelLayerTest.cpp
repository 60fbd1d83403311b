/*
 * Checks how a label layer keeps its POIs, badges and wave texts, and which commands it sends to a
 * mock label manager. The layer settles ids itself, refusing or filtering them before a command
 * goes out, and some commands carry a callback through which the engine later reports what it
 * built. Tests save such a callback and call it themselves, so they decide what happens between
 * command and answer. Taps travel the other way, through the map to handlers and delegate. One
 * fixture with a single layer "L" on the map "main" serves all tests, and the log is read for
 * warnings about ids.
 */
#include <orvex/maps/LabelManager.h>
#include <orvex/maps/OrvexMap.h>

#include "public_api/views/LanInterface.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Optional;
using testing::Property;
using testing::SizeIs;
using Ids = std::vector<std::string>;

/// The ids of POIs, in their order.
Ids idsOf(const std::vector<std::shared_ptr<Poi>>& pois) {
    Ids ids;
    for (const auto& poi : pois) {
        // Each entry is dereferenced, so the list must not hold a null pointer.
        ids.push_back(poi->itemID());
    }
    return ids;
}

// Gives each test a fresh map with one empty layer "L". The layer's creation is already expected
// and done when the test body starts.
class LabelLayers : public testing::Test {
protected:
    LabelLayers() {
        // Stays in force for the whole test and allows one creation of "L", so a second command
        // for that id fails wherever it is sent.
        EXPECT_CALL(labels,
                    createLabelLayer(testing::Field(&LabelLayerOptions::layerID, "L"), "main", _));
        layer = map->getLabelManager()->addLabelLayer({.layerID = "L", .zOrder = 3});
    }

    PoiOptions named(const std::string& id) const { return {.styleID = "s", .itemID = id}; }

    // Declared first, so that it exists before the map is made and is destroyed after it.
    test::LogCapture log;
    std::shared_ptr<test::MockBridge> bridge = std::make_shared<test::MockBridge>();
    // A reference into the bridge, which must therefore be declared before it.
    test::MockLabelManager& labels = bridge->labels;
    std::shared_ptr<OrvexMap> map =
        LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
    std::shared_ptr<LabelLayer> layer;
    const MapPoint here{127.0, 37.5};
};

TEST_F(LabelLayers, MakeEachAutomaticIdOnceEvenAfterARemoval) {
    // Four automatic ids and one chosen by hand make the five creations.
    EXPECT_CALL(labels, createPoi(_, _, _, "L", 0, "main", _)).Times(5);
    EXPECT_CALL(labels, removePoi("agpL0", "L", 0, "main", _));
    EXPECT_EQ(layer->addPoi({.styleID = "s"}, here)->itemID(), "agpL0");
    EXPECT_EQ(layer->addPoi({.styleID = "s"}, here)->itemID(), "agpL1");
    // Takes by hand the id that the counter would give next, so the following automatic id skips
    // to "agpL3".
    layer->addPoi(named("agpL2"), here);
    EXPECT_EQ(layer->addPoi({.styleID = "s"}, here)->itemID(), "agpL3");
    layer->removePoi("agpL0");
    // The id is already gone, so this sends nothing; one removal is expected. Nor does the freed
    // "agpL0" come back: the next automatic id is "agpL4".
    layer->removePoi("agpL0");
    EXPECT_EQ(layer->addPoi({.styleID = "s"}, here)->itemID(), "agpL4");
}

TEST_F(LabelLayers, RefuseADuplicateIdAtOnceAndTellTheBridgeNothing) {
    EXPECT_CALL(labels, createPoi("a", _, _, _, _, _, _));
    const auto first = layer->addPoi(named("a"), here);
    int calls = 0;
    EXPECT_EQ(layer->addPoi(named("a"), here,
                            [&](const std::shared_ptr<Poi>& poi) { calls += poi == nullptr; }),
              nullptr);
    // The callback has run with null although the bridge was never asked, so a caller hears of the
    // refusal without waiting for the engine.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.count("Poi ID already exists."), 1u);
    EXPECT_EQ(layer->getPoi("a"), first);
}

TEST_F(LabelLayers, PassDuplicatesOfABatchOnButReturnOnlyWhatIsNew) {
    layer->removeAllItems();
    EXPECT_CALL(labels, createPoi(_, _, _, _, _, _, _));
    layer->addPoi(named("old"), here);
    // Ids go out in the order of the batch, with "old" among them and the empty id filled in as
    // "agpL0". The result leaves "old" out, so its indices do not match those of the batch. The
    // typed matcher picks the overload that takes one set of options per POI.
    EXPECT_CALL(labels, createPois(ElementsAre("new", "old", "agpL0"),
                                   testing::A<const std::vector<PoiOptions>&>(), SizeIs(3), "L", 0,
                                   "main", _));
    const auto made =
        layer->addPois(std::vector{named("new"), named("old"), PoiOptions{}}, std::vector(3, here));
    ASSERT_TRUE(made.has_value());
    EXPECT_THAT(idsOf(*made), ElementsAre("new", "agpL0"));

    EXPECT_CALL(labels,
                createPois(SizeIs(1), testing::A<const std::vector<PoiOptions>&>(), _, _, _, _, _));
    // With nothing new the batch is still sent, but the result is nullopt and not an empty list.
    // Unlike a single addPoi, it logs no duplicate.
    EXPECT_EQ(layer->addPois(std::vector{named("old")}, std::vector{here}), std::nullopt);
    EXPECT_FALSE(log.contains("already exists"));

    EXPECT_CALL(labels, createPois(ElementsAre("agpL1", "agpL2"), testing::A<const PoiOptions&>(),
                                   _, _, _, _, _));
    // One set of options for two positions makes two POIs. The given id cannot serve both, so it
    // is passed over and each gets an automatic one. This overload returns a plain list, not an
    // optional.
    EXPECT_THAT(idsOf(layer->addPois(named("ignored"), {here, here})),
                ElementsAre("agpL1", "agpL2"));
}

TEST_F(LabelLayers, GiveABatchsCallbackThePoisThatTheLayerStillHolds) {
    bridge::MapLabelManagerProtocol::BatchBuilt done;
    // Argument 6, counted from zero, is the batch's callback. Saving it lets the test act between
    // the command and the engine's answer.
    EXPECT_CALL(labels, createPois(_, testing::A<const PoiOptions&>(), _, _, _, _, _))
        .WillOnce(testing::SaveArg<6>(&done));
    std::optional<std::vector<std::shared_ptr<Poi>>> given;
    const auto made =
        layer->addPois({.styleID = "s"}, {here, here}, [&](const auto& pois) { given = pois; });
    EXPECT_CALL(labels, removePoi("agpL0", "L", 0, "main", _));
    // Happens while the batch is still under way. The answer below says that both were built, yet
    // just "agpL1" is passed on, because the layer no longer holds "agpL0".
    layer->removePoi(made[0]->itemID());
    ASSERT_TRUE(done);
    const bool both[] = {true, true};
    done(both);
    ASSERT_TRUE(given.has_value());
    EXPECT_THAT(idsOf(*given), ElementsAre("agpL1"));
    // Removed from the layer, though the host still holds it: nobody draws it.
    given = std::vector<std::shared_ptr<Poi>>{};
    layer->removeAllItems();
    // Plays the same answer again with no POI of the batch left. The list set beforehand is empty,
    // so the check can tell nullopt from an empty result.
    done(both);
    EXPECT_EQ(given, std::nullopt) << "none left";
}

TEST_F(LabelLayers, GiveABatchsCallbackOnlyThePoisThatWereBuiltAndForgetTheOthers) {
    bridge::MapLabelManagerProtocol::BatchBuilt done;
    EXPECT_CALL(labels, createPois(_, testing::A<const std::vector<PoiOptions>&>(), _, _, _, _, _))
        .WillOnce(testing::SaveArg<6>(&done));
    EXPECT_CALL(labels, createPoi("old", _, _, _, _, _, _));
    const auto old = layer->addPoi(named("old"), here);
    std::optional<std::vector<std::shared_ptr<Poi>>> given;
    const auto made = layer->addPois(std::vector{named("a"), named("old"), named("b")},
                                     std::vector(3, here), [&](const auto& pois) { given = pois; });
    ASSERT_TRUE(made.has_value());
    ASSERT_TRUE(done);
    // The engine's answer for "old" is of the POI that it had, which is not this batch's.
    const bool built[] = {false, false, true};
    // The flags follow the order of the batch: "a" and "old" false, "b" true. "a" is dropped from
    // the layer, while "old" stays, as it was added before and its flag does not count for this
    // batch.
    done(built);
    ASSERT_TRUE(given.has_value());
    EXPECT_THAT(idsOf(*given), ElementsAre("b"));
    EXPECT_EQ(layer->getPoi("a"), nullptr);
    EXPECT_EQ(layer->getPoi("old"), old);
    // The result holds "a" and "b" without "old", so "b" is at index 1 here though it was third in
    // the batch.
    EXPECT_EQ(layer->getPoi("b"), made->at(1));
}

TEST_F(LabelLayers, SendListsOfTheIdsThatTheyHold) {
    EXPECT_CALL(labels, createPoi(_, _, _, _, _, _, _)).Times(2);
    layer->addPoi(named("a"), here);
    layer->addPoi(named("b"), here);
    // The ids keep the order of the request, and the unknown "x" is left out. The two flags say
    // that neither an automatic move nor a callback is asked for.
    EXPECT_CALL(labels, showPois(ElementsAre("b", "a"), "L", 0, false, false, "main", _));
    // When no id is left after filtering, the command still goes out with an empty list.
    EXPECT_CALL(labels, hidePois(IsEmpty(), "L", 0, "main"));
    EXPECT_CALL(labels, removePois(ElementsAre("a"), "L", 0, "main", _));
    EXPECT_CALL(labels, removePois(IsEmpty(), "L", 0, "main", _));
    layer->showPois({"x", "b", "a"});
    layer->hidePois({"x"});
    layer->removePois({"a", "x"});
    // "a" left the layer with the call before, so this one sends the empty list.
    layer->removePois({"a"});

    // Unknown ids are skipped, but a repeated one is answered each time: "b" comes back twice. If
    // none is found the result is nullopt.
    const auto found = layer->getPois({"b", "zz", "b"});
    ASSERT_TRUE(found.has_value());
    EXPECT_THAT(idsOf(*found), ElementsAre("b", "b"));
    EXPECT_EQ(layer->getPois({"zz"}), std::nullopt);

    EXPECT_CALL(labels, setLayerZOrder(5, "L", 0, "main"));
    layer->setZOrder(5);
    EXPECT_EQ(layer->zOrder(), 5);
    EXPECT_CALL(labels, clearLabelLayerItems(Optional(std::string("L")), 0, "main"));
    layer->clearAllItems();
    EXPECT_THAT(layer->getAllPois(), IsEmpty());
}

TEST_F(LabelLayers, KeepOneLayerOfAnIdAndClearOnlyTheirKind) {
    const auto& manager = map->getLabelManager();
    // Adding an id again returns the existing layer with a warning. The new options are ignored,
    // so the z-order stays 3 and does not become 9.
    EXPECT_EQ(manager->addLabelLayer({.layerID = "L", .zOrder = 9}), layer);
    EXPECT_EQ(log.count("LabelLayer L already exists."), 1u);
    EXPECT_EQ(layer->zOrder(), 3);

    EXPECT_CALL(labels, removeLabelLayer(Optional(std::string("L")), "main"));
    manager->removeLabelLayer("L");
    // The layer is gone already, so no second command is sent.
    manager->removeLabelLayer("L");
    EXPECT_EQ(manager->getLabelLayer("L"), nullptr);
    // The same command without an id stands for all layers. It is sent even though the test's one
    // layer has been removed.
    EXPECT_CALL(labels, removeLabelLayer(std::optional<std::string>(), "main"));
    manager->clearAllLabelLayers();
}

TEST_F(LabelLayers, SendNothingOnceTheirMapHasGone) {
    // The lambda is called on the spot, which puts the expectation in front of the addPoi that
    // initializes the constant.
    const auto poi = [&] {
        EXPECT_CALL(labels, createPoi(_, _, _, _, _, _, _));
        return layer->addPoi(named("a"), here);
    }();
    map.reset();
    EXPECT_EQ(layer->addPoi(named("b"), here), nullptr);
    poi->show();
    poi->setRank(3);
    // Without a map the POI answers with fallbacks: rank 0 in spite of the 3 just set, not shown,
    // and no position although it was added at one.
    EXPECT_EQ(poi->rank(), 0);
    EXPECT_FALSE(poi->isShow());
    EXPECT_EQ(poi->position(), std::nullopt);
}

// Adds one POI "p" to the layer. The base constructor has run by then, so the layer is there to
// take it.
class PoiBadges : public LabelLayers {
protected:
    PoiBadges() {
        EXPECT_CALL(labels, createPoi(_, _, _, _, _, _, _));
        poi = layer->addPoi(named("p"), here);
    }

    static PoiBadge badge(const std::string& id) { return {.badgeID = id}; }

    std::shared_ptr<Poi> poi;
};

// Compares the badge ids in their order and ignores the other options.
MATCHER_P(BadgeIds, ids, "") {
    Ids got;
    for (const PoiBadge& badge : arg) {
        got.push_back(badge.badgeID);
    }
    return got == Ids(ids);
}

TEST_F(PoiBadges, AreSentOncePerIdAndWarnOfWhatWasNeverAdded) {
    // Holds for the call right below, when the POI has no badge and there is nothing to clear. The
    // later expectation for clearBadges is newer, and gMock tries the newest first.
    EXPECT_CALL(labels, clearBadges(_, _, _, _)).Times(0);
    poi->removeAllBadge();

    EXPECT_CALL(labels, addBadges(BadgeIds(Ids{"a"}), "p", "L", 0, "main", _));
    poi->addBadge(badge("a"));
    poi->addBadge(badge("a"));
    EXPECT_EQ(log.count("badge a already exists."), 1u);

    EXPECT_CALL(labels, addBadges(BadgeIds(Ids{"b", "c"}), "p", "L", 0, "main", _));
    // "a" is known and the second "b" repeats one of the same list, so "b" and "c" are sent. The
    // next call has nothing new and sends no command.
    poi->addBadges({badge("a"), badge("b"), badge("c"), badge("b")});
    poi->addBadges({badge("a")});

    EXPECT_CALL(labels, showBadges(ElementsAre("b"), "p", "L", 0, "main"));
    poi->showBadges({"x", "b"});
    // With no known id left nothing is sent, unlike the layer's hidePois, which sends an empty
    // list.
    poi->showBadges({"x"});
    poi->hideBadge("x");
    EXPECT_EQ(log.count("try to hide invalid badgeID x. "), 1u);

    EXPECT_CALL(labels, removeBadges(ElementsAre("a"), "p", "L", 0, "main"));
    poi->removeBadge("a");
    poi->removeBadge("a");
    EXPECT_EQ(log.count("try to remove invalid badgeID a. "), 1u);

    EXPECT_CALL(labels, clearBadges("p", "L", 0, "main"));
    poi->removeAllBadge();
    EXPECT_CALL(labels, showStyleBadges("p", "L", 0, "anything", "main"));
    // The id is passed on as it is, without being looked up among the added badges.
    poi->showStyleBadge("anything");
}

// Badges that the map could not add (memory too short for one of them or its picture) are
// forgotten here, so that the same addition sends them again; those added stay known.
TEST_F(PoiBadges, ThoseThatTheMapCouldNotAddAreForgottenSoThatTheSameAdditionSendsThem) {
    std::vector<std::function<void(bool)>> told;
    EXPECT_CALL(labels, addBadges(BadgeIds(Ids{"a", "b"}), "p", "L", 0, "main", _))
        .Times(2)
        .WillRepeatedly([&](auto&&, auto&&, auto&&, auto, auto&&, auto added) {
            // Keeps the callback of each addition, so that the test can answer the first with
            // false and the second with true.
            told.push_back(std::move(added));
        });
    poi->addBadges({badge("a"), badge("b")});
    ASSERT_EQ(told.size(), 1u);
    told[0](false);
    EXPECT_CALL(labels, removeBadges(_, _, _, _, _)).Times(0);
    // The false answer made the POI forget "a", so the removal ends in a warning and no command.
    poi->removeBadge("a");
    EXPECT_EQ(log.count("try to remove invalid badgeID a. "), 1u);

    // Sent again in full, since both ids were forgotten. Had they still been known, no command
    // would follow and the count below would stay at 1.
    poi->addBadges({badge("a"), badge("b")});
    ASSERT_EQ(told.size(), 2u);
    told[1](true);
    EXPECT_CALL(labels, addBadges(_, _, _, _, _, _)).Times(0);
    // After the true answer the id stays known, so this is refused as a duplicate.
    poi->addBadge(badge("b"));
    EXPECT_EQ(log.count("badge b already exists."), 1u);
}

TEST_F(PoiBadges, AMoveToShowAPoiAsksForACallbackOnlyWithOne) {
    // The first flag asks for the move and the second for a callback; the latter is true just when
    // the caller passed a function.
    EXPECT_CALL(labels, showPois(ElementsAre("p"), "L", 0, true, false, "main", _));
    poi->showWithAutoMove();
    EXPECT_CALL(labels, showPois(ElementsAre("p"), "L", 0, true, true, "main", _));
    poi->showWithAutoMove([] {});
}

TEST_F(LabelLayers, ForgetTheirItemsWithoutAllocating) {
    EXPECT_CALL(labels, createPoi(_, _, _, _, _, _, _)).Times(2);
    layer->addPoi(named("a"), here);
    layer->addPoi(named("b"), here);
    {
        // The layer holds the POIs alone, so that letting them go is part of it.
        const test::FailingAllocation failing(0, 1 << 20);
        layer->removeAllItems();
        // Must be read before the block ends, while the guard is in place.
        EXPECT_FALSE(test::FailingAllocation::hasFailed());
    }
    EXPECT_THAT(layer->getAllPois(), IsEmpty());
}

}  // namespace
}  // namespace orvex::maps

namespace orvex::maps {
namespace {

TEST_F(LabelLayers, ATapReachesTheMapsHandlersThenThePoisThenTheDelegate) {
    struct Listener : OrvexMapEventDelegate {
        void poiDidTappedWithOrvexMap(OrvexMap&, const std::string& layer, const std::string& poi,
                                      const MapPoint&) override {
            heard.push_back("delegate " + layer + "/" + poi);
        }
        std::vector<std::string> heard;
    };
    const auto listener = std::make_shared<Listener>();
    // The delegate is set before any handler is added and still hears the tap last, so its place
    // does not come from the order of registration.
    map->setEventDelegate(listener);
    EXPECT_CALL(labels, createPoi(_, _, _, _, _, _, _)).Times(2);
    // The two ids differ by the prefix "api_", so a lookup that cut it off too early would reach
    // the wrong POI.
    const auto prefixed = layer->addPoi(named("api_7"), here);
    const auto plain = layer->addPoi(named("7"), here);
    map->addPoisTappedEventHandler(listener, [&](const PoisInteractionEventParam& tap) {
        listener->heard.push_back("map " + tap.poiID);
    });
    for (const auto& poi : {prefixed, plain}) {
        // The id is copied into the handler because the loop variable no longer exists when the
        // tap arrives.
        poi->addPoiTappedEventHandler(listener, [&, id = poi->itemID()](const auto& tap) {
            listener->heard.push_back("poi " + id + (tap.poiItem ? "" : " without item"));
        });
    }
    bridge::NativeEventDelegate& native = *map;
    native.onLabelItem("api_7", "L", ClickType::Tap, here);
    EXPECT_THAT(listener->heard, ElementsAre("map api_7", "poi api_7", "delegate L/api_7"));
    listener->heard.clear();
    layer->removeAllItems();
    // The layer now holds no POI with the full id, so the prefix is cut and "7" is reported. The
    // handler of the POI "7" stays silent, since the layer let that one go too.
    native.onLabelItem("api_7", "L", ClickType::Tap, here);
    EXPECT_THAT(listener->heard, ElementsAre("map 7", "delegate L/7"));
}

}  // namespace
}  // namespace orvex::maps

namespace orvex::maps {
namespace {

// Adds nothing to the fixture; it gives the wave text tests a suite name of their own.
class WaveTexts : public LabelLayers {};

TEST_F(WaveTexts, ShareTheLayersIdsWithItsPoisAndSendWhatTheyHold) {
    EXPECT_CALL(labels, createPoi("agpL0", _, _, _, _, _, _));
    layer->addPoi({.styleID = "s"}, here);
    EXPECT_CALL(labels, createWaveText(testing::Field(&WaveTextOptions::text, "Elm"), "agpL1", "L",
                                       "main", _));
    const auto text = layer->addWaveText({.styleID = "w", .text = "Elm"});
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->itemID(), "agpL1") << "an automatic id passes over the POIs' ids";

    int refused = 0;
    // POIs and wave texts draw on one set of ids, so a POI's id is refused here, with null
    // returned and null given to the callback. The addPoi below is refused the other way round.
    EXPECT_EQ(layer->addWaveText({.styleID = "w", .itemID = "agpL0"},
                                 [&](const std::shared_ptr<WaveText>& none) { refused += !none; }),
              nullptr);
    EXPECT_EQ(log.count("WaveText ID already exists."), 1u);
    EXPECT_EQ(layer->addPoi(named("agpL1"), here), nullptr);
    EXPECT_EQ(log.count("Poi ID already exists."), 1u);
    EXPECT_EQ(refused, 1);

    EXPECT_CALL(labels, showWaveTexts(ElementsAre("agpL1"), "L", "main"));
    // The two changeStyle calls differ in their flag, but the command has no place for it, so the
    // same command is expected twice.
    EXPECT_CALL(labels, changeWaveTextStyle("agpL1", "L", "x", "main")).Times(2);
    EXPECT_CALL(labels, changeWaveTextData("Oak", "x", "L", "agpL1", "main"));
    EXPECT_CALL(labels, removeWaveTexts(ElementsAre("agpL1"), "L", "main", _));
    EXPECT_CALL(labels, createWaveTextStyle(SizeIs(1), "w", "main"));
    // "agpL0" is known to the layer but belongs to a POI, so it is filtered out like an unknown
    // id.
    layer->showWaveTexts({"agpL1", "agpL0"});
    text->changeStyle("x", true);
    text->changeStyle("x", false);
    text->changeTextAndStyle("Oak", "x");
    layer->removeWaveTexts({"agpL1", "unknown"});
    map->getLabelManager()->addWaveTextStyle({.styleID = "w", .styles = {{}}});
    EXPECT_THAT(layer->getAllWaveTexts(), IsEmpty());
}

TEST_F(LabelLayers, TakeTheirRulesOfCompetitionWithoutAllocating) {
    {
        const test::FailingAllocation failing(0, 1 << 20);
        layer->setCompetitionType(CompetitionType::UpperSame);
        layer->setCompetitionUnit(CompetitionUnit::IconFirst);
        layer->setOrderType(OrderingType::ShortestDistanceFromLeftBottom);
        // The setters have to store their values without taking memory; the check stands inside
        // the block so that it covers them alone.
        EXPECT_FALSE(test::FailingAllocation::hasFailed());
    }
    EXPECT_EQ(layer->competitionType(), CompetitionType::UpperSame);
    EXPECT_EQ(layer->competitionUnit(), CompetitionUnit::IconFirst);
    EXPECT_EQ(layer->orderType(), OrderingType::ShortestDistanceFromLeftBottom);
}

}  // namespace
}  // namespace orvex::maps
