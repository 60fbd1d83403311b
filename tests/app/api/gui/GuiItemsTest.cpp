/*
 * Checks sprites, info windows and the scale bar's labels through the managers that own them. Most
 * tests build content with `picture`, add it to a layer or custom manager under an id, show it,
 * and then look for its colour in a drawn frame or read the shape's meshes. Showing, z-order and
 * layer visibility are kept by the GUI objects and handed on to the scene on `show` or `enable`,
 * so several tests change them while hidden or disabled and check them afterwards.
 */
#include <gmock/gmock.h>

#include <set>

#include "app/api/TouchInteractionManager.h"
#include "app/api/gui/CustomSpriteManager.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/InfoWindow.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/gui/ScaleBar.h"
#include "app/api/gui/builder/GuiComponentData.h"
#include "app/api/gui/component/GuiComponentBase.h"
#include "app/event/IAppEventManager.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/ITexture.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "support/base/LogCapture.h"
#include "support/engine_api/GuiStage.h"
#include "view/IRenderView.h"

namespace orvex::test {
namespace {

namespace gui = app::api::gui;
using app::api::MapGuiManager;
using gui::Horizontal;
using gui::Vertical;

constexpr std::uint32_t kRed = 0xFF0000FFu;
constexpr std::uint32_t kBlue = 0x0000FFFFu;

// Makes a bitmap of one colour, so that a test can tell by colour which item reached a pixel. The
// origin stays at its default unless the caller sets it on the returned data.
gui::builder::Data picture(const std::string& id, int width, int height, std::uint32_t rgba) {
    auto bitmap = std::make_shared<gui::builder::BitmapData>();
    bitmap->id = id;
    bitmap->image = GuiStage::solid(width, height, rgba);
    return bitmap;
}

/// A GUI stage with the view's GUI manager.
class GuiItems : public ::testing::Test {
protected:
    GuiItems() {
        stage.engine.addManager<app::api::TouchInteractionManager>(*stage.view);
        manager = stage.engine.addManager<MapGuiManager>(*stage.view);
    }

