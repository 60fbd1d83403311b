/*
 * Checks how the kinds of layers take in tiles, choose among them and fill the collectors that a
 * view draws from. The fixture puts layers into the scene of a map view under a clock that the
 * tests move by hand; a test adds or feeds tiles, draws, and then reads collectors, logged events
 * or log messages. The vector layer tests build on a parent layer that chooses tiles and
 * sub-layers that draw the meshes bearing their names. Several tests depend on the order in which
 * layers join the scene, as the layers choose and gather in that order, and on how long a tile has
 * been waiting.
 */
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "physics/bound/AxisAlignedBoundingBox.h"
#include "physics/pick/Picker.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/layer/IVyrLayer.h"
#include "scene/layer/LayerEvent.h"
#include "scene/layer/TimeBucket.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileNode.h"
#include "scene/traverser/IShapeCollector.h"
#include "scene/traverser/ShapeCollectorTable.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/base/ManualClock.h"
#include "support/map/BarePolicy.h"
#include "support/map/FedLayer.h"
#include "support/map/PickableShapes.h"
#include "support/math/Matchers.h"

namespace orvex::scene::layer {

namespace {

using factory::LayerFactory;
using factory::MapLayerFactory;
using factory::ShapeFactory;
using test::FedLayer;
using test::IsNear;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr TileKey kRoot{0, 0, 0};

/// A shape with one mesh, of one renderable, for each name.
std::shared_ptr<IShape> makeTile(std::initializer_list<const char*> meshNames) {
    auto shape = ShapeFactory::CreateShape();
    for (const char* name : meshNames) {
        const auto mesh = ShapeFactory::CreateMesh();
        mesh->setName(name);
        // With one renderable to a mesh, a count of renderables is also the number of meshes
        // drawn.
        mesh->addRenderable(ShapeFactory::CreateRenderable());
        shape->addMesh(mesh);
    }
    return shape;
}

/// Writes down the type of every event of a layer.
struct EventLog {
    // The listeners capture this, so the log must stay where it was made for as long as they are
    // subscribed. In the tests below, type 4 is logged when a tile is added and type 5 when one is
    // removed.
    explicit EventLog(ILayer& layer) {
        for (int type = 1; type <= 5; ++type) {
            listeners.push_back(layer.subscribe(type, [this, type] { types.push_back(type); }));
        }
    }

    std::vector<int> types;
    // Declared after the list that the listeners write to, so it is destroyed before that list.
    std::vector<base::event::Subscription> listeners;
};

class Layers : public testing::Test {
protected:
    // Gives the layer back so that a call can be chained onto it. The scene draws layers in the
    // order of these calls.
    std::shared_ptr<ILayer> add(std::shared_ptr<ILayer> layer) {
        _map.scene().addLayer(layer, false);
        return layer;
    }

    /// What the last draw found under `id`, or null.
    IShapeCollector* collected(const std::string& id) {
        return _map.view().getShapeCollectorTable()->find(id);
    }

