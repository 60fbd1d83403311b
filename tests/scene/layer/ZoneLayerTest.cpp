/*
 * Checks how a zone layer picks the zone nearest the camera from tagged pieces in its tiles, and
 * how a detail layer built on it loads tiles for the chosen zone and detail. Tiles are added and
 * removed by hand; a draw then settles the choice, and the events that it sends are gathered as
 * short strings. A switch between zones shows up as one "+" for the new zone without a "-" for the
 * old. Since events appear in the draw after a change, tests draw and compare after each step that
 * counts.
 */
#include <gmock/gmock.h>

#include "scene/layer/IZoneLayer.h"
#include "scene/layer/ZoneLayer.h"
#include "scene/layer/event/ZoneLayerEvent.h"
#include "scene/node/shape/IShape.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/map/FedLayer.h"
#include "support/map/PickableShapes.h"

namespace orvex::scene::layer {

namespace {

using event::ZoneLayerEvent;
using event::ZoneLayerEventType;
using factory::LayerFactory;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

constexpr int kLevel = 15;

/// At that level the view reaches about 717 to the east and the west.
constexpr double kJustOffScreen = 1000;

// Members are built in the order in which they are declared: the map first, then the zone layer,
// then the detail layer made from it. The subscriptions come last, so they are the first to go,
// while the event list and the layers still exist.
class Zones : public testing::Test {
protected:
    Zones() {
        _details->setTileUriFuncData({{"https://t/[zone]/[detail]/[z]/[x]/[y]"}, 0, ".vyr"});
        // Both kinds of event go to one handler, so their order is kept in one list.
        for (const auto type : {ZoneLayerEventType::Changed, ZoneLayerEventType::Removed}) {
            _listeners.push_back(_zones->subscribe(type, this, &Zones::onEvent));
        }
        _map.lookAtLevel({}, kLevel);
        _map.draw();
    }

    /// Adds a tile with one piece of a zone, 20 wide, at `x` on the equator.
    void addPiece(int tile, const std::string& id, const std::string& details, double x = 0) {
        _zones->addShape({0, 0, tile}, makePiece(id, details, x));
    }

    // The square reaches 1 to each side and is scaled by 10, hence 20 wide. The "road" chunk gets
    // no tags here, so a zone has to be recognised by its tags. `details` lists the details
    // separated by "|".
    static std::shared_ptr<IShape> makePiece(const std::string& id, const std::string& details,
                                             double x = 0) {
        const auto chunk = test::makeSquareChunk(id, 1, 0);
        chunk->setTagInfo(physics::chunk::ChunkTag::Type, "zone");
        chunk->setTagInfo(physics::chunk::ChunkTag::ZoneInfo, details);
        const auto shape = test::makePickableShape({chunk, test::makeSquareChunk("road", 1, 0)});
        shape->setPosition({x, 0, 0});
        shape->setScale({10, 10, 1});
        return shape;
    }

    void removePiece(int tile) { _zones->removeShape({0, 0, tile}); }

    /// The events since the last call, such as "+mall 1F" for a change and "-mall 1F" for a
    /// removal.
    std::vector<std::string> draw() {
        // The exchange empties the list, so an event is reported by one call only.
        _map.draw();
        return std::exchange(_events, {});
    }

    // Events of other types are passed over. An event without a zone has an empty id and detail
    // and is noted as "- ".
    void onEvent(const base::event::Event& event) {
        if (const auto* zone = dynamic_cast<const ZoneLayerEvent*>(&event)) {
            const bool changed = event.is(ZoneLayerEventType::Changed);
            _events.push_back((changed ? "+" : "-") + zone->zoneId + " " + zone->detailId);
            _lastEvent = *zone;
        }
    }

    IZoneLayer& zones() { return dynamic_cast<IZoneLayer&>(*_zones.layer()); }
    IDetailZoneLayer& details() { return dynamic_cast<IDetailZoneLayer&>(*_details.layer()); }
    // Needs at least one request made before, as back() on an empty container is undefined.
    std::string lastAddress() { return _details.content().requests().back().uri.text; }

