#include <orvex/maps/DimScreen.h>
#include <orvex/maps/Gui.h>
#include <orvex/maps/GuiManager.h>
#include <orvex/maps/InfoWindow.h>
#include <orvex/maps/LabelManager.h>
#include <orvex/maps/OrvexMap.h>
#include <orvex/maps/Route.h>
#include <orvex/maps/ShapeLayer.h>

#include <functional>
#include <memory>
#include <vector>

#include "public_api/views/LanInterface.h"
#include "support/base/LogCapture.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;
using Made = std::function<void(bool)>;

/// A kind of layer, animator or GUI that a map's manager adds under the id or name "L".
struct LayerKind {
    const char* name;
    /// Expects the layer's creation twice, and keeps what each is to tell.
    std::function<void(test::MockBridge&, std::vector<Made>&)> expect;
    std::function<std::shared_ptr<const void>(OrvexMap&)> add;
    std::function<std::shared_ptr<const void>(OrvexMap&)> get;
};

const LayerKind kKinds[] = {
    {"label layers",
     [](test::MockBridge& bridge, std::vector<Made>& made) {
         EXPECT_CALL(bridge.labels, createLabelLayer(_, "main", _))
             .Times(2)
             .WillRepeatedly([&made](auto&&, auto&&, Made told) { made.push_back(told); });
     },
     [](OrvexMap& map) { return map.getLabelManager()->addLabelLayer({.layerID = "L"}); },
     [](OrvexMap& map) { return map.getLabelManager()->getLayer("L"); }},
    {"layers of levels of detail",
     [](test::MockBridge& bridge, std::vector<Made>& made) {
         EXPECT_CALL(bridge.labels, createLodLabelLayer(_, "main", _))
             .Times(2)
             .WillRepeatedly([&made](auto&&, auto&&, Made told) { made.push_back(told); });
     },
     [](OrvexMap& map) { return map.getLabelManager()->addLodLabelLayer({.layerID = "L"}); },
     [](OrvexMap& map) { return map.getLabelManager()->getLayer("L"); }},
    {"route layers",
     [](test::MockBridge& bridge, std::vector<Made>& made) {
         EXPECT_CALL(bridge.routes, createRouteLayer("L", 3, "main", _))
             .Times(2)
             .WillRepeatedly([&made](auto&&, auto, auto&&, Made told) { made.push_back(told); });
     },
     [](OrvexMap& map) { return map.getRouteManager()->addRouteLayer("L", 3); },
     [](OrvexMap& map) { return map.getRouteManager()->getRouteLayer("L"); }},
    {"shape layers",
     [](test::MockBridge& bridge, std::vector<Made>& made) {
         EXPECT_CALL(bridge.shapes, createShapeLayer("L", 3, _, "main", _))
             .Times(2)
             .WillRepeatedly(
                 [&made](auto&&, auto, auto, auto&&, Made told) { made.push_back(told); });
     },
     [](OrvexMap& map) { return map.getShapeManager()->addShapeLayer("L", 3); },
     [](OrvexMap& map) { return map.getShapeManager()->getShapeLayer("L"); }},
    {"POI animators",
     [](test::MockBridge& bridge, std::vector<Made>& made) {
         EXPECT_CALL(bridge.labels, createDropPoiAnimator("L", _, _, _, _, _, "main", _))
             .Times(2)
             .WillRepeatedly([&made](auto&&, auto&&, auto, auto, auto, auto, auto&&, Made told) {
                 made.push_back(told);
             });
     },
     [](OrvexMap& map) {
         return map.getLabelManager()->addPoiAnimator("L", DropAnimationEffect(10.0f));
     },
     [](OrvexMap& map) { return map.getLabelManager()->getPoiAnimator("L"); }},
    {"shape animators",
     [](test::MockBridge& bridge, std::vector<Made>& made) {
         EXPECT_CALL(bridge.shapes, createShapeAnimator("L", _, _, _, _, "main", _))
             .Times(2)
             .WillRepeatedly([&made](auto&&, auto&&, auto, auto&&, auto, auto&&, Made told) {
                 made.push_back(told);
             });
     },
     [](OrvexMap& map) {
         return map.getShapeManager()->addShapeAnimator("L", WaveAnimationEffect());
     },
     [](OrvexMap& map) { return map.getShapeManager()->getShapeAnimator("L"); }},
    {"the dim screen's animators",
     [](test::MockBridge& bridge, std::vector<Made>& made) {
         EXPECT_CALL(bridge.dimScreen, createShapeAnimator("L", _, _, _, _, "main", _))
             .Times(2)
             .WillRepeatedly([&made](auto&&, auto&&, auto, auto&&, auto, auto&&, Made told) {
                 made.push_back(told);
             });
     },
     [](OrvexMap& map) { return map.dimScreen()->addShapeAnimator("L", WaveAnimationEffect()); },
     [](OrvexMap& map) { return map.dimScreen()->getShapeAnimator("L"); }},
    {"info-window animators",
     [](test::MockBridge& bridge, std::vector<Made>& made) {
         EXPECT_CALL(bridge.gui, createInfoWindowAnimator("L", _, _, _, _, "main", _))
             .Times(2)
             .WillRepeatedly([&made](auto&&, auto&&, auto, auto, auto, auto&&, Made told) {
                 made.push_back(told);
             });
     },
     [](OrvexMap& map) {
         return map.getGuiManager()->addInfoWindowAnimator("L", DropAnimationEffect(10.0f));
     },
     [](OrvexMap& map) { return map.getGuiManager()->getInfoWindowAnimator("L"); }},
    {"sprite GUIs",
     [](test::MockBridge& bridge, std::vector<Made>& made) {
         EXPECT_CALL(bridge.gui, createSpriteGui(_, "main", _))
             .Times(2)
             .WillRepeatedly([&made](auto&&, auto&&, Made told) { made.push_back(told); });
     },
     [](OrvexMap& map) {
         const auto gui = SpriteGui::make("L");
         map.getGuiManager()->spriteGuiLayer()->addSpriteGui(gui);
         return gui;
     },
     [](OrvexMap& map) { return map.getGuiManager()->spriteGuiLayer()->getSpriteGui("L"); }},
    {"info windows",
     [](test::MockBridge& bridge, std::vector<Made>& made) {
         EXPECT_CALL(bridge.gui, createInfoWindow(_, "main", _))
             .Times(2)
             .WillRepeatedly([&made](auto&&, auto&&, Made told) { made.push_back(told); });
     },
     [](OrvexMap& map) {
         const auto window = InfoWindow::make("L");
         map.getGuiManager()->infoWindowLayer()->addInfoWindow(window);
         return window;
     },
     [](OrvexMap& map) { return map.getGuiManager()->infoWindowLayer()->getInfoWindow("L"); }},
};