    // Declared before the map, so it is in place when the map is built and until the map is gone.
    test::ManualClock _clock;
    test::MapView _map;
};

TEST_F(Layers, ChangesOfStateAreAnnouncedOnceAndOnlyWithATerrain) {
    const auto layer = LayerFactory::CreateLayer("plain");
    layer->setLayerPolicy(LayerFactory::CreateVisibleNode({}));
    const EventLog log(*layer);
    // The layer is in no scene yet and so has no terrain: its state changes, but the log stays
    // empty.
    layer->setEnable(true);
    layer->reset();
    layer->setEnable(false);
    EXPECT_THAT(log.types, IsEmpty());

    add(layer);
    layer->setContentUriFunc(nullptr);
    layer->setEnable(true);
    layer->setEnable(true);
    layer->release();
    layer->release();
    _map.draw();
    // Five calls and a draw leave three events, because the second setEnable and the second
    // release change nothing.
    EXPECT_THAT(log.types, ElementsAre(1, 2, 3));
}

TEST_F(Layers, AHiddenLayerGoesOnLoadingButEntersAnEmptyCollector) {
    FedLayer tiles(_map, LayerFactory::CreateLayer("plain"), LayerFactory::CreateVisibleNode({}));
    tiles->setVisible(false);
    _map.draw();
    tiles.deliverAll();
    _map.draw();
    // The collector exists while the layer is hidden, with no shape in it; the delivered tile
    // shows at the first draw after the layer is made visible, with no further delivery.
    EXPECT_EQ(collected("plain")->getShapeCount(), 0u);

    tiles->setVisible(true);
    _map.draw();
    EXPECT_EQ(collected("plain")->getShapeCount(), 1u);
}

TEST_F(Layers, APolicyStopsWhenItIsReplacedOrLosesItsTerrain) {
    FedLayer tiles(_map, LayerFactory::CreateLayer("plain"), LayerFactory::CreateVisibleNode({}));
    _map.draw();
    tiles.deliverAll();
    tiles->setLayerPolicy(LayerFactory::CreateKeepingVisibleNode({}));
    // Replacing the policy lets go of the tile that was held, and the new policy asks for the root
    // again at once, before any draw.
    EXPECT_THAT(tiles.held(), IsEmpty());
    EXPECT_THAT(tiles.pending(), ElementsAre(kRoot));

    tiles->unregistTerrain(nullptr);
    // Moving the camera and drawing would make a policy with a terrain ask for new tiles, so the
    // empty list shows that this one has stopped.
    _map.lookAtLevel({}, 3);
    _map.draw();
    EXPECT_FALSE(tiles->getEnable());
    EXPECT_THAT(tiles.pending(), IsEmpty());
}

TEST_F(Layers, TheAreaIsACopy) {
    const auto layer = LayerFactory::CreateLayer("plain");
    const auto box = std::make_shared<physics::bound::AxisAlignedBoundingBox>();
    box->fromExtremes({1, 2, 3}, {4, 5, 6});
    layer->setArea(box);
    box->reset();
    // The centre is halfway between the extremes, (1 + 4) / 2 = 2.5 in x. Resetting the caller's
    // box after setArea must not move it.
    EXPECT_THAT(layer->getArea()->getCenter(), IsNear(2.5, 3.5, 4.5, 1e-9));
}

TEST(TimeBucket, IsNamedAndTimedByThePeriod) {
    // The remaining time is the time to the end of the bucket plus a margin of 0.2 % of the
    // period. At 14:37:20 a 10 minute bucket began at 14:30, 440 s ago: 600000 - 440000 + 1200 =
    // 161200. A period under a second is returned as it is, with a name that goes down to the
    // second. The longest period would overflow once the margin is added, and stays at 0xFFFFFFFF.
    // A time that cannot be read gives "_unknown" and no remaining time.
    const struct {
        const char* time;
        std::uint32_t period;
        const char* name;
        std::optional<std::uint32_t> remaining;
    } cases[] = {
        {"Tue Mar  5 14:37:20 2024\n", 600000, "_Mar5_14:30", 161200},
        {"Tue Mar  5 14:37:45 2024\n", 30000, "_Mar5_14:37:30", 15060},
        {"Tue Mar  5 14:37:07 2024\n", 500, "_Mar5_14:37:07", 500},
        {"Tue Mar  5 09:15:00 2024\n", 7200000, "_Mar5_08", 2714400},
        {"Tue Mar  5 00:05:00 2024\n", 3600000, "_Mar5_00", 3307200},
        {"Tue Mar  5 10:30:00 2024\n", 14400000, "_Mar5_8", 5428800},
        {"Wed Dec 25 12:00:00 2024\n", 86400000, "_Dec25_", 43372800},
        {"Wed Dec 25 00:00:01 2024\n", 0xFFFFFFFF, "_Dec25_", 0xFFFFFFFF},
        {"Wed Dec 25", 1000, "_unknown", std::nullopt},
    };
    for (const auto& c : cases) {
        const TimeBucket bucket = findTimeBucket(c.time, c.period);
        EXPECT_EQ(bucket.name, c.name);
        EXPECT_EQ(bucket.remainingMilliseconds, c.remaining) << c.name;
    }
}

TEST_F(Layers, TilesAreRequestedAnewWhenTheirTimeBucketEnds) {
    // The bucket's name is made from local time, so the zone is fixed to make the expected names
    // the same on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    _clock.advance(std::chrono::seconds(20));
    const auto layer = LayerFactory::CreateVyrLayer("traffic");
    layer->setContentOption({"reader", content::LoadingPriority::Low, "group",
                             content::DiskCacheType::ShortTerm, true});
    layer->setContentUriFunc(
        _map.tileSystem().getTileUriFunc(std::make_shared<terrain::TileUriFuncData>(
            terrain::TileUriFuncData{{"https://t/[z]"}, 0, "?v=1"})));
    // The bucket is reckoned 20 s into a minute, so it has 40000 ms left plus a margin of 0.2 % of
    // 60000, or 40120 ms. The 40 s below therefore bring no new request, and the 121 ms after them
    // do.
    layer->setResetTime(60000);
    FedLayer tiles(_map, layer, LayerFactory::CreateVisibleNode({}));
    const auto& requests = tiles.content().requests();
    _map.draw();
    tiles.deliverAll();

    _clock.advance(std::chrono::seconds(40));
    _map.draw();
    ASSERT_EQ(requests.size(), 1u);
    // The level replaces [z], and the bucket's name goes at the very end, after the query suffix,
    // so each bucket has an address of its own.
    EXPECT_EQ(requests[0].uri.text, "https://t/0?v=1_Jan1_00:00");
    EXPECT_EQ(requests[0].contentType.getName(), "reader");
    // The layer id of a request comes from the content option, not from the layer's own id,
    // "traffic".
    EXPECT_EQ(requests[0].layerId, "group");
    EXPECT_EQ(requests[0].diskCacheType, content::DiskCacheType::ShortTerm);

    _clock.advance(std::chrono::milliseconds(121));
    // The new request has to be there by the second of these draws, and there must be just one.
    _map.draw();
    _map.draw();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].uri.text, "https://t/0?v=1_Jan1_00:01");

    layer->setResetTime(0);
    EXPECT_EQ(layer->getCacheKey(), "");
}

