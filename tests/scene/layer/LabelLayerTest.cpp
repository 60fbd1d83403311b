/*
 * Checks how label layers hand their tiles' labels to the label manager of a view: which tiles are
 * asked, on which thread, and what follows when a tile goes. The fixture holds a map view and
 * registers one label policy; the tests feed tiles into a layer and then draw, so that the layer
 * chooses among them. Spy tiles log the calls they get, and a probe that stands beside the label
 * layers records its thread and its parent's choice. The order of deliveries, draws and readings
 * matters, since reading a spy's log also empties it.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>

#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/ILabelLayer.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "graphics/buffer/MeshMemory.h"
#include "scene/LabelsContainerBase.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/layer/LayerEvent.h"
#include "scene/mesh/LabelContainerMesh.h"
#include "scene/node/shape/Shape.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/ITerrain.h"
#include "scene/traverser/IShapeCollector.h"
#include "scene/traverser/ShapeCollectorTable.h"
#include "support/map/FedLayer.h"

namespace orvex::scene::layer {

namespace {

using factory::LayerFactory;
using geometry::factory::LabelFactory;
using geometry::label::PolicyTable;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

constexpr TileKey kRoot{0, 0, 0};

/// A tile of labels that writes down what it is asked.
class SpyTile final : public node::shape::DummyShape, public LabelsContainerBase {
public:
    SpyTile() : LabelsContainerBase(nullptr) {}

    void extractVisibleLables(const PolicyTable&) const override { _calls.push_back("visible"); }
    void extractExitLables(const PolicyTable&) const override { _calls.push_back("exit"); }
    void updateTerrainHeight(const TileKey&) override { _calls.push_back("height"); }

    // Hands over the log and leaves it empty, so an expectation sees just the calls made since the
    // last reading.
    std::vector<std::string> takeCalls() { return std::exchange(_calls, {}); }

private:
    // Mutable because the two extract methods are const and still have to log.
    mutable std::vector<std::string> _calls;
};

/// Reads on the label thread what a layer chose, as label sub-layers read their parent's choice.
struct ChoiceProbe final : geometry::label::ILabelLayer {
    explicit ChoiceProbe(const ILayer& layer) : layer(layer) {}

    void extractVisibleLables(const PolicyTable&) override {
        // Both vectors grow by one in a call, so the same index in each stands for the same call.
        threads.push_back(std::this_thread::get_id());
        counts.push_back(layer.getShapeCollector()->getShapes().size());
    }
    void updateTerrainHeight(const TileKey&) override {}

    // Held by reference, so the layer has to outlive the probe.
    const ILayer& layer;
    std::vector<std::thread::id> threads;
    std::vector<std::size_t> counts;
};

class LabelLayers : public testing::Test {
protected:
    // The label ranges of the sub-layer test refer to this policy by its name, and that test finds
    // it by the same name to reset it.
    LabelLayers() {
        geometry::label::policy::PolicyData data;
        data.name = "places";
        labels().addPolicy(LabelFactory::CreatePolicy(&_map.view(), data));
    }

    geometry::label::ILabelManager& labels() {
        return *_map.view().getGeometryManager()->getLabelManager();
    }

    /// One label, whose terrain height is stale.
    std::shared_ptr<geometry::label::Labels> makeFloatingLabel() {
        auto made = LabelFactory::CreateLabels();
        made->labels.push_back(LabelFactory::CreatePointLabel(_map.view()));
        // The terrain of these tests gives a height of 0, so a label still at 50 is one that
        // nobody has updated.
        made->labels.front()->setTerrainHeight(50);
        return made;
    }

    test::MapView _map;
};

TEST_F(LabelLayers, OnlyTilesOnShowOfferTheirLabels) {
    const auto layer = LayerFactory::CreateLabelLayer(_map.view(), "names");
    layer->setLayerPolicy(LayerFactory::CreateKeepingVisibleNode({.drawWaitingContent = true}));
    _map.draw();  // It is known to the label manager, but has no terrain yet.

    test::FedLayer tiles(_map, layer, nullptr);
    const auto parent = std::make_shared<SpyTile>();
    tiles.content().answer(kRoot, parent);
    _map.draw();
    // Two keys are passed, yet the log gains a single "height": the layer holds a tile for the
    // root and none for the other key.
    labels().updateTerrainHeight(kRoot);
    labels().updateTerrainHeight({1, 0, 0});
    EXPECT_THAT(parent->takeCalls(), ElementsAre("visible", "height"));
    EXPECT_EQ(_map.view().getShapeCollectorTable()->find("names"), nullptr);

    // While the layer is hidden, a draw asks the tile for nothing, not even its exit labels.
    layer->setVisible(false);
    _map.lookAtLevel({}, 1);
    _map.draw();
    EXPECT_THAT(parent->takeCalls(), IsEmpty());

    layer->setVisible(true);
    const auto child = std::make_shared<SpyTile>();
    tiles.content().answer({1, 0, 0}, child);
    _map.draw();
    // One child does not take the parent's place while other tiles are still awaited, so it is not
    // asked yet. The parent stays on show for this draw, which logs "visible", and gets its "exit"
    // once deliverAll has answered the rest.
    EXPECT_THAT(child->takeCalls(), IsEmpty());
    tiles.deliverAll();
    _map.draw();
    EXPECT_THAT(parent->takeCalls(), ElementsAre("visible", "exit"));
    EXPECT_THAT(child->takeCalls(), ElementsAre("visible"));

    layer->release();
    _map.draw();
    EXPECT_THAT(child->takeCalls(), ElementsAre("exit"));
}

TEST_F(LabelLayers, LabelsFadeOutUnlessTheyAreFarBelowTheCamera) {
    test::FedLayer tiles(_map, LayerFactory::CreateLabelLayer(_map.view(), "names"), nullptr);
    _map.lookAtLevel({}, 5);
    _map.draw();
    // The camera is at level 5. The second shape under the same key pushes the spy out, which asks
    // it once at levels 2 and 6, but not at 7, two levels below the camera. No draw runs between
    // the two calls, so the one entry cannot come from the tile being shown.
    for (const auto& [level, exits] : {std::pair{2, 1u}, {6, 1u}, {7, 0u}}) {
        const auto tile = std::make_shared<SpyTile>();
        tiles->addShape({level, 0, 0}, tile);
        tiles->addShape({level, 0, 0}, factory::ShapeFactory::CreateShape());
        EXPECT_EQ(tile->takeCalls().size(), exits) << level;
    }
}

TEST_F(LabelLayers, TheLabelThreadReadsTheTilesChosenInItsOwnFrame) {
    const auto parent = LayerFactory::CreateVyrLayer("vyr");
    _map.scene().addLayer(parent, false);
    const auto roads = LayerFactory::CreateSubLayer(parent.get(), "roads");
    _map.scene().addLayer(roads, false);
    const auto probe = std::make_shared<ChoiceProbe>(*parent);
    labels().addLabelLayer("probe", probe);
    parent->setEnable(true);

    const auto tile = factory::ShapeFactory::CreateShape();
    const auto road = factory::ShapeFactory::CreateMesh();
    // The mesh has to bear the sub-layer's id, or "roads" would draw nothing and the second count
    // below would stay 0.
    road->setName("roads");
    road->addRenderable(factory::ShapeFactory::CreateRenderable());
    tile->addMesh(road);
    parent->addShape(kRoot, tile);

    std::vector<std::uint32_t> drawn;
    // Switching the visibility tells this frame's choice from the last one's: a probe that read
    // one frame late would count 0, 1, 0, 1 instead of 1, 0, 1, 1.
    for (const bool visible : {true, false, true, true}) {
        parent->setVisible(visible);
        _map.draw();
        drawn.push_back(_map.view().getShapeCollectorTable()->find("roads")->getRenderableCount());
    }
    EXPECT_THAT(probe->counts, ElementsAre(1u, 0u, 1u, 1u));
    EXPECT_THAT(drawn, ElementsAre(1u, 0u, 1u, 1u));
    ASSERT_EQ(probe->threads.size(), 4u);
    EXPECT_NE(probe->threads.front(), std::this_thread::get_id());
    // Taken out before the test's locals go, since the probe refers to the parent layer by
    // reference.
    labels().removeLabelLayer("probe");
}

TEST_F(LabelLayers, FartherTilesOfOtherLayersAreLetGoForATileThatLacksRoomOnlyOnTheFrameThread) {
    // A vector layer's tile that is let go takes its meshes from its sub-layers, which the frame
    // thread fills while the labels' layers choose on the label thread.
    constexpr TileKey kCenter{12, 1586, 3492};
    constexpr std::uint64_t kLacked = 1000;
    _map.lookAtLevel(_map.tileSystem().getTileCenter(kCenter).xy(), 13, /*tilt=*/50);
    _map.draw();
    test::FedLayer names(_map, LayerFactory::CreateLabelLayer(_map.view(), "names"),
                         LayerFactory::CreateVisibleNode({}));
    test::FedLayer horizon(_map, LayerFactory::CreateVyrLayer("horizon"),
                           LayerFactory::CreateVisibleNode({}));
    const auto ground = LayerFactory::CreateSubLayer(horizon.layer().get(), "ground");
    _map.scene().addLayer(ground, false);
    const terrain::CoverTable& cover = _map.terrain().getCover();
    const auto distance = [&](const TileKey& key) { return cover.distanceOf(key); };
    // The tile that will lack room must be nearer than the one that is to give way, which the
    // assertion below makes sure of. Both ranges must hold a key, as min and max of an empty range
    // are undefined.
    const TileKey nearest = std::ranges::min(names.pending(), {}, distance);
    const TileKey farthest = std::ranges::max(horizon.pending(), {}, distance);
    ASSERT_LT(distance(nearest), distance(farthest));
    for (const TileKey& key : names.pending()) {
        if (key != nearest) {
            names.deliver(key);
        }
    }
    for (const TileKey& key : horizon.pending()) {
        // Only the farthest tile is given mesh bytes, 3 * 1000 against the 1000 that will be
        // lacking, so letting that one tile go is enough.
        horizon.deliver(key, {}, {}, {.meshBytes = key == farthest ? 3 * kLacked : 0});
    }
    _map.draw();
    ASSERT_THAT(horizon.held(), Contains(farthest));

    std::mutex guard;
    std::vector<std::thread::id> removedOn;
    const auto removals = horizon->subscribe(LayerEventType::ContentRemoved, [&] {
        // The listener runs on whichever thread removes the tile, and that thread is what is being
        // tested, so the list needs a lock.
        const std::scoped_lock lock(guard);
        removedOn.push_back(std::this_thread::get_id());
    });
    auto& meshes = graphics::buffer::MeshMemory::process();
    const void* room = cover.getRoom();
    // Takes up all the mesh memory that is still free for this view's room, so that the lacking
    // tile can gain room only from another tile.
    std::optional others(meshes.hold(meshes.freeFor(room), room));
    names.deliver(nearest, {.meshBytes = kLacked});
    for (int frame = 0; frame < 3; ++frame) {
        _map.draw();
    }
    EXPECT_THAT(horizon.held(), Not(Contains(farthest)));
    // The nearest tile is awaited again, now that the farthest has made room for it.
    EXPECT_THAT(names.pending(), ElementsAre(nearest));
    const std::scoped_lock lock(guard);
    // Each also matches an empty list, so this line is needed to show that a removal was seen at
    // all.
    EXPECT_THAT(removedOn, Not(IsEmpty()));
    EXPECT_THAT(removedOn, Each(std::this_thread::get_id()));
}

