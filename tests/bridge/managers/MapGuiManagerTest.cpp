#include "bridge/managers/MapGuiManager.h"

#include <gmock/gmock.h>

#include <numbers>

#include "app/api/ExternalResourceManager.h"
#include "app/api/gui/Compass.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/gui/ScaleBar.h"
#include "app/api/gui/component/AnimationBitmap.h"
#include "bridge/MapAppModule.h"
#include "math/algebra/EulerAngle.h"
#include "public_api/values/GuiDescription.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/engine/TestEngine.h"

namespace orvex::test {
namespace {

using app::api::gui::ISprite;
using app::api::gui::LayoutInfo;

// White pictures that differ in their first byte, so that the two frames of an animation are not
// the same image.
platform::ImagePtr Picture(std::uint8_t red) {
    std::vector<std::uint8_t> rgba(8 * 8 * 4, 255);
    rgba[0] = red;
    return platform::Image::FromPixels(8, 8, std::move(rgba));
}

/// A view with the engine's GUI manager, and the bridge in front of it.
class BridgedGui : public testing::Test {
protected:
    BridgedGui() {
        module->onControllerInitialized();
        engine.addManager<app::api::ExternalResourceManager>(*view);
        gui = engine.addManager<app::api::MapGuiManager>(*view);
    }

    // Takes the name with its prefix. The result is not null for an unknown name, so a caller has
    // to check its id before trusting that it is the sprite asked for.
    std::shared_ptr<ISprite> sprite(const std::string& engineName) const {
        return gui->getSpriteLayer()->getSprite(engineName);
    }

    // The transform is read from the concrete Sprite. A cast of a reference throws on another
    // type, so a mismatch ends the test instead of giving a null to read through.
    static const app::api::gui::IGui::ViewTransform& transformOf(const ISprite& sprite) {
        return dynamic_cast<const app::api::gui::Sprite&>(sprite).getViewTransform();
    }

    /// A menu with an animated image of two frames, 10 and 20 points from the screen's centre.
    std::shared_ptr<maps::SpriteGuiDescription> menu() const {
        auto description = std::make_shared<maps::SpriteGuiDescription>();
        description->name = "menu";
        description->main = std::make_shared<maps::GuiLayout>("main");
        auto spinner = std::make_shared<maps::GuiAnimatedImage>("spinner");
        spinner->addImages({Picture(1), Picture(2)});
        spinner->duration = 100;
        description->main->addChild(spinner);
        // In points. The tests read back 20 and 40, as the engine under its default setup has two
        // pixels to a point.
        description->position = {10, 20};
        description->orientation = std::numbers::pi / 2;
        description->zOrder = 7;
        return description;
    }

    TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<app::api::MapGuiManager> gui;
    std::shared_ptr<bridge::MapAppModule> module =
        std::make_shared<bridge::MapAppModule>(engine.shared());
    bridge::MapGuiManager bridge{module};
};

TEST_F(BridgedGui, CreationUpdateAndTheSetterPlaceAlikeAndAnUpdateKeepsTheZOrder) {
    const auto description = menu();
    bridge.createSpriteGui(description, "map", {});
    // Read when the command runs.
    description->origin = {2, 0};
    // The creation has been sent but no frame has run, so there is no sprite yet to be shown.
    EXPECT_FALSE(bridge.getSpriteGuiIsShow("menu", "map"));
    engine.frame();

    const auto created = sprite("sg_menu");
    ASSERT_EQ(created->getId(), "sg_menu");
    EXPECT_TRUE(bridge.getSpriteGuiIsShow("menu", "map"));
    EXPECT_EQ(created->getZOrder(), 7);
    // The description's single angle turns the sprite about the z axis, here by a quarter turn.
    const auto turned = math::EulerAnglef(0, 0, std::numbers::pi_v<float> / 2).toQuaternion();
    EXPECT_EQ(transformOf(*created).position, math::Vector2f(20, 40));
    // The origin's first number picks the vertical side and its second the horizontal one, so {2,
    // 0} is bottom left.
    EXPECT_EQ(transformOf(*created).positionOrigin,
              (LayoutInfo{app::api::gui::Vertical::Bottom, app::api::gui::Horizontal::Left}));
    EXPECT_EQ(transformOf(*created).orientation, turned);

    // The sprite is hidden, moved and turned away from its description, so that the update below
    // has something to restore.
    bridge.hideSpriteGui("menu", "map");
    bridge.setSpriteGuiPosition("menu", {1, 2}, "map");
    bridge.setSpriteGuiOrientation("menu", 0, "map");
    engine.frame();
    EXPECT_FALSE(created->isShow());
    EXPECT_EQ(transformOf(*created).position, math::Vector2f(2, 4));

    // An update builds it again from the description, shown, with its z-order.
    bridge.updateSpriteGui(description, "map", {});
    engine.frame();
    const auto updated = sprite("sg_menu");
    // `created` still owns the old sprite, so its address cannot have been reused, and a different
    // pointer means a different object.
    EXPECT_NE(updated, created);
    EXPECT_TRUE(updated->isShow());
    EXPECT_EQ(updated->getZOrder(), 7);
    EXPECT_EQ(transformOf(*updated).position, math::Vector2f(20, 40));
    EXPECT_EQ(transformOf(*updated).orientation, turned);

    bridge.removeSpriteGui("menu", "map");
    engine.frame();
    EXPECT_NE(sprite("sg_menu")->getId(), "sg_menu");
    EXPECT_FALSE(bridge.getSpriteGuiIsShow("menu", "map"));
}

// An update that memory is too short for as it converts the new description leaves the sprite
// that there was, shown.
TEST_F(BridgedGui, AnUpdateThatMemoryRanShortForAsItConvertedLeavesTheSpriteAsItWas) {
    bridge.createSpriteGui(menu(), "map", {});
    engine.frame();
    const auto before = sprite("sg_menu");
    ASSERT_EQ(before->getId(), "sg_menu");
    bridge.updateSpriteGui(menu(), "map", {});
    {
        // Set up after the update was sent and gone before the checks, so the shortage falls on
        // the frame that carries the update out.
        const FailingAllocation failing(0, 1L << 40);
        engine.frame();
    }
    // Compares the objects themselves: an equal sprite built anew would not pass.
    EXPECT_EQ(sprite("sg_menu"), before);
    EXPECT_TRUE(bridge.getSpriteGuiIsShow("menu", "map"));
}

TEST_F(BridgedGui, ASecondCreationOfANameKeepsTheFirstAndShowsIt) {
    bridge.createSpriteGui(menu(), "map", {});
    engine.frame();
    const auto first = sprite("sg_menu");
    bridge.hideSpriteGui("menu", "map");
    engine.frame();
    ASSERT_FALSE(first->isShow());

    // Capturing starts after the first, successful creation, so the count below covers the two
    // refused ones.
    LogCapture log;
    auto other = menu();
    other->zOrder = 2;
    bridge.createSpriteGui(other, "map", {});
    // Both creations wait for the same frame. Each is refused and logged by itself, which makes
    // two messages.
    bridge.createSpriteGui(other, "map", {});
    engine.frame();
    EXPECT_EQ(sprite("sg_menu"), first);
    // Though refused, the creation shows the sprite that was hidden above. Its z-order stays 7 and
    // does not become the 2 of the refused description.
    EXPECT_TRUE(first->isShow());
    EXPECT_EQ(first->getZOrder(), 7);
    EXPECT_EQ(log.count("A Sprite shape with the same ID( sg_menu ) already exists."), 2);
}

TEST_F(BridgedGui, WhatNamesNoSpriteChangesNothingNotEvenTheStandIn) {
    bridge.showSpriteGui("ghost", "map");
    bridge.setSpriteGuiZOrder("ghost", 9, "map");
    bridge.setSpriteGuiOrigin("ghost", {2, 2}, "map");
    bridge.setSpriteGuiPosition("ghost", {3, 4}, "map");
    bridge.setSpriteGuiOrientation("ghost", 1, "map");
    bridge.startAnimationBitmap("spinner", "ghost", 0, "map");
    // Kind 1 looks among the info windows, so both places where an animated image could be are
    // tried.
    bridge.startAnimationBitmap("spinner", "ghost", 1, "map");
    engine.frame();

    const auto standIn = sprite("sg_ghost");
    EXPECT_FALSE(standIn->isShow());
    EXPECT_EQ(standIn->getZOrder(), 0);
    EXPECT_EQ(transformOf(*standIn).position, math::Vector2f(0, 0));
    EXPECT_EQ(transformOf(*standIn).positionOrigin, LayoutInfo{});
    EXPECT_EQ(transformOf(*standIn).orientation, math::Quaternionf());
    EXPECT_FALSE(bridge.getSpriteGuiIsShow("ghost", "map"));
    // And no view, no answer.
    EXPECT_FALSE(bridge.getSpriteGuiIsShow("ghost", "elsewhere"));
}

TEST_F(BridgedGui, AnAnimatedImageIsFoundInTheKindOfGuiThatIsNamed) {
    bridge.createSpriteGui(menu(), "map", {});
    engine.frame();
    // Kept across the calls below, so the states are read from the one component the bridge is
    // meant to act on. The cast gives null if nothing of that type was found.
    const auto spinner = std::dynamic_pointer_cast<app::api::gui::component::AnimationBitmap>(
        sprite("sg_menu")->findComponent("spinner"));
    ASSERT_TRUE(spinner);

    // Kind 1 looks among the info windows, where there is no menu.
    bridge.startAnimationBitmap("spinner", "menu", 1, "map");
    engine.frame();
    EXPECT_FALSE(spinner->isStarted());

    bridge.startAnimationBitmap("spinner", "menu", 0, "map");
    engine.frame();
    EXPECT_TRUE(spinner->isStarted());
    bridge.pauseAnimationBitmap("spinner", "menu", 0, "map");
    engine.frame();
    // Pausing and being started are asked separately, and the stop at the end is checked through
    // isStarted.
    EXPECT_TRUE(spinner->isPaused());
    bridge.resumeAnimationBitmap("spinner", "menu", 0, "map");
    engine.frame();
    EXPECT_FALSE(spinner->isPaused());
    bridge.stopAnimationBitmap("spinner", "menu", 0, "map");
    engine.frame();
    EXPECT_FALSE(spinner->isStarted());
}

TEST_F(BridgedGui, LayersAndTheViewsOwnGuiTakeWhatTheyAreSent) {
    bridge.setSpriteGuiLayerVisible(false, "map");
    EXPECT_TRUE(bridge.getSpriteGuiLayerVisible("map")) << "not before the next frame";
    bridge.setInfoWindowLayerVisible(false, "map");
    engine.frame();
    EXPECT_FALSE(bridge.getSpriteGuiLayerVisible("map"));
    EXPECT_FALSE(bridge.getInfoWindowLayerVisible("map"));

    bridge.createSpriteGui(menu(), "map", {});
    // The sprite layer is hidden at this point, which does not keep a sprite from being created in
    // it.
    engine.frame();
    // Clearing the info windows must leave the sprites alone, so the menu has to survive this and
    // go with clearAllSprites.
    bridge.clearAllInfoWindows("map");
    engine.frame();
    EXPECT_EQ(sprite("sg_menu")->getId(), "sg_menu");
    bridge.clearAllSprites("map");
    engine.frame();
    EXPECT_NE(sprite("sg_menu")->getId(), "sg_menu");

    const auto system = gui->getSystemGuiLayer();
    bridge.showCompass("map");
    // The origin {2, 1} is bottom centre, and the offset of 8 and 12 points becomes 16 and 24
    // pixels.
    bridge.setCompassPosition({2, 1}, {8, 12}, "map");
    bridge.showScaleBar("map");
    engine.frame();
    EXPECT_TRUE(system->getCompass()->isShow());
    EXPECT_TRUE(system->getScaleBar()->isShow());
    const auto& compass = dynamic_cast<app::api::gui::Compass&>(*system->getCompass());
    EXPECT_EQ(compass.getViewTransform().position, math::Vector2f(16, 24));
    EXPECT_EQ(compass.getViewTransform().positionOrigin,
              (LayoutInfo{app::api::gui::Vertical::Bottom, app::api::gui::Horizontal::Center}));

    // Shown again when shown: hidden and shown in the one command.
    bridge.showScaleBar("map");
    // Sent for the same frame as the scale bar's second showing, to check that hiding the one
    // leaves the other shown.
    bridge.hideCompass("map");
    engine.frame();
    EXPECT_TRUE(system->getScaleBar()->isShow());
    EXPECT_FALSE(system->getCompass()->isShow());
}

}  // namespace
}  // namespace orvex::test