TEST_F(Layers, AnOrderedLayerDrawsByZOrderAndThenByAge) {
    const auto layer = add(LayerFactory::CreateOrderedLayer("ordered"));
    add(LayerFactory::CreateDummyLayer("dummy"))->setEnable(true);
    layer->setEnable(true);
    // The keys in the calls below go down while the shapes get younger, so a layer that sorted by
    // key would fail the first expectation.
    const auto place = [&](int key, int zOrder) {
        auto shape = makeTile({"mesh"});
        shape->setZOrder(zOrder);
        layer->addShape({0, 0, key}, shape);
        return shape;
    };
    const auto draw = [&] {
        _map.draw();
        const auto shapes = collected("ordered")->getShapes();
        // Copied into a vector, so the result does not depend on a collector that the next draw
        // fills again.
        return std::vector(shapes.begin(), shapes.end());
    };

    const auto older = place(9, 2);
    const auto low = place(8, 1);
    const auto newer = place(7, 2);
    EXPECT_THAT(draw(), ElementsAre(low, older, newer));

    const auto replacement = place(8, 3);
    // Adding a shape again under another key makes it the youngest of its z order, and removing
    // its former key does not take it away. So older now comes after newer, and replacement, with
    // z order 3, comes last.
    layer->addShape({0, 0, 6}, older);
    layer->removeShape({0, 0, 9});
    EXPECT_THAT(draw(), ElementsAre(newer, older, replacement));

    layer->setEnable(false);
    EXPECT_THAT(draw(), IsEmpty());
    layer->setEnable(true);
    // Disabling the layer has let its shapes go, so enabling it again brings none of them back.
    EXPECT_THAT(draw(), IsEmpty());
    EXPECT_EQ(collected("dummy"), nullptr);
}

TEST_F(Layers, ARasterTileIsStretchedOverItsTile) {
    const auto layer = add(MapLayerFactory::CreateWtmTerrain2dLayer("raster"));
    const auto first = makeTile({});
    layer->addShape({3, 4, 4}, first);
    // The second shape under a key is dropped and the first one stays.
    layer->addShape({3, 4, 4}, makeTile({}));
    // A null shape still makes an entry: the layer puts a shape of its own there, scaled like any
    // other.
    layer->addShape({24, 0, 0}, nullptr);

    // Level 3 has 2^3 = 8 tiles across the world, so a side is a quarter of half the world. The
    // unit square is centred on the tile, so its corner (0.5, 0.5) lands on the tile's corner at
    // (side, 0), while z is not scaled. At level 24 the side is the world's width divided by 2^24.
    const double side = test::kHalfWorld / 4;
    EXPECT_EQ(layer->getContentTiles().at({3, 4, 4}), first);
    EXPECT_THAT(first->getAbsoluteModelTransform() * math::Vector3d(0.5, 0.5, 1),
                IsNear(side, 0, 1, 1e-6));
    EXPECT_NEAR(layer->getContentTiles().at({24, 0, 0})->getAbsoluteScale().x, 2.388657, 1e-6);
}

TEST_F(Layers, AModelLayerAnnouncesItsTilesAndRaisesTheirBounds) {
    // The root's node has to be in the tree before a model can raise its bound.
    _map.draw();
    const auto layer = add(MapLayerFactory::CreateQsmLayer("models"));
    const EventLog log(*layer);
    layer->removeShape(kRoot);
    layer->addShape(kRoot, makeTile({"without a physics model"}));
    layer->addShape(kRoot, test::makePickableShape({test::makeSquareChunk("roof", 1, 80)}));
    layer->addShape({9, 0, 0}, nullptr);

    // Removing a tile that is not there logs nothing. The first add logs 4, the second replaces it
    // with 5 and 4, and the null tile at level 9 still logs a 4.
    EXPECT_THAT(log.types, ElementsAre(4, 5, 4, 4));
    // The height of the "roof" chunk becomes the top of the bound; the tile before it, without a
    // physics model, was taken in without harm.
    EXPECT_EQ(_map.tileSystem().findNode(kRoot)->getBound()->getMax().z, 80);
}

/// A layer of each kind that the map layers' factories make, of tiles that are not vector tiles,
/// each named by its kind.
struct LayerOfKind {
    const char* kind;
    std::shared_ptr<ILayer> layer;
};
// The layers are made here but are in no scene yet; the caller adds and enables them.
std::vector<LayerOfKind> layersOfEveryKind(test::MapView& map) {
    return {
        {"plain", LayerFactory::CreateLayer("plain")},
        {"ordered", LayerFactory::CreateOrderedLayer("ordered")},
        {"labels", LayerFactory::CreateLabelLayer(map.view(), "labels")},
        {"raster", MapLayerFactory::CreateWtmTerrain2dLayer("raster")},
        {"models", MapLayerFactory::CreateQsmLayer("models")},
    };
}

