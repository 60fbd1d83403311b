#include <gtest/gtest.h>
#include <orvex/maps/InfoWindow.h>

#include <memory>

#include "public_api/values/InfoWindowDescription.h"

namespace orvex::test {
namespace {

using maps::GuiImage;
using maps::GuiLayout;
using maps::InfoWindow;
using maps::MapPoint;

TEST(InfoWindowItem, ItsImagesStandOnTheirBottomCentreAndBelongToIt) {
    const auto window = InfoWindow::make("shop");
    const auto body = std::make_shared<GuiImage>("body");
    const auto text = std::make_shared<GuiLayout>("content");
    body->setChild(text);
    body->setOrigin({0, 0});
    body->setAlign({2, 2});
    const auto tail = std::make_shared<GuiImage>("tail");
    tail->setAlign({1, 2});
    window->setBody(body);
    window->setTail(tail);

    EXPECT_EQ(body->origin().vAlign, 2);
    EXPECT_EQ(body->origin().hAlign, 1);
    EXPECT_EQ(body->align().vAlign, 0);
    EXPECT_EQ(body->align().hAlign, 0);
    EXPECT_EQ(tail->origin().vAlign, 2);
    EXPECT_EQ(tail->origin().hAlign, 1);
    EXPECT_EQ(tail->align().vAlign, 1) << "a tail keeps its alignment";
    EXPECT_EQ(tail->align().hAlign, 2);
    EXPECT_EQ(body->rootGui(), window);
    EXPECT_EQ(text->rootGui(), window);
    EXPECT_EQ(tail->rootGui(), window);

    body->setOrigin({1, 0});
    EXPECT_EQ(body->origin().vAlign, 1) << "what is set afterwards stays";

    window->setBody(nullptr);
    EXPECT_EQ(window->body(), nullptr);
}

TEST(InfoWindowItem, ChildrenAreFoundInTheBodyAndThenInTheTailButNeverTheImages) {
    const auto window = InfoWindow::make("shop");
    const auto body = std::make_shared<GuiImage>("body");
    const auto content = std::make_shared<GuiLayout>("content");
    const auto inBody = std::make_shared<GuiImage>("icon");
    content->addChild(inBody);
    body->setChild(content);
    const auto tail = std::make_shared<GuiImage>("tail");
    const auto inTail = std::make_shared<GuiImage>("icon");
    const auto tailOnly = std::make_shared<GuiLayout>("pointer");
    tailOnly->addChild(inTail);
    tail->setChild(tailOnly);

    EXPECT_EQ(window->getChild("icon"), nullptr) << "no images yet";
    window->setTail(tail);
    EXPECT_EQ(window->getChild("icon"), inTail);
    window->setBody(body);
    EXPECT_EQ(window->getChild("icon"), inBody) << "the body comes first";
    EXPECT_EQ(window->getChild("content"), content);
    EXPECT_EQ(window->getChild("pointer"), tailOnly);
    EXPECT_EQ(window->getChild("body"), nullptr);
    EXPECT_EQ(window->getChild("tail"), nullptr);
    EXPECT_EQ(window->getChild("missing"), nullptr);
}

TEST(InfoWindowItem, APositionIsCopiedAndNothingKeepsTheLastOne) {
    const auto window = InfoWindow::make("shop");
    EXPECT_FALSE(window->position());
    MapPoint place(127, 37.5);
    window->setPosition(place);
    place = MapPoint(10, 10);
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
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(window->isShow());
    EXPECT_FALSE(window->viewName());
    EXPECT_EQ(window->name(), "shop");
    EXPECT_EQ(window->guiType(), 1);
    EXPECT_EQ(window->description()->zOrder, 4) << "a later add carries it";
    EXPECT_EQ(window->description()->bodyOffset.y, -20.5);
}

}  // namespace
}  // namespace orvex::test
