/*
 * Checks info windows first on their own and then on a map whose bridge is a mock. Without a layer
 * a window only fills in its description: setters store values there and nothing is shown. Once a
 * layer has added it, the window knows its map's name and sends its changes to the bridge under
 * its own name. News from the engine comes in through the map, as the native event delegate, and
 * is passed on to the window by an id made of "iw_" and that name.
 */
#include <gmock/gmock.h>
#include <orvex/maps/GuiManager.h>
#include <orvex/maps/InfoWindow.h>
#include <orvex/maps/OrvexMap.h>

#include <memory>
#include <string>
#include <vector>

#include "public_api/values/InfoWindowDescription.h"
#include "public_api/views/LanInterface.h"
#include "support/public_api/MockBridge.h"

namespace orvex::test {
namespace {

using maps::GuiImage;
using maps::GuiLayout;
using maps::InfoWindow;
using maps::MapPoint;
using testing::_;
using testing::Field;
using testing::Pointee;
using testing::Return;

TEST(InfoWindowItem, ItsImagesStandOnTheirBottomCentreAndBelongToIt) {
    const auto window = InfoWindow::make("shop");
    const auto body = std::make_shared<GuiImage>("body");
    const auto text = std::make_shared<GuiLayout>("content");
    body->setChild(text);
    body->setOrigin({0, 0});
    // Values that setBody() must overwrite; the tail's alignment below must survive instead. The
    // vertical value comes first, so {1, 2} reads back as vAlign 1 and hAlign 2.
    body->setAlign({2, 2});
    const auto tail = std::make_shared<GuiImage>("tail");
    tail->setAlign({1, 2});
    window->setBody(body);
    window->setTail(tail);

    // Adding an image sets its origin to vertical 2 and horizontal 1, whatever it was before. For
    // the body the alignment is set to 0 as well.
    EXPECT_EQ(body->origin().vAlign, 2);
    EXPECT_EQ(body->origin().hAlign, 1);
    EXPECT_EQ(body->align().vAlign, 0);
    EXPECT_EQ(body->align().hAlign, 0);
    EXPECT_EQ(tail->origin().vAlign, 2);
    EXPECT_EQ(tail->origin().hAlign, 1);
    EXPECT_EQ(tail->align().vAlign, 1) << "a tail keeps its alignment";
    EXPECT_EQ(tail->align().hAlign, 2);
    EXPECT_EQ(body->rootGui(), window);
    // The text hung in the body before the body had a window, so the root has to reach children
    // that are already there.
    EXPECT_EQ(text->rootGui(), window);
    EXPECT_EQ(tail->rootGui(), window);

    // The window sets the origin only while it takes the image in; it does not hold it there.
    body->setOrigin({1, 0});
    EXPECT_EQ(body->origin().vAlign, 1) << "what is set afterwards stays";

    window->setBody(nullptr);
    EXPECT_EQ(window->body(), nullptr);
}

TEST(InfoWindowItem, ChildrenAreFoundInTheBodyAndThenInTheTailButNeverTheImages) {
    const auto window = InfoWindow::make("shop");
    const auto body = std::make_shared<GuiImage>("body");
    const auto content = std::make_shared<GuiLayout>("content");
    // The same name as the image in the tail, to show which of the two is found.
    const auto inBody = std::make_shared<GuiImage>("icon");
    content->addChild(inBody);
    body->setChild(content);
    const auto tail = std::make_shared<GuiImage>("tail");
    const auto inTail = std::make_shared<GuiImage>("icon");
    const auto tailOnly = std::make_shared<GuiLayout>("pointer");
    tailOnly->addChild(inTail);
    tail->setChild(tailOnly);

    EXPECT_EQ(window->getChild("icon"), nullptr) << "no images yet";
    // The tail goes in before the body, so finding the body's icon later comes from the order of
    // the search and not from the order of setting.
    window->setTail(tail);
    EXPECT_EQ(window->getChild("icon"), inTail);
    window->setBody(body);
    EXPECT_EQ(window->getChild("icon"), inBody) << "the body comes first";
    EXPECT_EQ(window->getChild("content"), content);
    EXPECT_EQ(window->getChild("pointer"), tailOnly);
    // The search begins below the two images, so their own names find nothing.
    EXPECT_EQ(window->getChild("body"), nullptr);
    EXPECT_EQ(window->getChild("tail"), nullptr);
    EXPECT_EQ(window->getChild("missing"), nullptr);
}

TEST(InfoWindowItem, APositionIsCopiedAndNothingKeepsTheLastOne) {
    const auto window = InfoWindow::make("shop");
    EXPECT_FALSE(window->position());
    MapPoint place(127, 37.5);
    window->setPosition(place);
    // Changes the test's own point after it was handed over; the window must still have 127 and
    // 37.5.
    place = MapPoint(10, 10);
    // An empty position is ignored and does not clear the one that is set.
    window->setPosition(std::nullopt);
    ASSERT_TRUE(window->position());
    EXPECT_EQ(window->position()->wgsCoord().longitude, 127);
    EXPECT_EQ(window->description()->position->wgsCoord().latitude, 37.5);
}

TEST(InfoWindowItem, InNoLayerItIsADescriptionOnly) {
    const auto window = InfoWindow::make("shop");
    int calls = 0;
    window->showWithAutoMove([&] { ++calls; });
    window->moveAt(MapPoint(1, 1), 100);
    window->show();
    window->hide();
    window->updateGui();
    window->setZOrder(4);
    window->setBodyOffset({3, -20.5});
    // With no layer there is no camera move to wait for, and the callback is not called.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(window->isShow());
    EXPECT_FALSE(window->viewName());
    EXPECT_EQ(window->name(), "shop");
    EXPECT_EQ(window->guiType(), 1);
    EXPECT_EQ(window->description()->zOrder, 4) << "a later add carries it";
    EXPECT_EQ(window->description()->bodyOffset.y, -20.5);
}

/// A map over a bridge that only writes down what it is sent.
class InfoWindowMessages : public testing::Test {
protected:
    // Goes through the map each time, so it is valid only while the map lives.
    maps::InfoWindowLayer& layer() { return *map->getGuiManager()->infoWindowLayer(); }

