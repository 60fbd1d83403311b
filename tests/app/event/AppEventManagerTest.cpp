/*
 * Checks how events of the engine reach an application's listeners. A pick or zone event is
 * dispatched on a scene layer, the dispatcher of the matching AppEventCategory turns it into an
 * application event, and the listeners registered with the manager record a copy. The fixture
 * holds one engine and one bare view, and the tests use the manager that belongs to that view. A
 * category must have a dispatcher before a listener for it is added, or the listener is dropped.
 */
#include "app/event/AppEventManager.h"

#include <gmock/gmock.h>

#include "app/event/AppEventDispatchers.h"
#include "app/event/MapAppEvents.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "physics/pick/Collisions.h"
#include "physics/pick/IPicker.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/layer/event/ZoneLayerEvent.h"
#include "support/engine/BareViewManager.h"
#include "support/engine/TestEngine.h"
#include "support/map/MapView.h"
#include "support/map/PickableShapes.h"
#include "support/math/Matchers.h"

namespace orvex::app::event {
namespace {

using base::event::Event;
using physics::pick::Collisions;
using scene::layer::event::ZoneLayerEvent;
using scene::layer::event::ZoneLayerEventType;
using test::IsNear;
using testing::ElementsAre;
using testing::IsEmpty;
using enum AppEventCategory;

// Sent as the detail of a pick and expected back unchanged in the detail of the application event.
constexpr int kLongTap = 4;

class AppEvents : public testing::Test {
protected:
    // The listener writes through a reference, so the vector must outlive the last dispatch. It
    // stores copies, which can be examined after the dispatch is over. An event of another class
    // than Record makes the cast throw std::bad_cast instead of being recorded wrongly.
    template <class Record>
    base::event::EventListener record(AppEventCategory category, base::event::EventType type,
                                      std::vector<Record>& heard) {
        auto listener = std::make_shared<base::event::EventDelegate>(
            [&heard](const Event& event) { heard.push_back(dynamic_cast<const Record&>(event)); });
        events.addEventListener(category, type, listener);
        return listener;
    }

    static void pick(scene::ILayer& layer, const std::shared_ptr<base::object::IObject>& result) {
        layer.dispatch(Event(nullptr, physics::pick::PickEventType::Pick, kLongTap), result);
    }

    /// The ground plane's own hit, then one on a chunk.
    static std::shared_ptr<Collisions> twoHits() {
        // Room for two hits is not a count of two. Without setCollisionCount the result counts as
        // empty, and ATerrainPickIsOneEventWithAllItsHits relies on such a pick being ignored.
        auto hits = std::make_shared<Collisions>(2);
        hits->setCollisionCount(2);
        hits->setLayer("ground");
        hits->setScreenPoint({7, 8});
        hits->getCollision(0)->id = "terrain";
        hits->getCollision(0)->point = {1, 2, 0};
        physics::pick::Collision& second = *hits->getCollision(1);
        // This hit carries both a chunk and an id of its own, which tells the categories apart: a
        // terrain event reports the chunk's id, "chunk", and a label event the hit's, "poi".
        second.chunk = test::makeSquareChunk("chunk", 1, 0);
        second.chunk->setName("Town hall");
        second.id = "poi";
        second.name = "group";
        second.policyName = "policy";
        second.screenPoint = {3, 4};
        second.point = {5, 6, 7};
        return hits;
    }

    // Asks the scene on each call, so it yields the layer of the current terrain even after the
    // view has been configured anew.
    scene::ILayer& terrainLayer() const { return *scene.getTerrain()->getTerrainLayer(); }

