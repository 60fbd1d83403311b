/*
 * Drives sprite GUIs, their layer and the map's GUI manager against a mock bridge, and compares
 * the commands that go out with those expected. Outgoing calls run from a GUI or the layer to the
 * bridge and carry the view name "main", while incoming events are played into the map through its
 * native event interface. A GUI talks to the bridge just while it is attached to a layer whose map
 * is alive, and several tests follow it across that border. Expectations have to be set before the
 * call that meets them, and the helper that adds a GUI also resets the GUI mock, so a test sets
 * its own expectations after using it.
 */
#include <orvex/maps/Gui.h>
#include <orvex/maps/GuiManager.h>
#include <orvex/maps/OrvexMap.h>

#include <numbers>

#include "public_api/values/GuiDescription.h"
#include "public_api/views/LanInterface.h"
#include "support/base/FailingAllocation.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::Field;
using testing::InSequence;
using testing::Pointee;
using testing::Return;
using testing::UnorderedElementsAre;

/// Writes down what it is told, as the delegate and as the target of handlers.
struct Listener : GuiEventDelegate {
    void guiDidTapped(GuiBase& gui, const std::string& component) override {
        say("delegate tap " + gui.name() + " " + component);
    }
    void guiAnimationStateDidChanged(GuiBase& gui, const std::string& component,
                                     AnimationState state) override {
        // The state is written as its number, so the expected strings depend on the enum's values:
        // Started is 0, Stopped 1, Paused 2 and Resumed 3.
        say("delegate animation " + gui.name() + " " + component + " " +
            std::to_string(static_cast<int>(state)));
    }
    void guiMoveDidStopped(GuiBase& gui, const MapPoint& position) override {
        // std::to_string prints six decimals, so a longitude of 127 is heard as "127.000000".
        say("delegate move " + gui.name() + " " + std::to_string(position.wgsCoord().longitude));
    }

    void say(const std::string& what) { heard.push_back(what); }

    // Handlers and delegate write into this one list, so its order shows which of them was called
    // first.
    std::vector<std::string> heard;
};

/// A delegate that hears nothing.
struct Deaf : GuiEventDelegate {};

class SpriteGuiTest : public testing::Test {
protected:
    bridge::NativeEventDelegate& native() { return *map; }
    // Dereferences what the manager returns, which is null once the map has gone. A test that
    // resets the map must therefore take its own pointers beforehand.
    SpriteGuiLayer& layer() { return *map->getGuiManager()->spriteGuiLayer(); }

    /// Adds a new GUI of that name, expecting its creation.
    std::shared_ptr<SpriteGui> added(const std::string& name) {
        auto gui = SpriteGui::make(name);
        // The expectation has to stand before the layer is told, because the creation is sent from
        // within addSpriteGui.
        EXPECT_CALL(bridge->gui,
                    createSpriteGui(Pointee(Field(&GuiDescription::name, name)), "main", _));
        layer().addSpriteGui(gui);
        // Checks the creation here and then drops every expectation on the GUI mock, so that this
        // one cannot match a later creation. Expectations that a test set earlier are checked and
        // dropped as well.
        testing::Mock::VerifyAndClearExpectations(&bridge->gui);
        return gui;
    }

    // Must be declared before the map, whose initializer uses it. Members are destroyed in
    // reverse, so the fixture also lets go of the map first.
    std::shared_ptr<test::MockBridge> bridge = std::make_shared<test::MockBridge>();
    std::shared_ptr<OrvexMap> map =
        LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
};