TEST_F(LabelLayers, ASubLayerOffersTheContainersOfTheTilesThatItsParentChose) {
    test::FedLayer tiles(_map, LayerFactory::CreateVyrLayer("vyr"),
                         LayerFactory::CreateVisibleNode({}));
    const auto subLayer =
        LayerFactory::CreateSubLabelLayer(_map.view(), tiles.layer().get(), "poi");
    _map.scene().addLayer(subLayer, false);
    _map.draw();

    const auto tile = factory::ShapeFactory::CreateShape();
    const auto ground = factory::ShapeFactory::CreateMesh();
    ground->setName("poi");
    tile->addMesh(ground);
    // Added after the plain mesh, the label containers are meshes 1, 2 and 3. Mesh 0 has the
    // sub-layer's name but no labels, so labelOf(0) would throw std::bad_cast.
    for (const char* name : {"poi", "poi", "other"}) {
        const auto container = makeFloatingLabel();
        container->ranges.push_back({"places", 0, 1});
        const auto mesh = std::make_shared<mesh::LabelContainerMesh>(container);
        mesh->setName(name);
        tile->addMesh(mesh);
    }
    const auto labelOf = [&](int mesh) -> geometry::label::ILabel& {
        return *dynamic_cast<mesh::LabelContainerMesh&>(*tile->getMeshes()[mesh])
                    .getLabels()
                    ->labels.front();
    };
    // A label counts as offered if the extraction gave it a policy. The label's policy is cleared
    // and the shared policy reset, so that the next count starts afresh.
    const auto countOffered = [&] {
        dynamic_cast<geometry::label::ILabelLayer&>(*subLayer).extractVisibleLables(
            labels().getPolicyTable());
        unsigned count = 0;
        for (const int mesh : {1, 2, 3}) {
            count += labelOf(mesh).getPolicy() != nullptr;
            labelOf(mesh).setPolicy(nullptr);
        }
        labels().getPolicy("places")->reset();
        return count;
    };

    tiles.content().answer(kRoot, tile);
    // The heights are updated as the tile arrives, before any draw, and just in the containers
    // named after the sub-layer: mesh 3, "other", keeps its 50.
    EXPECT_EQ(labelOf(1).getTerrainHeight(), 0);
    EXPECT_EQ(labelOf(3).getTerrainHeight(), 50);
    // The tile is held, but the parent has not chosen it yet, so nothing is offered.
    EXPECT_EQ(countOffered(), 0u);

    ShapeCollectorTable table;
    _map.scene().extractScene(&table);
    // Meshes 1 and 2 bear the name "poi" and mesh 3 does not, which makes two.
    EXPECT_EQ(countOffered(), 2u);
    EXPECT_EQ(table.find("poi"), nullptr);

    // Removal takes effect at once: no new choice is made before the count.
    tiles->removeShape(kRoot);
    EXPECT_EQ(countOffered(), 0u);
}

}  // namespace

}  // namespace orvex::scene::layer