    // Members are initialised in this order, and each of the later ones is reached through the
    // engine or the view, so the order must stay.
    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    scene::ISceneManager& scene = *view->getSceneManager();
    IAppEventManager& events = *engine->getViewManager(*view)->getAppEventManager();
};

TEST_F(AppEvents, EachKindOfViewHasItsOwnCategories) {
    MapAppEventManager map(engine.get(), view.get());
    PanoramaApplicationEventManager panorama(engine.get(), view.get());
    // Asks for every number, including some that a manager does not offer. Such a request is
    // harmless and shows up as a null dispatcher afterwards.
    const auto available = [](IAppEventManager& manager) {
        std::vector<int> numbers;
        for (const int number : {0, 1, 2, 3, 4, 100, 101, 102, 103, 104, 200, 1000, 1001}) {
            manager.addEventCategory(static_cast<AppEventCategory>(number));
            if (manager.getEventDispatcher(static_cast<AppEventCategory>(number))) {
                numbers.push_back(number);
            }
        }
        return numbers;
    };
    EXPECT_THAT(available(map), ElementsAre(0, 1, 2, 4, 100, 102, 103, 104, 1000));
    EXPECT_THAT(available(panorama), ElementsAre(0, 1, 4, 200, 1000));
    // Some categories have no dispatcher of their own and hand out an existing object: the view
    // itself, or the scene's camera.
    EXPECT_EQ(map.getEventDispatcher(RenderView), view);
    EXPECT_EQ(panorama.getEventDispatcher(CameraTransform), scene.getCamera());
}

TEST_F(AppEvents, AListenerIsAttachedOnceOrNotAtAll) {
    std::vector<Event> heard;
    const auto gui = events.getEventDispatcher(Gui);
    const auto deliveries = [&] {
        heard.clear();
        gui->dispatch(Event(nullptr, 0));
        return heard.size();
    };
    // Detaching first shows that a listener added later is attached at once all the same. The
    // applyEventListener that follows must then not attach it a second time, which would give two
    // deliveries.
    events.unapplyEventListener();
    const auto listener = record(Gui, 0, heard);
    EXPECT_EQ(deliveries(), 1u);
    events.applyEventListener();
    EXPECT_EQ(deliveries(), 1u);
    events.unapplyEventListener();
    EXPECT_EQ(deliveries(), 0u);
    events.applyEventListener();
    EXPECT_EQ(deliveries(), 1u);

    // Removal also makes the manager forget the listener, so the next round of detaching and
    // attaching does not bring it back.
    events.removeEventListener(Gui, 0, listener);
    events.unapplyEventListener();
    events.applyEventListener();
    EXPECT_EQ(deliveries(), 0u);

    // This subscription bypasses the manager, yet release() silences it too, although it is still
    // held here. The local gui pointer keeps the dispatcher alive, so that it can be tried after
    // the manager has let go of it.
    const auto direct = gui->subscribe(0, [&] { heard.emplace_back(); });
    events.release();
    EXPECT_EQ(deliveries(), 0u);
    EXPECT_EQ(events.getEventDispatcher(Gui), nullptr);
}

TEST_F(AppEvents, AListenerOfAMissingCategoryIsNotRemembered) {
    std::vector<MapObjectAppEvent> heard;
    // MapObject has no dispatcher yet, so this listener is dropped. Adding the category afterwards
    // does not revive it; it has to be registered again, as is done below.
    record(MapObject, 0, heard);
    events.addEventCategory(MapObject);
    auto& objects = dynamic_cast<MapObjectEventDispatcher&>(*events.getEventDispatcher(MapObject));
    objects.onPick({}, twoHits());
    EXPECT_THAT(heard, IsEmpty());
    record(MapObject, 0, heard);
    objects.onPick({}, twoHits());
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AppEvents, ATerrainPickIsOneEventWithAllItsHits) {
    std::vector<MapTerrainAppEvent> heard;
    record(MapTerrain, 0, heard);
    // Neither a result without hits nor one that is not a Collisions object leads to an event, so
    // only the third pick is heard.
    pick(terrainLayer(), std::make_shared<Collisions>(2));
    pick(terrainLayer(), std::make_shared<Event>());
    pick(terrainLayer(), twoHits());
    ASSERT_EQ(heard.size(), 1u);
    MapTerrainAppEvent& click = heard[0];
    EXPECT_EQ(click.detail, kLongTap);
    EXPECT_EQ(click.getCount(), 2u);
    EXPECT_EQ(click.getId(0), "terrain");
    EXPECT_THAT(click.getImpactPosition(0), IsNear(1, 2, 0, 1e-3));
    EXPECT_EQ(click.getId(1), "chunk");
    EXPECT_EQ(click.getName(1), "Town hall");

    // clear() drops the hits but keeps what belongs to the pick as a whole, its layer name and
    // screen point. Reading a hit afterwards throws instead of returning stale data.
    click.clear();
    EXPECT_EQ(click.getCount(), 0u);
    EXPECT_THROW(click.getImpactPosition(0), std::out_of_range);
    EXPECT_EQ(click.getLayerName(), "ground");
    EXPECT_THAT(click.getScreenPoint(), IsNear(7, 8, 1e-3));
}

TEST_F(AppEvents, TerrainClicksMoveOnToTheTerrainOfANewConfiguration) {
    std::vector<MapTerrainAppEvent> heard;
    record(MapTerrain, 0, heard);
    // The copied pointer keeps the old layer alive through the new configuration, so that a pick
    // on it can show that nobody listens there any more.
    const auto previousLayer = scene.getTerrain()->getTerrainLayer();
    engine->makeView(view.get(), test::makeBareViewInfo());
    pick(*previousLayer, twoHits());
    EXPECT_THAT(heard, IsEmpty());
    pick(terrainLayer(), twoHits());
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AppEvents, ALabelPickNamesItsPolicyAndGroup) {
    std::vector<MapLabelAppEvent> heard;
    record(MapLabel, 0, heard);
    const auto& labels = view->getGeometryManager()->getLabelManager();
    ASSERT_NE(labels, nullptr);
    // The label manager's id doubles as the id of the scene layer on which label picks arrive.
    pick(*scene.getLayer(labels->getId()), twoHits());
    ASSERT_EQ(heard.size(), 1u);
    const MapLabelAppEvent& click = heard[0];
    EXPECT_EQ(click.detail, kLongTap);
    EXPECT_EQ(click.getId(1), "poi");
    // The group comes from the hit's name and the type from its policyName, while the name shown
    // is the chunk's.
    EXPECT_EQ(click.getGroupId(1), "group");
    EXPECT_EQ(click.getType(1), "policy");
    EXPECT_EQ(click.getName(1), "Town hall");
    EXPECT_THAT(click.getPixelOffset(1), IsNear(3, 4, 1e-3));
    EXPECT_THAT(click.getPosition(1), IsNear(5, 6, 7, 1e-3));
}

TEST_F(AppEvents, ZonesAreReportedFromTheCurrentSetOfLayers) {
    for (const char* id : {"mall", "station"}) {
        scene.addLayer(scene::factory::LayerFactory::CreateDummyLayer(id), false);
    }
    // A new set takes effect through the addEventCategory call after it, so the two belong
    // together in this order.
    const auto watch = [&](std::set<std::string> ids) {
        dynamic_cast<MapAppEventManager&>(events).setZoneLayers(std::move(ids));
        events.addEventCategory(MapZone);
    };
    const auto announce = [&](const std::string& layerId, ZoneLayerEventType type) {
        ZoneLayerEvent zone(nullptr, type);
        zone.layerId = layerId;
        zone.zoneId = "z";
        zone.detailId = "2F";
        zone.detailIds = {"1F", "2F"};
        scene.getLayer(layerId)->dispatch(zone);
    };
    // The scene has no layer "absent"; an id without a layer is passed over and does not keep
    // "mall" from being watched.
    watch({"mall", "absent"});
    std::vector<MapZoneAppEvent> heard;
    record(MapZone, 0, heard);
    record(MapZone, 1, heard);
    announce("mall", ZoneLayerEventType::Changed);
    // An event of another type on a watched layer must not be reported as a zone; the count of two
    // below would reveal it.
    scene.getLayer("mall")->dispatch(
        Event(nullptr, scene::layer::LayerEventType::ContentUriChanged));

    // The new set replaces the old one, so "mall" falls silent. The listeners registered earlier
    // go on to hear "station" without being added again.
    watch({"station"});
    announce("mall", ZoneLayerEventType::Removed);
    announce("station", ZoneLayerEventType::Removed);
    ASSERT_EQ(heard.size(), 2u);
    // A Changed event of the layer reaches the application as Created.
    EXPECT_TRUE(heard[0].is(MapZoneEventType::Created));
    EXPECT_EQ(heard[0].zoneId + heard[0].detailId, "z2F");
    EXPECT_THAT(heard[0].detailIds, ElementsAre("1F", "2F"));
    EXPECT_TRUE(heard[1].is(MapZoneEventType::Removed));
    EXPECT_EQ(heard[1].layerId, "station");
}

}  // namespace
}  // namespace orvex::app::event