TEST_F(SpriteGuiTest, ANewSpriteGuiIsADescriptionOfItsOwn) {
    const auto gui = SpriteGui::make("menu");
    EXPECT_EQ(gui->name(), "menu");
    EXPECT_EQ(gui->guiType(), 0);
    EXPECT_EQ(gui->main()->componentId(), "main");
    EXPECT_EQ(gui->arrangement(), LayoutArrangement::Vertical);
    // The GUI and its main component each have an origin, with different defaults: bottom right
    // for main, centre for the GUI. Origin is thus not one of the properties passed on to main, as
    // the arrangement is.
    EXPECT_EQ(gui->main()->origin(),
              GuiAlignment::of(VerticalAlign::Bottom, HorizontalAlign::Right));
    EXPECT_EQ(gui->origin(), GuiAlignment::of(VerticalAlign::Center, HorizontalAlign::Center));
    EXPECT_EQ(gui->position(), (Point{0, 0}));
    EXPECT_EQ(gui->zOrder(), 0);
    EXPECT_EQ(gui->viewName(), std::nullopt);
    EXPECT_EQ(gui->main()->rootGui(), gui);

    // Everything below main knows its GUI, and the proxied properties are main's.
    const auto button = std::make_shared<GuiButton>("ok");
    gui->addChild(button);
    EXPECT_EQ(button->rootGui(), gui);
    EXPECT_EQ(gui->getChild("ok"), button);
    gui->setArrangement(LayoutArrangement::Horizontal);
    gui->setShowSplitLine(true);
    gui->setSplitLineWidth(5);
    EXPECT_EQ(gui->main()->arrangement(), LayoutArrangement::Horizontal);
    EXPECT_TRUE(gui->main()->showSplitLine);
    EXPECT_EQ(gui->main()->splitLineWidth, 5);

    // Detached: nothing is sent, whatever is done.
    gui->show();
    gui->hide();
    gui->updateGui();
    gui->setPosition({1, 2});
    gui->setZOrder(3);
    // Although show was called above, the answer is false: with no view attached there is no map
    // to ask, and the GUI keeps no record of the call.
    EXPECT_FALSE(gui->isShow());
}

TEST_F(SpriteGuiTest, TheLayerCreatesEachNameOnceAndSendsTheDescriptionAsItStandsThen) {
    const auto gui = SpriteGui::make("menu");
    // Set while detached, the z-order is kept in the GUI and travels with the creation.
    gui->setZOrder(7);
    std::shared_ptr<const SpriteGuiDescription> sent;
    // The action runs inside addSpriteGui. It keeps the description for the checks below and looks
    // at the GUI at the very moment of the command.
    EXPECT_CALL(bridge->gui, createSpriteGui(_, "main", _))
        .WillOnce([&](auto description, const std::string&, auto) {
            sent = description;
            // The GUI is not attached yet, so what the bridge does now cannot come back to it.
            EXPECT_EQ(gui->viewName(), std::nullopt);
        });
    layer().addSpriteGui(gui);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->zOrder, 7);
    // Attachment comes after the creation command: inside the action the view name was still
    // empty, and on return it is "main".
    EXPECT_EQ(gui->viewName(), "main");

    // The bridge reads the description when its command runs: later changes are seen.
    gui->main()->setComponentId("root");
    EXPECT_EQ(sent->main->componentId(), "root");

    const auto twin = SpriteGui::make("menu");
    // A name that is taken leaves the layer as it was: the first GUI stays and the twin remains
    // detached. The expectation above allows a single creation, so a second command would fail the
    // test.
    layer().addSpriteGui(twin);
    EXPECT_EQ(layer().getSpriteGui("menu"), gui);
    EXPECT_EQ(twin->viewName(), std::nullopt);
    EXPECT_FALSE(twin->isShow());
    EXPECT_TRUE(layer().isSpriteGuiExist("menu"));
    // Names are compared with their case.
    EXPECT_FALSE(layer().isSpriteGuiExist("Menu"));
    EXPECT_THAT(layer().getAllSpriteGuis(), ElementsAre(gui));
}