TEST_F(Layers, ATileThatMemoryRunsOutForWhileItIsAddedIsLeftOutOfAnyKindOfLayer) {
    _map.draw();
    test::LogCapture log;
    for (const auto& [kind, layer] : layersOfEveryKind(_map)) {
        add(layer)->setEnable(true);
        const TileKey held{1, 0, 0};
        layer->addShape(held, makeTile({"mesh"}));
        bool failed = true;
        // Lets one more allocation succeed on each pass, so the failure moves through each
        // allocation of addShape in turn. The loop ends with the first pass on which none fails.
        for (long allowed = 0; failed; ++allowed) {
            // Made before the failing scope begins, so only the allocations made while adding are
            // counted.
            const auto tile = makeTile({"mesh"});
            log.clear();
            {
                const test::FailingAllocation failing(allowed);
                EXPECT_NO_THROW(layer->addShape(kRoot, tile)) << kind << " " << allowed;
                // Read inside the block, while the object that counts the allocations is still
                // alive.
                failed = failing.hasFailed();
            }
            const auto found = layer->getContentTiles().find(kRoot);
            const bool added = found != layer->getContentTiles().end();
            // The tile is either absent or present as the very shape that was passed, never as
            // some other one.
            EXPECT_TRUE(!added || found->second == tile) << kind << " " << allowed;
            EXPECT_EQ(log.count("could not be shown"), added ? 0u : 1u) << kind << " " << allowed;
            // A tile may be left out only if an allocation did fail.
            EXPECT_TRUE(added || failed) << kind << " " << allowed;
            // The tile added earlier must survive a failure that concerns another key.
            EXPECT_TRUE(layer->getContentTiles().contains(held)) << kind << " " << allowed;
            _map.draw();
            if (std::string_view(kind) == "ordered") {
                EXPECT_EQ(collected(kind)->getShapeCount(), added ? 2u : 1u) << allowed;
            }
            // Puts the layer back as it was, so that the next pass starts from the same state.
            layer->removeShape(kRoot);
        }
    }
}

/// Records the tiles that its layer has it ask for again.
class AskingAgain final : public test::BarePolicy {
public:
    bool onRoomForShape(const TileKey& key, const std::shared_ptr<policy::RoomClaim>&) override {
        // Each call is recorded, so the expectations also catch a tile that is asked for twice.
        asked.push_back(key);
        return false;
    }

    std::vector<TileKey> asked;
};

TEST_F(Layers, ATileThatLackedRoomAsAnyKindOfLayerCameToHoldItIsAskedForAgainOnceRoomIsFree) {
    _map.draw();
    // An ordered layer does not look for the room of its tiles; a label layer looks as the label
    // manager gathers its labels.
    std::vector<LayerOfKind> cases = layersOfEveryKind(_map);
    std::erase_if(cases, [](const LayerOfKind& layer) {
        return std::string_view(layer.kind) == "ordered" ||
               std::string_view(layer.kind) == "labels";
    });
    cases.push_back({"vector", LayerFactory::CreateVyrLayer("vector")});
    const TileKey lacking{1, 0, 1};
    for (const auto& [kind, layer] : cases) {
        const auto asking = std::make_shared<AskingAgain>();
        add(layer)->setLayerPolicy(asking);
        layer->setVisible(true);
        layer->setEnable(true);
        layer->addShape(kRoot, makeTile({"mesh"}));
        // One that came whole, and one that lacked room in place of a whole one.
        const auto tile = makeTile({"mesh"});
        layer->addShape(lacking, makeTile({"mesh"}));
        layer->removeShape(lacking);
        // Set before the tile is added. A single byte is enough to count as lacking, and the whole
        // tile that had this key before must not hide it.
        tile->setShortfall({.meshBytes = 1});
        layer->addShape(lacking, tile);
        _map.draw();
        // Only the lacking tile is asked for, and once; the root, which came whole, is not.
        EXPECT_THAT(asking->asked, ElementsAre(lacking)) << kind;
        // Once it holds the tile whole, it is asked for no more.
        asking->asked.clear();
        layer->removeShape(lacking);
        layer->addShape(lacking, makeTile({"mesh"}));
        _map.draw();
        EXPECT_THAT(asking->asked, IsEmpty()) << kind;
    }
}

class VectorLayer : public Layers {
protected:
    // The layers are members and have already joined the scene when this body runs, since members
    // are initialised first.
    VectorLayer() { _vyr->setEnable(true); }

    std::uint32_t drawAndCount(const std::string& id) {
        _map.draw();
        // The result is dereferenced unchecked, so the id has to be one that the view knows.
        return _map.view().getShapeCollector(id)->getRenderableCount();
    }

    struct TwoMoreLayers {
        std::shared_ptr<IVyrLayer> second;
        std::shared_ptr<IVyrLayer> third;
    };

    /// Two more vector layers of the view, "second" and "third", enabled, each drawing its roads
    /// in a sub-layer of its own, "roads2" and "roads3".
    TwoMoreLayers addTwoMoreLayers() {
        // A braced list is evaluated from left to right, so "second" joins the scene before
        // "third". Both follow the fixture's own layers, and their sub-layers come after both.
        TwoMoreLayers more{
            std::dynamic_pointer_cast<IVyrLayer>(add(LayerFactory::CreateVyrLayer("second"))),
            std::dynamic_pointer_cast<IVyrLayer>(add(LayerFactory::CreateVyrLayer("third")))};
        add(LayerFactory::CreateSubLayer(more.second.get(), "roads2"));
        add(LayerFactory::CreateSubLayer(more.third.get(), "roads3"));
        more.second->setEnable(true);
        more.third->setEnable(true);
        return more;
    }

    /// A tile of one mesh named `roads` that covers its place `cover` times, with 6 indices.
    static std::shared_ptr<IShape> coveringTile(const char* roads, double cover) {
        auto tile = makeTile({roads});
        // The figures are simply set on the tile, so a test can choose any cover without building
        // real geometry.
        tile->setCover({.times = cover, .indices = 6});
        return tile;
    }