// A layer, an animator or a GUI that the engine could not make leaves its manager once the engine
// says so, and the same addition makes it again; one made, or one made anew meanwhile, stays.
TEST(Unmade, ItemsLeaveTheirManagerSoThatTheSameAdditionMakesThemAgain) {
    for (const LayerKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const test::LogCapture log;
        const auto bridge = std::make_shared<test::MockBridge>();
        const auto map = LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
        std::vector<Made> made;
        kind.expect(*bridge, made);

        const auto failed = kind.add(*map);
        ASSERT_TRUE(failed);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(kind.get(*map), failed);
        made[0](false);
        EXPECT_EQ(kind.get(*map), nullptr);

        const auto again = kind.add(*map);
        ASSERT_TRUE(again);
        EXPECT_NE(again, failed);
        EXPECT_FALSE(log.contains("already exists"));
        ASSERT_EQ(made.size(), 2u);
        made[1](true);
        EXPECT_EQ(kind.get(*map), again);
        // A late answer for the one that was forgotten leaves the new one.
        made[0](false);
        EXPECT_EQ(kind.get(*map), again);
    }
}

// What was added to a layer that the engine could not make leaves it, and what is called on it
// later no longer reaches the engine.
TEST(Unmade, LayersTakeWhatWasAddedToThemWithThemAndSendNothingMore) {
    const auto bridge = std::make_shared<test::MockBridge>();
    const auto map = LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
    Made labels;
    Made routes;
    EXPECT_CALL(bridge->labels, createLabelLayer(_, "main", _))
        .WillOnce([&](auto&&, auto&&, Made told) { labels = told; });
    EXPECT_CALL(bridge->routes, createRouteLayer("L", 3, "main", _))
        .WillOnce([&](auto&&, auto, auto&&, Made told) { routes = told; });
    const auto labelLayer = map->getLabelManager()->addLabelLayer({.layerID = "L"});
    const auto routeLayer = map->getRouteManager()->addRouteLayer("L", 3);
    // Each addition is built by the engine's stand-in meanwhile, and told so.
    Made poiBuilt;
    Made routeBuilt;
    EXPECT_CALL(bridge->labels, createPoi).WillOnce([&](auto&&... arguments) {
        poiBuilt = std::get<6>(std::forward_as_tuple(arguments...));
    });
    EXPECT_CALL(bridge->routes, createRoute).WillOnce([&](auto&&... arguments) {
        routeBuilt = std::get<5>(std::forward_as_tuple(arguments...));
    });
    RouteOptions route{.routeID = "r", .styleID = "s"};
    route.segments.push_back({{MapPoint(127.0, 37.5), MapPoint(127.01, 37.5)}, 0});
    std::vector<std::string> heard;
    const auto poi =
        labelLayer->addPoi({.styleID = "s", .itemID = "p"}, MapPoint(127.0, 37.5),
                           [&](const auto& built) { heard.push_back(built ? "poi" : "no poi"); });
    ASSERT_TRUE(poi);
    const auto kept = routeLayer->addRoute(
        route, [&](const auto& built) { heard.push_back(built ? "route" : "no route"); });
    ASSERT_TRUE(kept);

    labels(false);
    routes(false);
    EXPECT_EQ(labelLayer->getPoi("p"), nullptr);
    EXPECT_EQ(routeLayer->getRoute("r"), nullptr);
    // Left with their layers, they are drawn by nobody: the host is not told that they were built.
    poiBuilt(true);
    routeBuilt(true);
    EXPECT_THAT(heard, testing::ElementsAre("no poi", "no route"));
    testing::Mock::VerifyAndClearExpectations(&bridge->labels);
    testing::Mock::VerifyAndClearExpectations(&bridge->routes);
    EXPECT_CALL(bridge->labels, createPoi).Times(0);
    EXPECT_CALL(bridge->routes, createRoute).Times(0);
    labelLayer->addPoi({.styleID = "s", .itemID = "q"}, MapPoint(127.0, 37.5));
    routeLayer->addRoute(route);
}