TEST_F(SpriteGuiTest, PlacementGoesAtOnceAndEverythingElseWithUpdateGui) {
    const auto gui = added("menu");
    {
        // Puts all the commands below into one order, so a call that is sent late or early fails
        // just as one that is left out.
        InSequence order;
        EXPECT_CALL(bridge->gui, setSpriteGuiOrigin("menu", (GuiAlignment{2, 1}), "main")).Times(2);
        EXPECT_CALL(bridge->gui, setSpriteGuiPosition("menu", (Point{10, 20}), "main")).Times(2);
        // The angle is compared without tolerance, which works because it is passed on unchanged.
        EXPECT_CALL(bridge->gui, setSpriteGuiOrientation("menu", std::numbers::pi / 2, "main"));
        EXPECT_CALL(bridge->gui, setSpriteGuiZOrder("menu", 7, "main"));
        EXPECT_CALL(bridge->gui, showSpriteGui("menu", "main"));
        EXPECT_CALL(bridge->gui, hideSpriteGui("menu", "main"));
        EXPECT_CALL(bridge->gui, getSpriteGuiIsShow("menu", "main")).WillOnce(Return(true));
        // The update hands over the whole description. It is recognised here by its z-order of 7
        // alone; the colour and the new child are not checked.
        EXPECT_CALL(bridge->gui,
                    updateSpriteGui(Pointee(Field(&GuiDescription::zOrder, 7)), "main", _));
    }
    // Each write is sent, also when it repeats the last.
    gui->setOrigin({2, 1});
    gui->setOrigin({2, 1});
    gui->setPosition({10, 20});
    gui->setPosition({10, 20});
    gui->setOrientation(std::numbers::pi / 2);
    // The z-order only on a change.
    gui->setZOrder(7);
    // Equal to the stored value, so nothing goes out; the sequence has room for one z-order
    // command. The repeated setOrigin and setPosition above are each expected twice.
    gui->setZOrder(7);
    // Nothing inside the tree is sent by itself.
    gui->setBgColor({0, 0, 1, 1});
    gui->addChild(std::make_shared<GuiText>("label"));
    gui->show();
    gui->hide();
    // The last call was hide, yet the answer is true, because it is the bridge's answer and not a
    // flag kept in the GUI.
    EXPECT_TRUE(gui->isShow());
    gui->updateGui();
}

TEST_F(SpriteGuiTest, RemovalGoesByNameAndDetaches) {
    const auto gui = added("menu");
    const auto other = added("other");
    {
        InSequence order;
        EXPECT_CALL(bridge->gui, removeSpriteGui("menu", "main"));
        EXPECT_CALL(bridge->gui, removeSpriteGui("other", "main"));
    }
    // Another object of that name takes the stored one out.
    layer().removeSpriteGui(SpriteGui::make("menu"));
    // The name is already free by now, so this removal finds nothing and sends nothing. A second
    // command for "menu" would exceed its expectation.
    layer().removeSpriteGui("menu");
    layer().removeSpriteGui("other");
    // Removal takes away both the view name and the manager, which is why the calls below have
    // nowhere to go.
    EXPECT_EQ(gui->viewName(), std::nullopt);
    EXPECT_EQ(gui->guiManager(), nullptr);
    EXPECT_TRUE(layer().getAllSpriteGuis().empty());
    gui->show();
    gui->setPosition({1, 1});
    EXPECT_FALSE(gui->isShow());

    // It can come back, and is created again from what it is now.
    gui->setZOrder(4);
    // The removal freed the name, so the same object counts as new. The 4 was set while it was
    // detached and shows that the description is taken at this second creation.
    EXPECT_CALL(bridge->gui,
                createSpriteGui(Pointee(Field(&GuiDescription::zOrder, 4)), "main", _));
    layer().addSpriteGui(gui);
}

TEST_F(SpriteGuiTest, ClearSendsEvenForAnEmptyLayerAndVisibilityAsksTheMap) {
    const auto gui = added("menu");
    {
        InSequence order;
        EXPECT_CALL(bridge->gui, clearAllSprites("main")).Times(2);
        EXPECT_CALL(bridge->gui, setSpriteGuiLayerVisible(false, "main"));
        EXPECT_CALL(bridge->gui, getSpriteGuiLayerVisible("main")).WillOnce(Return(true));
    }
    // Besides sending the command, clear detaches the GUIs that the layer held. The call after it
    // finds the layer empty and is still sent, hence the count of two.
    layer().clear();
    EXPECT_EQ(gui->viewName(), std::nullopt);
    layer().clear();
    layer().setVisible(false);
    // The layer was just told false, but the bridge is set to answer true, and that answer is what
    // counts.
    EXPECT_TRUE(layer().visible());

    // Letting the items go tells the map nothing.
    added("again");
    layer().removeAllItems();
    EXPECT_TRUE(layer().getAllSpriteGuis().empty());
}