    std::shared_ptr<IVyrLayer> _vyr =
        std::dynamic_pointer_cast<IVyrLayer>(add(LayerFactory::CreateVyrLayer("vyr")));
    // Initialised after _vyr, whose pointer it needs. The scene therefore holds the parent first,
    // then roads, then parks, and a parent has chosen by the time its sub-layers gather.
    std::shared_ptr<ILayer> _roads = add(LayerFactory::CreateSubLayer(_vyr.get(), "roads"));
    std::shared_ptr<ILayer> _parks = add(LayerFactory::CreateSubLayer(_vyr.get(), "parks"));
};

TEST_F(VectorLayer, EachMeshIsDrawnByTheSubLayerOfItsName) {
    const auto tile = makeTile({"roads", "water"});
    _vyr->addShape(kRoot, tile);
    _map.draw();

    EXPECT_THAT(collected("roads")->getRenderables().front(),
                tile->getMeshes().front()->getRenderables().front());
    EXPECT_EQ(collected("roads")->getRenderableCount(), 1u);
    EXPECT_EQ(collected("parks")->getRenderableCount(), 0u);
    // A sub-layer's collector gets each shape that the parent chose, even one that has no mesh for
    // it.
    EXPECT_EQ(collected("parks")->getShapeCount(), 1u);
    // No sub-layer is called "water", so that mesh is drawn by none.
    EXPECT_EQ(collected("water"), nullptr);
    EXPECT_EQ(_vyr->getLastVectorSubLayerId(), "parks");
    // A sub-layer cannot be a parent itself, and the factory answers with null.
    EXPECT_EQ(LayerFactory::CreateSubLayer(_roads.get(), "nested"), nullptr);
}

TEST_F(VectorLayer, TheParentRecordsTheTilesItChoseAndNothingThatTheyDraw) {
    const auto tile = makeTile({"roads", "parks"});
    _vyr->addShape(kRoot, tile);
    _map.draw();

    EXPECT_THAT(_vyr->getShapeCollector()->getShapes(), ElementsAre(tile));
    // The parent's collector holds the shapes alone; the renderables go to the sub-layers, so
    // nothing is drawn twice.
    EXPECT_EQ(_vyr->getShapeCollector()->getRenderableCount(), 0u);
    EXPECT_EQ(collected("roads")->getRenderableCount(), 1u);
    EXPECT_EQ(collected("parks")->getRenderableCount(), 1u);
}

TEST_F(VectorLayer, ASubLayerFollowsItsMeshesOfTilesThatStayChosen) {
    const auto tile = makeTile({"parks"});
    _vyr->addShape(kRoot, tile);
    EXPECT_EQ(drawAndCount("roads"), 0u);

    auto& roads = dynamic_cast<IVyrSubLayer&>(*_roads);
    const auto road = makeTile({"roads"})->getMeshes().front();
    // The tile stays chosen throughout, so the sub-layer has to notice the change of its own
    // meshes. The draw repeated below shows that the mesh is not gathered a second time.
    roads.addMesh(kRoot, tile.get(), road.get());
    EXPECT_EQ(drawAndCount("roads"), 1u);
    EXPECT_EQ(drawAndCount("roads"), 1u);
    roads.removeMesh(kRoot, tile.get());
    EXPECT_EQ(drawAndCount("roads"), 0u);
}

TEST_F(VectorLayer, ASecondShapeUnderAKeyIsIgnored) {
    const EventLog log(*_vyr);
    _vyr->addShape(kRoot, makeTile({"roads"}));
    const auto second = makeTile({"roads", "roads"});
    _vyr->addShape(kRoot, second);
    // The two roads of the ignored shape are not added to the first one's, so the count is 1.
    EXPECT_EQ(drawAndCount("roads"), 1u);

    _vyr->removeShape(kRoot);
    _vyr->removeShape(kRoot);
    // One 4 and one 5: neither the ignored shape nor the second removal is announced.
    EXPECT_THAT(log.types, ElementsAre(4, 5));
    _vyr->addShape(kRoot, second);
    EXPECT_EQ(drawAndCount("roads"), 2u);
}

TEST_F(VectorLayer, ATileThatMemoryRunsOutForWhileItIsAddedIsLeftOutWhole) {
    test::LogCapture log;
    const auto tile = makeTile({"roads", "parks"});
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        // Made anew on each pass, so that it holds the events of that pass alone.
        const EventLog events(*_vyr);
        log.clear();
        {
            const test::FailingAllocation failing(allowed);
            EXPECT_NO_THROW(_vyr->addShape(kRoot, tile)) << allowed;
            failed = failing.hasFailed();
        }
        const bool added = _vyr->getContentTiles().contains(kRoot);
        // The tile has a mesh for each of the two sub-layers. If it is left out, neither may keep
        // its mesh, wherever in the work the memory ran out.
        EXPECT_EQ(drawAndCount("roads"), added ? 1u : 0u) << allowed;
        EXPECT_EQ(drawAndCount("parks"), added ? 1u : 0u) << allowed;
        EXPECT_EQ(events.types, added ? std::vector<int>{4} : std::vector<int>{}) << allowed;
        EXPECT_EQ(log.count("could not be shown"), added ? 0u : 1u) << allowed;
        EXPECT_TRUE(added || failed) << allowed;
        _vyr->removeShape(kRoot);
    }
}