    // Declared before `manager`, so the fixture lets go of the manager before the stage and its
    // engine are destroyed.
    GuiStage stage;
    std::shared_ptr<MapGuiManager> manager;
};

TEST(ScaleBarGui, DistancesRoundDownAndReadAsMetresOrKilometres) {
    // Values go down to a step, never up: 3 becomes 1 and 7 becomes 5. From 1000 on, the cases
    // step by 500, so 2999 becomes 2500 while 1500 and 4000 stay as they are. The label is made
    // from the rounded value, and whole kilometres have no decimals.
    const struct {
        int computed, shown;
        const char* label;
    } cases[] = {{3, 1, "1m"},          {7, 5, "5m"},        {137, 100, "100m"},
                 {260, 250, "250m"},    {1234, 1000, "1km"}, {1500, 1500, "1.5km"},
                 {2999, 2500, "2.5km"}, {4000, 4000, "4km"}};
    for (const auto& c : cases) {
        const int shown = gui::ScaleBarGui::RoundDistance(c.computed);
        EXPECT_EQ(shown, c.shown) << c.computed;
        EXPECT_EQ(gui::ScaleBarGui::FormatDistance(shown), c.label) << c.computed;
    }
}

TEST_F(GuiItems, HiddenSpriteTakesItsZOrderAlongWhenShown) {
    gui::SpriteData data{.id = "a", .content = picture("red", 10, 10, kRed), .zOrder = 3};
    {
        LogCapture log;
        const auto sprite = manager->getSpriteLayer()->addSprite(data);
        // A second add under a known id returns the first sprite and logs it instead of replacing
        // anything.
        EXPECT_EQ(manager->getSpriteLayer()->addSprite(data), sprite);
        EXPECT_EQ(log.count("A Sprite shape with the same ID( a ) already exists."), 1u);
    }
    // The layer hands out the interface; the cast gives access to the shape behind it.
    const auto sprite =
        std::dynamic_pointer_cast<gui::Sprite>(manager->getSpriteLayer()->getSprite("a"));
    // Set before the first `show`, this replaces the 3 from the data, and `show` has to carry it
    // over to the shape.
    sprite->setZOrder(9);
    EXPECT_EQ(sprite->getZOrder(), 9);
    sprite->show();
    EXPECT_EQ(sprite->getShape()->getZOrder(), 9);
    EXPECT_THAT(stage.draw().at(10, 10), IsColor(kRed, 8));
}

TEST_F(GuiItems, SpriteWithoutContentIsLoggedAndDrawsNothing) {
    LogCapture log;
    const auto sprite = manager->getSpriteLayer()->addSprite({.id = "empty"});
    sprite->show();
    // Moving a sprite that has nothing to draw must be harmless too, as must the component search
    // below.
    sprite->setViewPosition({10.0f, 10.0f});
    EXPECT_TRUE(log.contains("sprite empty has no content"));
    EXPECT_EQ(stage.draw().count(kRed, 8), 0);
    EXPECT_EQ(sprite->findComponent("anything"), nullptr);
}

TEST_F(GuiItems, LayerVisibilitySetWhileDisabledReachesTheSceneAtEnable) {
    const auto layer = manager->getSpriteLayer();
    const auto sprite = layer->addSprite({.id = "a", .content = picture("red", 10, 10, kRed)});
    sprite->show();
    manager->disable();
    // The layer is disabled here, so the value can only be stored; `enable` must apply it and not
    // bring the layer back visible.
    layer->setVisible(false);
    manager->enable();
    EXPECT_FALSE(stage.view->getSceneManager()->getLayer("user_spirte")->getVisible());
    EXPECT_EQ(stage.draw().count(kRed, 8), 0);
    // The sprite itself was never hidden, so making its layer visible is enough to draw it again.
    layer->setVisible(true);
    EXPECT_THAT(stage.draw().at(10, 10), IsColor(kRed, 8));
}

TEST_F(GuiItems, InfoWindowWithoutBodyIsLoggedAndDefaultTailIsTransparent) {
    LogCapture log;
    const auto empty = manager->getInfoWindowLayer()->addInfoWindow({.id = "empty"});
    empty->show();
    EXPECT_TRUE(log.contains("info window empty has no body"));
    EXPECT_EQ(empty->getViewSize(), (base::toolkit::SizeU{0, 0}));

    const auto tail = gui::MakeDefaultTail();
    const auto& image = *std::dynamic_pointer_cast<gui::builder::BitmapData>(tail)->image;
    // w is the alpha channel: the default tail takes part in the layout but leaves no colour on
    // the screen.
    EXPECT_EQ(image.getNColor({0, 0}).w, 0.0f);
    EXPECT_EQ(tail->origin, (gui::LayoutInfo{Vertical::Bottom, Horizontal::Center}));
}

TEST_F(GuiItems, InfoWindowOffsetsScaleWithTheDisplayOrNot) {
    // Screen scale 2: tail (0, 10) and body (0, 20) points. Both draw with one renderable, which
    // places the tail; the body's offset is in its vertices.
    for (const bool scaled : {true, false}) {
        // Ids name the windows within the layer, so each pass uses its own to get a window with
        // its own scaling.
        const std::string id = scaled ? "scaled" : "plain";
        auto body = picture("body", 10, 10, kRed);
        body->origin = {Vertical::Bottom, Horizontal::Center};
        const auto window =
            manager->getInfoWindowLayer()->addInfoWindow({.id = id,
                                                          .body = body,
                                                          .bodyOffset = {0.0f, 20.0f},
                                                          .tailOffset = {0.0f, 10.0f},
                                                          .scaleWithDisplay = scaled});
        window->show();
        const auto& mesh =
            *std::dynamic_pointer_cast<gui::InfoWindow>(window)->getShape()->getMeshes().at(0);
        // Must stop the test on failure, since the next line indexes the first renderable.
        ASSERT_EQ(mesh.getRenderableCount(), 1);
        const auto tailAt = mesh.getRenderables()[0]->getParameter(
            graphics::effect::EffectParameterType::PixelTranslationScale);
        // The tail's offset of 10 points becomes 10 * 2 = 20 pixels when scaled and stays 10
        // otherwise.
        EXPECT_EQ(tailAt.y, scaled ? 20.0f : 10.0f);
        // From the top of the body, 20 points below the tail, up to the tail's one pixel.
        EXPECT_EQ(window->getViewSize().height, scaled ? 42u : 21u) << id;
        // The width is the body's 10 pixels, doubled when scaled; the one-pixel tail does not
        // widen it.
        EXPECT_EQ(window->getViewSize().width, scaled ? 20u : 10u) << id;
    }
}

TEST_F(GuiItems, InfoWindowBodyAndTailDrawFromOneAtlas) {
    auto tail = picture("tail", 4, 4, kBlue);
    tail->origin = {Vertical::Bottom, Horizontal::Center};
    // The window stands at the view's centre, so that both colours are inside the frame counted
    // below.
    const auto window = manager->getInfoWindowLayer()->addInfoWindow(
        {.id = "atlas",
         .body = picture("body", 10, 10, kRed),
         .tail = tail,
         .bodyOffset = {0.0f, 4.0f},
         .position = stage.view->getViewCenterPosition()});
    window->show();
    const auto& mesh =
        *std::dynamic_pointer_cast<gui::InfoWindow>(window)->getShape()->getMeshes().at(0);
    // Collects distinct texture addresses, so one entry means that the body and the tail share a
    // texture.
    std::set<const void*> textures;
    for (const auto& renderable : mesh.getRenderables()) {
        textures.insert(
            renderable->getMaterial()->getTexture(graphics::texture::TextureLayer::Diffuse).get());
    }
    EXPECT_EQ(textures.size(), 1u);
    // Without this check the size of 1 would also hold if every renderable had no texture at all.
    EXPECT_FALSE(textures.contains(nullptr));
    const auto& frame = stage.draw();
    EXPECT_GT(frame.count(kRed, 8), 0);
    EXPECT_GT(frame.count(kBlue, 8), 0);
}

TEST_F(GuiItems, CustomSpritesKeepTheirShowingAcrossDisableAndOneIdOnce) {
    auto custom = stage.engine.addManager<app::api::CustomSpriteManager>(*stage.view);
    const auto& pass = stage.view->getEffectTechnique()->getPasses("sprite").front();
    // Reads the pass anew on each call, because `disable` and `enable` change its layer list
    // between the checks.
    const auto layers = [&pass] {
        std::vector<std::pair<std::string, int>> found;
        for (const auto& info : pass->getLayerInfos()) {
            found.emplace_back(info.name, info.order);
        }
        return found;
    };
    EXPECT_THAT(layers(), testing::Contains(testing::Pair("custom_sprite_manager_layer", 500)));

    custom->addSprite("red", {.content = picture("red", 10, 10, kRed)});
    // The id is taken, so the blue picture is ignored and the frame below still shows red.
    custom->addSprite("red", {.content = picture("blue", 10, 10, kBlue)});
    custom->show("red");
    EXPECT_THAT(stage.draw().at(10, 10), IsColor(kRed, 8));
    // Disabling takes the manager's layer out of the sprite pass; enabling puts it back, and the
    // sprite that was showing is drawn without another `show`.
    custom->disable();
    EXPECT_THAT(layers(),
                testing::Not(testing::Contains(testing::Pair("custom_sprite_manager_layer", 500))));
    custom->enable();
    EXPECT_THAT(stage.draw().at(10, 10), IsColor(kRed, 8));
    // The reverse case: a sprite hidden before the manager is disabled must not reappear when it
    // is enabled.
    custom->hide("red");
    custom->disable();
    custom->enable();
    EXPECT_EQ(stage.draw().count(kRed, 8), 0);
    custom->removeSprite("red");
    // After removal the id is unknown, so `show` has nothing to act on and must not bring the old
    // sprite back.
    custom->show("red");
    EXPECT_EQ(stage.draw().count(kRed, 8), 0);
}

TEST_F(GuiItems, CustomInfoWindowsFollowTheirPoint) {
    auto custom = stage.engine.addManager<app::api::CustomInfoWindowManager>(*stage.view);
    auto body = picture("body", 10, 10, kRed);
    // Anchors the body by the middle of its bottom edge, so it stands on the point and reaches
    // upwards from it.
    body->origin = {Vertical::Bottom, Horizontal::Center};
    custom->addSprite("w", {.body = body});
    custom->show("w");
    const math::Vector3d centre = stage.view->getViewCenterPosition();
    // Set while the window is already showing, so the new point has to reach a window that is on
    // the screen.
    custom->setPosition("w", centre);
    stage.draw();
    const math::Vector2d at = stage.view->project2d(centre);
    // Screen y grows downwards, so 5 less is above the point and inside a body at least 10 pixels
    // high.
    EXPECT_THAT(stage.draw().at(static_cast<int>(at.x), static_cast<int>(at.y) - 5),
                IsColor(kRed, 8));
    custom->hide("w");
    EXPECT_EQ(stage.draw().count(kRed, 8), 0);
}

}  // namespace
}  // namespace orvex::test