TEST_F(SpriteGuiTest, ALayerForgetsItsGuisWithoutAllocating) {
    added("one");
    added("two");
    {
        // The layer holds them alone, so that letting them go is part of it.
        const test::FailingAllocation failing(0, 1 << 20);
        layer().removeAllItems();
        // Read inside the block, while the guard is still alive, so the answer belongs to the
        // removal alone.
        EXPECT_FALSE(test::FailingAllocation::hasFailed());
    }
    // Asked after the block, since building the returned list may itself allocate.
    EXPECT_TRUE(layer().getAllSpriteGuis().empty());
}

TEST_F(SpriteGuiTest, GetGuiFindsOnlyTheEngineNameOfASpriteGui) {
    const auto gui = added("menu");
    const auto& manager = *map->getGuiManager();
    EXPECT_EQ(manager.getGui("sg_menu"), gui);
    // The match is exact. The bare name fails although the layer knows the GUI by it, and so do a
    // prefix in capitals, another prefix and a trailing space.
    for (const char* name : {"menu", "SG_menu", "iw_menu", "sg_", "sg_menu "}) {
        EXPECT_EQ(manager.getGui(name), nullptr) << name;
    }
    const auto unnamed = added("");
    EXPECT_EQ(manager.getGui("sg_"), unnamed);
}

TEST_F(SpriteGuiTest, ATapReachesTheHandlersInTheirOrderAndThenTheDelegate) {
    const auto gui = added("menu");
    const auto listener = std::make_shared<Listener>();
    gui->setDelegate(listener);
    // A handler is registered with its target, which it gets back as its first argument, so the
    // lambda needs no capture.
    gui->addTapEventHandler(listener, [](Listener& l, const GuiInteractionEventParam& tap) {
        l.say("first " + tap.gui->name() + " " + tap.guiComponentName);
    });
    gui->addTapEventHandler(listener,
                            [](Listener& l, const GuiInteractionEventParam&) { l.say("second"); });
    gui->addAnimationEventHandler(listener, [](Listener& l, const GuiAnimationEventParam& event) {
        l.say("animation " + std::to_string(static_cast<int>(event.state)));
    });
    gui->addMoveEndEventHandler(listener,
                                [](Listener& l, const GuiMoveEventParam&) { l.say("moved"); });

    // The manager's name "sg_menu" leads to the GUI called "menu". Its two tap handlers run in the
    // order they were added, and the delegate hears the tap last.
    native().onGuiClicked("sg_menu", "ok");
    native().onGuiClicked("menu", "ok");  // not an engine name
    // Has the right prefix but no such GUI in the layer, so nobody hears it, as the exact list
    // below confirms.
    native().onGuiClicked("sg_other", "ok");
    // Paused and Resumed come before Stopped here, so the numbers are heard in the order 0, 2, 3,
    // 1.
    for (const AnimationState state : {AnimationState::Started, AnimationState::Paused,
                                       AnimationState::Resumed, AnimationState::Stopped}) {
        native().onGui("sg_menu", "spinner", state);
    }
    native().onGuiMoveEvent("sg_menu", MapPoint(127, 37.5));
    EXPECT_THAT(listener->heard, ElementsAre("first menu ok", "second", "delegate tap menu ok",
                                             "animation 0", "delegate animation menu spinner 0",
                                             "animation 2", "delegate animation menu spinner 2",
                                             "animation 3", "delegate animation menu spinner 3",
                                             "animation 1", "delegate animation menu spinner 1",
                                             "moved", "delegate move menu 127.000000"));

    // A delegate without the method is passed over; the handlers still hear it.
    const auto deaf = std::make_shared<Deaf>();
    // Replaces the listener as the delegate but leaves it as the target of its handlers, so the
    // "delegate tap" line is the one that drops out.
    gui->setDelegate(deaf);
    listener->heard.clear();
    native().onGuiClicked("sg_menu", "ok");
    EXPECT_THAT(listener->heard, ElementsAre("first menu ok", "second"));
}