TEST_F(VectorLayer, SubLayersFollowTheirParent) {
    _vyr->addShape(kRoot, makeTile({"roads"}));
    _vyr->setCollisionable(false);
    EXPECT_FALSE(_roads->getCollisionable());

    // The root tile is of level 0, so a minimum of 1 hides it. The tile is still held, and
    // lowering the minimum shows it again without another add.
    _vyr->setMinLevel(1);
    EXPECT_EQ(drawAndCount("roads"), 0u);
    _vyr->setMinLevel(0);
    EXPECT_EQ(drawAndCount("roads"), 1u);
    _vyr->setVisible(false);
    EXPECT_EQ(drawAndCount("roads"), 0u);
}

TEST_F(VectorLayer, ARemovedSubLayerKeepsItsMeshesOnlyUntilTheirTileGoes) {
    const auto tile = makeTile({"roads"});
    _vyr->addShape(kRoot, tile);
    _vyr->removeSubLayer("roads");
    // Its meshes are still drawn while the tile is held. Once the tile has gone and come back, no
    // sub-layer takes them.
    EXPECT_EQ(drawAndCount("roads"), 1u);

    _vyr->removeShape(kRoot);
    _vyr->addShape(kRoot, tile);
    EXPECT_EQ(drawAndCount("roads"), 0u);
}

TEST_F(VectorLayer, ParentAndSubLayersMayGoInAnyOrder) {
    // The exchange empties the member, so the fixture does not keep the removed layer alive.
    _map.scene().removeLayer(std::exchange(_parks, nullptr));
    EXPECT_FALSE(_vyr->getSubLayerTable().contains("parks"));
    // The mesh for parks has no taker any more, and adding the tile must cope with that.
    _vyr->addShape(kRoot, makeTile({"roads", "parks"}));

    _map.scene().removeLayer(std::exchange(_vyr, nullptr));
    EXPECT_EQ(drawAndCount("roads"), 0u);
}

TEST_F(VectorLayer, TheChoiceIsAnnouncedBeforeTheSubLayersGatherItInTheDrawingOrder) {
    _vyr->addShape(kRoot, makeTile({"roads"}));
    _map.draw();
    // The first tile has been drawn and is then replaced under the same key, so a stale choice
    // would show as the wrong shape in the callback or as 1 renderable instead of 2.
    _vyr->removeShape(kRoot);
    const auto tile = makeTile({"roads", "roads"});
    _vyr->addShape(kRoot, tile);
    add(LayerFactory::CreateLayer("roads"));  // Later, so the sub-layer keeps the id's entry.

    traverser::ShapeCollectorTable table;
    std::vector<std::shared_ptr<IShape>> announced;
    // The callback runs after the parent has chosen and before the sub-layers gather, so it can
    // already read the new choice.
    _map.scene().extractScene(&table, [&] {
        const auto chosen = _vyr->getShapeCollector()->getShapes();
        announced.assign(chosen.begin(), chosen.end());
    });
    EXPECT_THAT(announced, ElementsAre(tile));
    ASSERT_EQ(table.find("roads"), _roads->getShapeCollector());
    EXPECT_EQ(table.find("roads")->getRenderableCount(), 2u);
    EXPECT_EQ(table.find("parks")->getShapeCount(), 1u);
}

TEST_F(VectorLayer, ASubLayerBeforeItsParentGathersTheParentsLastChoice) {
    // Removing and adding the parent moves it behind its sub-layers in the scene's order; the
    // member keeps it alive in between.
    _map.scene().removeLayer(_vyr);
    add(_vyr);
    _vyr->addShape(kRoot, makeTile({"roads"}));

    // On the first pass roads gathers before its parent has ever chosen and finds nothing. On the
    // second it finds the choice that the parent made on the first.
    for (const std::uint32_t expected : {0u, 1u}) {
        traverser::ShapeCollectorTable table;
        _map.scene().extractScene(&table, [] {});
        EXPECT_EQ(table.find("roads")->getRenderableCount(), expected);
    }
}

TEST_F(VectorLayer, TheLayersOfAViewCoverAPlaceTwentyTwoTimesAtMostAndATileThatWaitsIsDrawnInTurn) {
    // Three layers of a view, each drawing its roads in a sub-layer of its own.
    const TwoMoreLayers more = addTwoMoreLayers();
    const auto& second = more.second;
    const auto& third = more.third;
    const auto tileOf = coveringTile;
    const auto drawn = [&] {
        _map.draw();
        return std::vector<std::uint32_t>{collected("roads")->getRenderableCount(),
                                          collected("roads2")->getRenderableCount(),
                                          collected("roads3")->getRenderableCount()};
    };
    test::LogCapture log;

    // 13 are taken first; 13 more would make 26 and must wait, while the 8 of the third layer make
    // 21 and fit. A tile that waits does not hold up a smaller one of a later layer.
    _vyr->addShape(kRoot, tileOf("roads", 13));
    second->addShape(kRoot, tileOf("roads2", 13));
    third->addShape(kRoot, tileOf("roads3", 8));
    EXPECT_THAT(drawn(), ElementsAre(1, 0, 1)) << "the second would take the place to 26";
    EXPECT_TRUE(second->getContentTiles().contains(kRoot)) << "it is held, and waits";
    EXPECT_EQ(log.count("tile 0/0/0 of layer second waits to be drawn: the view's layers cover "
                        "its place 13.0 times, and its 13.0 times more would pass the 22 times "
                        "that a place may take"),
              1u);
    EXPECT_EQ(log.count("waits to be drawn"), 1u) << "the indices, far from theirs, go unnamed";
    EXPECT_THAT(drawn(), ElementsAre(1, 0, 1));

    // The first tile goes: the one that waited is drawn, and the first, back, waits in its turn.
    _vyr->removeShape(kRoot);
    // With the first 13 gone, the 8 and the waiting 13 make 21.
    EXPECT_THAT(drawn(), ElementsAre(0, 1, 1));
    _vyr->addShape(kRoot, tileOf("roads", 13));
    EXPECT_THAT(drawn(), ElementsAre(0, 1, 1));
    third->removeShape(kRoot);
    EXPECT_THAT(drawn(), ElementsAre(0, 1, 0)) << "13 and 13 still pass 22";
    second->removeShape(kRoot);
    EXPECT_THAT(drawn(), ElementsAre(1, 0, 0));

    // A layer that goes gives its places back.
    second->addShape(kRoot, tileOf("roads2", 13));
    EXPECT_THAT(drawn(), ElementsAre(1, 0, 0));
    // Passing the member's value on drops the test's own reference too, and the 13 places of that
    // layer become free for the second.
    _map.scene().removeLayer(std::exchange(_vyr, nullptr));
    _map.draw();
    EXPECT_EQ(collected("roads2")->getRenderableCount(), 1u);
}