    test::MapView _map;
    test::FedLayer _zones{_map, LayerFactory::CreateZoneLayer(_map.view(), "zones"), nullptr};
    test::FedLayer _details{_map, LayerFactory::CreateDetailZoneLayer(_zones.layer(), "floors"),
                            LayerFactory::CreateKeepingVisibleNode({})};
    std::vector<std::string> _events;
    ZoneLayerEvent _lastEvent;
    std::vector<base::event::Subscription> _listeners;
};

TEST_F(Zones, EnteringAZoneIsAnnouncedOnceAndLoadsItsDetail) {
    _details->reset();
    EXPECT_THAT(_details.pending(), IsEmpty());

    addPiece(0, "mall", "B1|1F|2F");
    // 1F is chosen although B1 stands first in the list; "B2|B1", which has no 1F, starts with its
    // first.
    EXPECT_THAT(draw(), ElementsAre("+mall 1F"));
    EXPECT_THAT(draw(), IsEmpty());
    EXPECT_EQ(_lastEvent.layerId, "zones");
    EXPECT_THAT(_lastEvent.detailIds, ElementsAre("B1", "1F", "2F"));
    EXPECT_THAT(lastAddress(), StartsWith("https://t/mall/1F/15/"));
    // The key is level 15, row 3, column 7, while the address puts the column before the row:
    // 15/7/3.
    EXPECT_EQ(_details->makeLoadingOption({15, 3, 7}).uri.text, "https://t/mall/1F/15/7/3.vyr");

    _zones->setContentUriFunc(nullptr);  // Announced under the number of a removal.
    EXPECT_THAT(_details.pending(), Not(IsEmpty()));
    // Disabling the zone layer takes the zone away, and with it the requests of the detail layer,
    // which is not touched itself.
    _zones->setEnable(false);
    EXPECT_THAT(draw(), ElementsAre("-mall 1F"));
    EXPECT_THAT(_details.pending(), IsEmpty());
}

TEST_F(Zones, ATileThatMemoryRunsOutForWhileItIsAddedFoundsNoZone) {
    test::LogCapture log;
    bool failed = true;
    // Each round lets one more allocation succeed before one fails, until the addition gets
    // through without a failure. So each allocation on the way fails once.
    for (long allowed = 0; failed; ++allowed) {
        const auto piece = makePiece("mall", "B1|1F");
        log.clear();
        {
            // Limited to this block, so that neither making the piece nor the drawing afterwards
            // runs out of memory.
            const test::FailingAllocation failing(allowed);
            EXPECT_NO_THROW(_zones->addShape({0, 0, 0}, piece)) << allowed;
            failed = failing.hasFailed();
        }
        const bool added = _zones->getContentTiles().contains({0, 0, 0});
        EXPECT_EQ(log.count("could not be shown"), added ? 0u : 1u) << allowed;
        // A tile may be added despite a failed allocation, but without a failure it has to be
        // added.
        EXPECT_TRUE(added || failed) << allowed;
        EXPECT_EQ(draw(), added ? std::vector<std::string>{"+mall 1F"} : std::vector<std::string>{})
            << allowed;
        // Clears the tile and its events, so that the next round starts without a zone.
        removePiece(0);
        draw();
    }
}

TEST_F(Zones, TheHostChoosesTheDetailAndTheChoiceIsRemembered) {
    addPiece(0, "mall", "B2|B1");
    EXPECT_THAT(draw(), ElementsAre("+mall B2"));
    // With B2 delivered nothing is pending, so a request that shows up for "station", which is not
    // the current zone, would be noticed.
    _details.deliverAll();

    details().setDetailZoneId("station", "B1");
    EXPECT_THAT(_details.pending(), IsEmpty());
    zones().setLastestDetailId("mall", "B1");
    details().setDetailZoneId("mall", "B1");
    // The tiles held for B2 have gone at once, without waiting for those of B1.
    EXPECT_THAT(_details.held(), IsEmpty());
    EXPECT_THAT(lastAddress(), StartsWith("https://t/mall/B1/"));

    removePiece(0);
    draw();
    addPiece(0, "mall", "B2|B1");
    EXPECT_THAT(draw(), ElementsAre("+mall B1"));
}

TEST_F(Zones, LeavingAZoneAsksForOneFrameWithoutItsDetail) {
    addPiece(0, "mall", "1F");
    draw();
    _map.lookAtLevel({kJustOffScreen, 0}, kLevel);
    EXPECT_THAT(draw(), ElementsAre("-mall 1F"));
    EXPECT_TRUE(_map.view().getNeedDrawingAtNextFrame());
    // The request for a frame is used up by this draw; if it stayed set, a resting map would go on
    // drawing.
    draw();
    EXPECT_FALSE(_map.view().getNeedDrawingAtNextFrame());
}

TEST_F(Zones, APieceWithoutVerticesHidesNoOtherZone) {
    // Without vertices it has no extent from which a distance could follow, yet it is tagged like
    // any zone.
    const auto empty = test::makeChunk("damaged", {}, {});
    empty->setTagInfo(physics::chunk::ChunkTag::Type, "zone");
    empty->setTagInfo(physics::chunk::ChunkTag::ZoneInfo, "1F");
    _zones->addShape({0, 0, 0}, test::makePickableShape({empty}));
    addPiece(1, "mall", "1F", 100);
    EXPECT_THAT(draw(), ElementsAre("+mall 1F"));
}

TEST_F(Zones, ATileAddsItsNearestPiecesAndAZoneKeepsItsFirstDetailsWithOneLine) {
    test::LogCapture log;
    // Makes 300 details, 1F and D1 to D299, with an empty one between each two.
    std::string details = "1F";
    for (int detail = 1; detail < 300; ++detail) {
        details += "||D" + std::to_string(detail);  // Empty details count for nothing.
    }
    // A row of zones eastwards, and last in the tile the one under the camera.
    const auto pieceAt = [](const std::string& id, float x, const std::string& zoneInfo) {
        auto chunk = test::makeChunk(
            id, {{x - 1, -1, 0, 0}, {x + 1, -1, 0, 0}, {x + 1, 1, 0, 0}, {x - 1, 1, 0, 0}},
            {0, 1, 2, 0, 2, 3});
        chunk->setTagInfo(physics::chunk::ChunkTag::Type, "zone");
        chunk->setTagInfo(physics::chunk::ChunkTag::ZoneInfo, zoneInfo);
        return chunk;
    };
    std::vector<std::shared_ptr<physics::IChunk>> chunks;
    // Fills the tile up to its limit with zones at x = 10, 11, 12 and so on; the one added after
    // them at 0 is one too many.
    for (std::size_t piece = 0; piece < ZoneLayer::kMaxPiecesPerTile; ++piece) {
        chunks.push_back(pieceAt("b" + std::to_string(piece), 10.0f + piece, "1F"));
    }
    chunks.push_back(pieceAt("a", 0, details));
    _zones->addShape({0, 0, 0}, test::makePickableShape(chunks));

    // The piece under the camera is chosen though it was added last, so the limit goes by distance
    // and not by order.
    EXPECT_THAT(draw(), ElementsAre("+a 1F"));
    ASSERT_EQ(_lastEvent.detailIds.size(), ZoneLayer::kMaxDetailsPerZone);
    // 256 details are kept, 1F and D1 to D255, which leaves out 300 - 256 = 44.
    EXPECT_EQ(_lastEvent.detailIds.back(), "D255");
    EXPECT_EQ(log.count("[E]"), 1u);
    EXPECT_EQ(log.count("1 pieces and 44 details are left out"), 1u);

    // The farthest is the one left out.
    const std::size_t last = ZoneLayer::kMaxPiecesPerTile - 1;
    // The camera stands right over the zone that was left out, so its neighbour, 1 away, wins.
    _map.lookAtLevel({10.0 + last, 0}, kLevel);
    EXPECT_THAT(draw(), ElementsAre("+b" + std::to_string(last - 1) + " 1F"));
}

TEST_F(Zones, TheNearestWinsAndOfEqualsTheFirstById) {
    addPiece(0, "b", "1F", 100);
    addPiece(1, "a", "1F", -100);
    // Both are 100 away, and a wins by its id although b was added first.
    EXPECT_THAT(draw(), ElementsAre("+a 1F"));
    // Now b is 99 away and a 101.
    _map.lookAtLevel({1, 0}, kLevel);
    EXPECT_THAT(draw(), ElementsAre("+b 1F"));
}

TEST_F(Zones, WhileTheCameraRestsTheNearestFollowsTheZonesThatComeGrowAndGo) {
    addPiece(0, "b", "1F", 300);
    EXPECT_THAT(draw(), ElementsAre("+b 1F"));
    addPiece(1, "c", "1F", 200);
    EXPECT_THAT(draw(), ElementsAre("+c 1F"));
    addPiece(2, "a", "1F", -200);  // As near as c, and first by id.
    EXPECT_THAT(draw(), ElementsAre("+a 1F"));
    // The zone now spans -610 to -190, and the distance is taken to the middle of that, not to its
    // nearest piece.
    addPiece(3, "a", "1F", -600);  // a grows away: its middle is now at -400.
    EXPECT_THAT(draw(), ElementsAre("+c 1F"));
    addPiece(4, "d", "1F", 500);
    EXPECT_THAT(draw(), IsEmpty());
    // With c gone, b at 300 is nearer than a at 400 and d at 500.
    removePiece(1);
    EXPECT_THAT(draw(), ElementsAre("+b 1F"));
    // The pieces at 500 and -200 span -210 to 510.
    addPiece(5, "d", "1F", -200);  // d grows nearer: its middle is now at 150.
    EXPECT_THAT(draw(), ElementsAre("+d 1F"));
    removePiece(0);  // Another than the nearest goes.
    EXPECT_THAT(draw(), IsEmpty());
    // Both pieces of d go before the next draw, so only the final choice, a, is announced.
    removePiece(4);
    removePiece(5);
    EXPECT_THAT(draw(), ElementsAre("+a 1F"));
    _map.lookAtLevel({-1, 0}, kLevel);
    EXPECT_THAT(draw(), IsEmpty());
    removePiece(2);
    removePiece(3);
    EXPECT_THAT(draw(), ElementsAre("-a 1F"));
}

TEST_F(Zones, AZoneLastsAsLongAsATileThatCountedForIt) {
    addPiece(0, "mall", "");
    EXPECT_THAT(draw(), IsEmpty());
    addPiece(1, "mall", "1F");
    // The same tile added again must count once: counted twice, it would outlast its single
    // removal below and the zone would not end.
    addPiece(1, "mall", "1F");
    addPiece(2, "mall", "");
    EXPECT_THAT(draw(), ElementsAre("+mall 1F"));

    removePiece(0);
    // This tile brought the only detail, yet the zone keeps 1F as long as tile 2 stays, which
    // named none.
    removePiece(1);
    EXPECT_THAT(draw(), IsEmpty());
    removePiece(2);
    EXPECT_THAT(draw(), ElementsAre("-mall 1F"));
    EXPECT_THAT(draw(), IsEmpty());
}

TEST_F(Zones, AZoneOffScreenCountsOnlyWithinTheScaledViewWhereverTheViewportLies) {
    _map.view().setViewport({500, 500, 800, 600});
    addPiece(0, "mall", "1F", kJustOffScreen);
    // None of these three levels is the current 15, so the zone stays out of reach.
    zones().setZoneScale(-1, {2, 2});
    zones().setZoneScale(22, {2, 2});
    zones().setZoneScale(kLevel + 1, {2, 2});
    EXPECT_THAT(draw(), ElementsAre("- "));
    EXPECT_THAT(draw(), ElementsAre("- "));

    // Doubling the width brings the zone in; doubling only the height below does not, as it lies
    // to the east.
    zones().setZoneScale(kLevel, {2, 1});
    EXPECT_THAT(draw(), ElementsAre("+mall 1F"));
    zones().setZoneScale(kLevel, {1, 2});
    EXPECT_THAT(draw(), ElementsAre("-mall 1F"));
}

TEST_F(Zones, IdsFromATileCannotRedirectTheRequest) {
    // ".." and "." are path segments with a meaning of their own, which escaping would not take
    // away, so no request is made for them.
    addPiece(0, "..", "1F");
    draw();
    removePiece(0);
    addPiece(0, "mall", ".");
    draw();
    EXPECT_THAT(_details.content().requests(), IsEmpty());

    removePiece(0);
    // Escaping the slash keeps the id within one path segment, and escaping the brackets keeps
    // "[zone]" from being read as a placeholder.
    addPiece(0, "../a?b#c", "[zone] %");
    draw();
    EXPECT_THAT(lastAddress(), StartsWith("https://t/..%2Fa%3Fb%23c/%5Bzone%5D%20%25/15/"));
}

}  // namespace

}  // namespace orvex::scene::layer