TEST_F(SpriteGuiTest, ACompassTapIsTheMapsAndNeverAGuis) {
    // The GUI takes the very name that the compass event carries. A lookup by plain name would
    // find it, whereas its own taps would arrive as "sg_system_compass".
    const auto gui = added("system_compass");
    const auto listener = std::make_shared<Listener>();
    gui->setDelegate(listener);
    int compass = 0;
    map->addCompassTappedEventHandler(listener, [&](const auto&) { ++compass; });
    native().onGuiClicked("system_compass", "");
    EXPECT_EQ(compass, 1);
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(SpriteGuiTest, TheMapsCompassScaleBarAndLogoReachTheBridge) {
    {
        // showCompass is expected at two places, and the sequence tells them apart: the later
        // expectation cannot match until those before it are satisfied.
        InSequence order;
        // The map remembers whether the compass is shown. Of hide, show, show, hide, hide it sends
        // one show and one hide.
        EXPECT_CALL(bridge->gui, showCompass("main"));
        EXPECT_CALL(bridge->gui, hideCompass("main"));
        // The scale bar has no such memory in the map: both calls to show it go out.
        EXPECT_CALL(bridge->gui, showScaleBar("main")).Times(2);
        EXPECT_CALL(bridge->gui, hideScaleBar("main"));
        EXPECT_CALL(bridge->gui, setScaleBarPosition((GuiAlignment{2, 0}), (Point{8, 12}), "main"));
        EXPECT_CALL(bridge->gui, setScaleBarAutoDisappear(false, "main"));
        EXPECT_CALL(bridge->gui,
                    setScaleBarFadeInOutOptions((FadeInOutOptions{300, 500, 2000}), "main"));
        EXPECT_CALL(bridge->gui, setCompassPosition((GuiAlignment{0, 2}), (Point{5, 6}), "main"));
        EXPECT_CALL(bridge->gui, setLogoPosition((GuiAlignment{2, 2}), (Point{1, 2}), "main"));
        // The manager forwards every call, with no memory of the last.
        EXPECT_CALL(bridge->gui, showCompass("main")).Times(2);
    }
    map->hideCompass();  // never shown
    map->showCompass();
    map->showCompass();
    map->hideCompass();
    map->hideCompass();
    map->showScaleBar();
    map->showScaleBar();
    map->hideScaleBar();
    map->setScaleBarPosition({2, 0}, {8, 12});
    map->setScaleBarAutoDisappear(false);
    map->setScaleBarFadeInOutOption({300, 500, 2000});
    map->setCompassPosition({0, 2}, {5, 6});
    map->setLogoPosition({2, 2}, {1, 2});
    map->getGuiManager()->showCompass();
    map->getGuiManager()->showCompass();
}

TEST_F(SpriteGuiTest, OnceTheMapHasGoneAGuiSendsNothing) {
    const auto gui = added("menu");
    // Manager and layer are held here so that they outlive the map and can still be called after
    // it.
    const auto manager = map->getGuiManager();
    const auto sprites = manager->spriteGuiLayer();
    map.reset();
    // The GUI was never removed from its layer; losing the map is enough to detach it.
    EXPECT_EQ(gui->viewName(), std::nullopt);
    EXPECT_EQ(manager->spriteGuiLayer(), nullptr);
    gui->show();
    gui->updateGui();
    gui->setOrigin({0, 0});
    EXPECT_FALSE(gui->isShow());
    manager->showScaleBar();
    EXPECT_EQ(manager->getGui("sg_menu"), nullptr);
    sprites->addSpriteGui(SpriteGui::make("late"));
    sprites->clear();
    sprites->setVisible(true);
    // It was told true a line earlier, but there is no map left to answer, and the fallback is
    // false.
    EXPECT_FALSE(sprites->visible());
}

}  // namespace
}  // namespace orvex::maps