TEST_F(VectorLayer, ATileHeldBackForItsTurnSaysSoAndNamesNoBound) {
    const TwoMoreLayers more = addTwoMoreLayers();
    const auto tileOf = coveringTile;
    test::LogCapture log;
    _vyr->addShape(kRoot, tileOf("roads", 13));
    more.second->addShape(kRoot, tileOf("roads2", 13));
    _map.draw();
    // The bound is free from here on, but no draw follows yet, so the second's tile still waits
    // when the third's arrives.
    _vyr->removeShape(kRoot);

    // The second's tile fits now and has waited longer: the third's, which fits too, waits for
    // its turn, and passes no bound.
    more.third->addShape(kRoot, tileOf("roads3", 8));
    EXPECT_EQ(log.count("tile 0/0/0 of layer third waits for its turn to be drawn: it fits, and a "
                        "tile nearer to the camera, or one that has waited longer, goes first"),
              1u);
    // The message for a passed bound must not appear as well, since 8 alone is far below 22.
    EXPECT_EQ(log.count("tile 0/0/0 of layer third waits to be drawn"), 0u);
    _map.draw();
    _map.draw();
    EXPECT_EQ(collected("roads2")->getRenderableCount(), 1u);
    EXPECT_EQ(collected("roads3")->getRenderableCount(), 1u) << "21 fits 22";
}

TEST_F(VectorLayer, ATileThatWouldTakeTheViewPastTheIndicesOfAFrameWaitsUntilTheyGiveItRoom) {
    const auto at = [](std::int32_t column) { return TileKey{3, 0, column}; };
    const auto second =
        std::dynamic_pointer_cast<IVyrLayer>(add(LayerFactory::CreateVyrLayer("second")));
    add(LayerFactory::CreateSubLayer(second.get(), "roads2"));
    second->setEnable(true);
    const auto tileOf = [](const char* roads, std::uint64_t indices) {
        auto tile = makeTile({roads});
        tile->setCover({.times = 1, .indices = indices});
        return tile;
    };
    test::LogCapture log;

    // Seven places, each of a tile of each layer, which draw more than a place may beside the
    // largest, so that both count: the seventh tile of the second would take the frame to 420,007.
    for (std::int32_t column = 0; column < 7; ++column) {
        _vyr->addShape(at(column), tileOf("roads", 30001));
        second->addShape(at(column), tileOf("roads2", 30000));
    }
    _map.draw();
    ASSERT_EQ(_map.scene().getTerrain()->getCover().frameIndices(), 410000u)
        << "the view shows a few places only";
    EXPECT_EQ(collected("roads")->getRenderableCount(), 7u);
    EXPECT_EQ(collected("roads2")->getRenderableCount(), 6u) << "its place has room, the frame not";
    EXPECT_EQ(log.count("tile 3/0/6 of layer second waits to be drawn: the view's layers draw "
                        "360006 indices together beside the largest tile of each place (all of a "
                        "place that draws more than 8000 beside it), and with its 30000 more they "
                        "would draw 420007, past the 410000 that a frame may take"),
              1u);

    // The first place now holds a single tile, which counts nothing. The seventh place can be
    // filled, and the total is 360006 again.
    _vyr->removeShape(at(0));
    _map.draw();
    EXPECT_EQ(collected("roads")->getRenderableCount(), 6u);
    EXPECT_EQ(collected("roads2")->getRenderableCount(), 7u);
}