/// A kind of GUI, added to its layer and updated, both under the name "G".
struct GuiKind {
    const char* name;
    /// Expects the creation twice and the updates, and keeps what each is to tell.
    std::function<void(test::MockBridge&, std::vector<Made>& created, std::vector<Made>& updated)>
        expect;
    std::function<std::shared_ptr<GuiBase>(OrvexMap&)> add;
    std::function<std::shared_ptr<GuiBase>(OrvexMap&)> get;
};

const GuiKind kGuis[] = {
    {"sprite GUIs",
     [](test::MockBridge& bridge, std::vector<Made>& created, std::vector<Made>& updated) {
         EXPECT_CALL(bridge.gui, createSpriteGui(_, "main", _))
             .Times(2)
             .WillRepeatedly([&created](auto&&, auto&&, Made told) { created.push_back(told); });
         EXPECT_CALL(bridge.gui, updateSpriteGui(_, "main", _))
             .Times(2)
             .WillRepeatedly([&updated](auto&&, auto&&, Made told) { updated.push_back(told); });
         EXPECT_CALL(bridge.gui, showSpriteGui("G", "main")).Times(0);
     },
     [](OrvexMap& map) -> std::shared_ptr<GuiBase> {
         const auto gui = SpriteGui::make("G");
         map.getGuiManager()->spriteGuiLayer()->addSpriteGui(gui);
         return gui;
     },
     [](OrvexMap& map) -> std::shared_ptr<GuiBase> {
         return map.getGuiManager()->spriteGuiLayer()->getSpriteGui("G");
     }},
    {"info windows",
     [](test::MockBridge& bridge, std::vector<Made>& created, std::vector<Made>& updated) {
         EXPECT_CALL(bridge.gui, createInfoWindow(_, "main", _))
             .Times(2)
             .WillRepeatedly([&created](auto&&, auto&&, Made told) { created.push_back(told); });
         EXPECT_CALL(bridge.gui, updateInfoWindow(_, "main", _))
             .Times(2)
             .WillRepeatedly([&updated](auto&&, auto&&, Made told) { updated.push_back(told); });
         EXPECT_CALL(bridge.gui, showInfoWindow("G", _, _, "main", _)).Times(0);
     },
     [](OrvexMap& map) -> std::shared_ptr<GuiBase> {
         const auto window = InfoWindow::make("G");
         map.getGuiManager()->infoWindowLayer()->addInfoWindow(window);
         return window;
     },
     [](OrvexMap& map) -> std::shared_ptr<GuiBase> {
         return map.getGuiManager()->infoWindowLayer()->getInfoWindow("G");
     }},
};

// A GUI whose update left the map without it (the old one taken away, memory too short for the
// new) leaves its layer, as one that could not be made does: its calls reach no map, and adding it
// again makes it. An update that the map made keeps it.
TEST(Unmade, AGuiThatItsUpdateLeftTheMapWithoutLeavesItsLayerAndAddingItAgainMakesIt) {
    for (const GuiKind& kind : kGuis) {
        SCOPED_TRACE(kind.name);
        const auto bridge = std::make_shared<test::MockBridge>();
        const auto map = LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
        std::vector<Made> created;
        std::vector<Made> updated;
        kind.expect(*bridge, created, updated);

        const auto gui = kind.add(*map);
        ASSERT_EQ(created.size(), 1u);
        created[0](true);
        gui->updateGui();
        ASSERT_EQ(updated.size(), 1u);
        updated[0](true);
        EXPECT_EQ(kind.get(*map), gui);

        gui->updateGui();
        ASSERT_EQ(updated.size(), 2u);
        updated[1](false);
        EXPECT_EQ(kind.get(*map), nullptr);
        EXPECT_FALSE(gui->viewName());
        gui->show();
        gui->updateGui();

        const auto again = kind.add(*map);
        ASSERT_EQ(created.size(), 2u);
        created[1](true);
        EXPECT_EQ(kind.get(*map), again);
        // A late answer for an update of the one that left changes nothing.
        updated[1](false);
        EXPECT_EQ(kind.get(*map), again);
    }
}