    // Adds a window and clears the expectation of its creation, so that a test can set
    // expectations for what follows alone.
    std::shared_ptr<InfoWindow> added(const std::string& name) {
        auto window = InfoWindow::make(name);
        EXPECT_CALL(bridge->gui, createInfoWindow(_, "main", _));
        layer().addInfoWindow(window);
        testing::Mock::VerifyAndClearExpectations(&bridge->gui);
        return window;
    }

    std::shared_ptr<MockBridge> bridge = std::make_shared<MockBridge>();
    std::shared_ptr<maps::OrvexMap> map =
        maps::LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
};

TEST_F(InfoWindowMessages, TheLayerSendsAWindowOnceAndBeforeItKnowsItsLayer) {
    const auto window = InfoWindow::make("shop");
    window->setZOrder(7);
    EXPECT_CALL(bridge->gui,
                createInfoWindow(Pointee(Field(&maps::GuiDescription::zOrder, 7)), "main", _))
        .WillOnce([&](auto description, const std::string&, auto) {
            // The bridge gets the window's own description, not a copy of it.
            EXPECT_EQ(description, window->description());
            // The window learns its layer only after the creation is sent. Were it the other way
            // round, the window could send changes about something that the engine has not made
            // yet.
            EXPECT_FALSE(window->viewName());
        });
    layer().addInfoWindow(window);
    EXPECT_EQ(window->viewName(), "main");

    // A second window of a name in use is turned away: the single expected creation is already
    // spent, the twin gets no view name, and the first window stays the one that is found.
    const auto twin = InfoWindow::make("shop");
    layer().addInfoWindow(twin);
    EXPECT_FALSE(twin->viewName());
    EXPECT_EQ(layer().getInfoWindow("shop"), window);
    // The manager finds a window by its prefixed id; another prefix or the bare name finds
    // nothing.
    EXPECT_EQ(map->getGuiManager()->getGui("iw_shop"), window);
    EXPECT_EQ(map->getGuiManager()->getGui("sg_shop"), nullptr);
    EXPECT_EQ(map->getGuiManager()->getGui("shop"), nullptr);

    testing::Mock::VerifyAndClearExpectations(&bridge->gui);
    // Clearing is sent each time, even when the layer is already empty.
    EXPECT_CALL(bridge->gui, clearAllInfoWindows("main")).Times(2);
    layer().clear();
    EXPECT_FALSE(window->viewName());
    layer().clear();
}

TEST_F(InfoWindowMessages, EachChangeOfAnAddedWindowIsOneMessage) {
    const auto window = added("shop");
    // Each message must come once and in this order, so an extra one of these kinds fails the test
    // as surely as a missing one.
    const testing::InSequence order;
    EXPECT_CALL(bridge->gui, setInfoWindowZOrder("shop", 3, "main"));
    EXPECT_CALL(bridge->gui, setInfoWindowPosition("shop", _, "main"));
    EXPECT_CALL(bridge->gui, moveInfoWindow("shop", _, 400u, "main"));
    EXPECT_CALL(bridge->gui, showInfoWindow("shop", false, false, "main", _));
    EXPECT_CALL(bridge->gui, hideInfoWindow("shop", "main"));
    EXPECT_CALL(bridge->gui, updateInfoWindow(window->description(), "main", _));
    EXPECT_CALL(bridge->gui, getInfoWindowIsShow("shop", "main")).WillOnce(Return(true));
    EXPECT_CALL(bridge->gui, removeInfoWindow("shop", "main"));
    window->setZOrder(3);
    // The same value again sends nothing, and neither does the empty position below.
    window->setZOrder(3);
    window->setPosition(MapPoint(127, 37.5));
    window->setPosition(std::nullopt);
    window->moveAt(MapPoint(127.1, 37.5), 400);
    // None of the expected messages is for the offset; it lies in the description that updateGui()
    // sends as a whole.
    window->setBodyOffset({0, -10});
    window->show();
    window->hide();
    window->updateGui();
    EXPECT_TRUE(window->isShow());
    // Removal goes by name, so another window called "shop" takes the added one away. The show()
    // after it would be a second show message and fail the test, so the removed window must stay
    // silent.
    layer().removeInfoWindow(InfoWindow::make("shop"));
    window->show();
}

TEST_F(InfoWindowMessages, AShowWithAutoMoveWaitsForTheCameraOnlyWithACallback) {
    const auto window = added("shop");
    int calls = 0;
    // The two flags are for the automatic move and for waiting on the camera. Only the call that
    // brings a callback sets the second.
    EXPECT_CALL(bridge->gui, showInfoWindow("shop", true, true, "main", _));
    EXPECT_CALL(bridge->gui, showInfoWindow("shop", true, false, "main", _));
    window->showWithAutoMove([&] { ++calls; });
    // Comes while the first callback is still waiting, and must not drop it.
    window->showWithAutoMove();
    static_cast<bridge::NativeEventDelegate&>(*map).onCameraCallback(true);
    // The first camera event uses the callback up, so the second finds none and the count stays at
    // 1.
    static_cast<bridge::NativeEventDelegate&>(*map).onCameraCallback(true);
    EXPECT_EQ(calls, 1);
}

TEST_F(InfoWindowMessages, TheEndOfAMoveReachesTheHandlersAndThenTheDelegate) {
    // Serves as the delegate and as the owner of the handler, so both write into one list and
    // their order can be compared.
    struct Diary : maps::GuiEventDelegate {
        void guiMoveDidStopped(maps::GuiBase& gui, const MapPoint& position) override {
            heard.push_back("delegate " + gui.name() + " " +
                            std::to_string(position.wgsCoord().longitude));
        }
        std::vector<std::string> heard;
    };
    const auto window = added("shop");
    const auto diary = std::make_shared<Diary>();
    window->setDelegate(diary);
    // Added after the delegate was set, and yet heard first: the order is fixed by the window and
    // not by who came first.
    window->addMoveEndEventHandler(diary, [](Diary& d, const maps::GuiMoveEventParam& move) {
        d.heard.push_back("handler " + move.gui->name());
    });
    auto& native = static_cast<bridge::NativeEventDelegate&>(*map);
    native.onGuiMoveEvent("iw_shop", MapPoint(127.5, 37.5));
    // Another prefix or an unknown name reaches no window, so neither of these adds a line to the
    // diary.
    native.onGuiMoveEvent("sg_shop", MapPoint(1, 1));
    native.onGuiMoveEvent("iw_other", MapPoint(1, 1));
    EXPECT_THAT(diary->heard, testing::ElementsAre("handler shop", "delegate shop 127.500000"));
}

}  // namespace
}  // namespace orvex::test