TEST_F(VectorLayer, ATileWhoseTurnComesAfterItsLayerHasChosenIsDrawnInTheNextFrame) {
    const TwoMoreLayers more = addTwoMoreLayers();
    const auto& second = more.second;
    const auto& third = more.third;
    const auto tileOf = coveringTile;
    // The order of these adds sets the turns. 15 + 9 = 24 passes 22, so both tiles of 9 wait, the
    // second layer's for longer. Once the 15 are gone, 9 + 9 = 18 fits.
    third->addShape(kRoot, tileOf("roads3", 15));
    second->addShape(kRoot, tileOf("roads2", 9));
    _vyr->addShape(kRoot, tileOf("roads", 9));
    _map.draw();
    third->removeShape(kRoot);

    // The first layer chooses first, while the tile of the second, which waited longer, has the
    // turn; both fit.
    _map.draw();
    EXPECT_EQ(collected("roads")->getRenderableCount(), 0u);
    EXPECT_EQ(collected("roads2")->getRenderableCount(), 1u);
    // The tile that was passed over fits already, so the view has to ask for another frame itself,
    // and stops asking once the tile is drawn.
    EXPECT_TRUE(_map.view().getNeedDrawingAtNextFrame());
    _map.draw();
    EXPECT_EQ(collected("roads")->getRenderableCount(), 1u);
    EXPECT_FALSE(_map.view().getNeedDrawingAtNextFrame());
}

// A view at rest whose frame may draw more once a view beside it has gone draws the next frame for
// the tile that waits for the frame's room, though nothing else asks for one.
TEST(VectorLayers, ATileThatWaitsForTheFrameIsDrawnOnceAViewBesideGoesWhileTheViewRests) {
    test::ManualClock clock;
    const test::MapViewOptions screen{.width = 7680, .height = 4320};
    test::MapView map(screen);
    map.lookAtLevel({1000, 2000}, 15, 60);
    // Held by a pointer so that it can be destroyed in the middle of the test; while it lives, the
    // two views share what a frame may draw.
    auto beside = std::make_unique<test::MapView>(screen);
    beside->lookAtLevel({1000, 2000}, 15, 60);
    beside->draw();
    std::vector<std::shared_ptr<IVyrLayer>> layers;
    for (const char* id : {"first", "second"}) {
        layers.push_back(std::dynamic_pointer_cast<IVyrLayer>(LayerFactory::CreateVyrLayer(id)));
        map.scene().addLayer(layers.back(), false);
        map.scene().addLayer(
            LayerFactory::CreateSubLayer(layers.back().get(), std::string(id) + "Roads"), false);
        layers.back()->setEnable(true);
    }
    const auto tileOf = [](const char* roads, std::uint64_t indices) {
        auto tile = makeTile({roads});
        tile->setCover({.times = 1, .indices = indices});
        return tile;
    };
    map.draw();
    const terrain::CoverTable& cover = map.terrain().getCover();
    ASSERT_EQ(cover.frameIndices(), terrain::kMostFrameIndices / 2)
        << "the view's part of what the frames of both views may draw";

    // Two places of a dense tile and one over it, each counted whole: the second passes the
    // frame's 2,000,000, not what the view's places may draw alone.
    layers[0]->addShape({3, 0, 0}, tileOf("firstRoads", 1900000));
    layers[1]->addShape({3, 0, 0}, tileOf("secondRoads", 70000));
    layers[0]->addShape({3, 0, 1}, tileOf("firstRoads", 1000000));
    layers[1]->addShape({3, 0, 1}, tileOf("secondRoads", 20000));
    map.draw();  // As their delivery asks.
    // Runs the frames that the view still asks for, ten at most, so that a view that never rests
    // fails the assertion below instead of looping for ever.
    for (int frame = 0; frame < 10 && map.frame(); ++frame) {
    }
    ASSERT_FALSE(map.frame()) << "the view rests";
    const auto drawn = [&map](const char* id) {
        return map.view().getShapeCollector(id)->getRenderableCount();
    };
    EXPECT_EQ(drawn("firstRoads"), 2u);
    EXPECT_EQ(drawn("secondRoads"), 1u);

    // Destroying the other view is the only change from here on, so the frame that follows can
    // have no other cause.
    beside.reset();
    ASSERT_GE(cover.frameIndices(), 2990000u) << "the view's frame has the room of its places";
    EXPECT_TRUE(map.frame()) << "the room that came asks for the frame";
    EXPECT_EQ(drawn("secondRoads"), 2u);
    EXPECT_FALSE(map.frame());
}

TEST_F(VectorLayer, APickOnItHitsTheGround) {
    _map.lookAtLevel({1000, 2000}, 10);
    _map.draw();
    physics::pick::NearestPicker picker(_map.view());
    const auto& hits = picker.pickScreenPoint({400, 300}, std::string("vyr"), 0);
    ASSERT_EQ(hits->getCollisionCount(), 1u);
    // The layer holds no tile, and still the pick finds one hit, at height 0 in the point that the
    // camera looks at.
    EXPECT_THAT(hits->getCollision(0)->point, IsNear(1000, 2000, 0, 1e-3));
}

TEST_F(VectorLayer, ReliefRaisesTheNearestTileInTheTree) {
    _map.draw();
    add(LayerFactory::CreateSubRasterMeshLayer(_vyr.get(), "relief"));
    const auto hill = test::makePickableShape({test::makeSquareChunk("hill", 1, 500)});
    hill->getMeshes().front()->setName("relief");
    // This level 5 tile has no node in the tree after the first draw, so the height goes to its
    // nearest ancestor there, the root. The neighbour added next has no physics model and leaves
    // the 500 as it is.
    _vyr->addShape({5, 3, 3}, hill);
    _vyr->addShape({5, 3, 4}, makeTile({"relief"}));
    EXPECT_EQ(_map.tileSystem().findNode(kRoot)->getBound()->getMax().z, 500);
}

}  // namespace

}  // namespace orvex::scene::layer