/// A kind of GUI whose creation and updates tell what they are given to `made`, and whose removals
/// from the map are written down.
struct RemovableGui {
    const char* name;
    std::function<void(test::MockBridge&, std::vector<Made>& made, int& removals)> expect;
    std::function<std::shared_ptr<GuiBase>(OrvexMap&, const char* name)> add;
    std::function<std::shared_ptr<GuiBase>(OrvexMap&)> get;
};

const RemovableGui kRemovableGuis[] = {
    {"sprite GUIs",
     [](test::MockBridge& bridge, std::vector<Made>& made, int& removals) {
         const auto keep = [&made](auto&&, auto&&, Made told) { made.push_back(told); };
         EXPECT_CALL(bridge.gui, createSpriteGui(_, "main", _)).WillRepeatedly(keep);
         EXPECT_CALL(bridge.gui, updateSpriteGui(_, "main", _)).WillRepeatedly(keep);
         EXPECT_CALL(bridge.gui, removeSpriteGui("G", "main")).WillRepeatedly([&removals] {
             ++removals;
         });
     },
     [](OrvexMap& map, const char* name) -> std::shared_ptr<GuiBase> {
         const auto gui = SpriteGui::make(name);
         map.getGuiManager()->spriteGuiLayer()->addSpriteGui(gui);
         return gui;
     },
     [](OrvexMap& map) -> std::shared_ptr<GuiBase> {
         return map.getGuiManager()->spriteGuiLayer()->getSpriteGui("G");
     }},
    {"info windows",
     [](test::MockBridge& bridge, std::vector<Made>& made, int& removals) {
         const auto keep = [&made](auto&&, auto&&, Made told) { made.push_back(told); };
         EXPECT_CALL(bridge.gui, createInfoWindow(_, "main", _)).WillRepeatedly(keep);
         EXPECT_CALL(bridge.gui, updateInfoWindow(_, "main", _)).WillRepeatedly(keep);
         EXPECT_CALL(bridge.gui, removeInfoWindow("G", "main")).WillRepeatedly([&removals] {
             ++removals;
         });
     },
     [](OrvexMap& map, const char* name) -> std::shared_ptr<GuiBase> {
         const auto window = InfoWindow::make(name);
         map.getGuiManager()->infoWindowLayer()->addInfoWindow(window);
         return window;
     },
     [](OrvexMap& map) -> std::shared_ptr<GuiBase> {
         return map.getGuiManager()->infoWindowLayer()->getInfoWindow("G");
     }},
};

// A GUI updated before the host heard that its creation could not be made: the map makes it with
// the update, which no handle of the host stands for, so it is taken off the map. Where the layer
// holds a GUI of that name again by then, its own creation finds it made, and nothing is taken off.
TEST(Unmade, WhatAnUpdateMadeOfAGuiThatCouldNotBeMadeIsTakenOffTheMapUnlessItsNameIsHeldAgain) {
    for (const RemovableGui& kind : kRemovableGuis) {
        for (const bool addedAgain : {false, true}) {
            SCOPED_TRACE(testing::Message() << kind.name << (addedAgain ? ", added again" : ""));
            const auto bridge = std::make_shared<test::MockBridge>();
            const auto map = LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
            std::vector<Made> made;
            int removals = 0;
            kind.expect(*bridge, made, removals);

            const auto gui = kind.add(*map, "G");
            gui->updateGui();
            ASSERT_EQ(made.size(), 2u);
            made[0](false);
            EXPECT_EQ(kind.get(*map), nullptr);
            std::shared_ptr<GuiBase> again;
            if (addedAgain) {
                again = kind.add(*map, "G");
            }
            made[1](true);
            EXPECT_EQ(removals, addedAgain ? 0 : 1);
            EXPECT_EQ(kind.get(*map), again);
            // An update that the map made of a GUI that it held all along takes nothing off.
            const auto other = kind.add(*map, "H");
            ASSERT_FALSE(made.empty());
            made.back()(true);
            other->updateGui();
            made.back()(true);
            EXPECT_EQ(removals, addedAgain ? 0 : 1);
        }
    }
}

}  // namespace
}  // namespace orvex::maps
