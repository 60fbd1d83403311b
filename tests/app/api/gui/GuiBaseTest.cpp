#include "app/api/gui/GuiBase.h"

#include <gtest/gtest.h>

#include "app/api/gui/component/Bitmap.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/ITexture.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "support/base/FailingAllocation.h"
#include "support/engine_api/GuiStage.h"
#include "view/IRenderView.h"

namespace orvex::test {
namespace {

using app::api::gui::Horizontal;
using app::api::gui::LayoutInfo;
using app::api::gui::Vertical;
using app::api::gui::component::Bitmap;
using graphics::effect::EffectParameterType;

constexpr std::uint32_t kRed = 0xFF0000FFu;
constexpr std::uint32_t kBlue = 0x0000FFFFu;
constexpr std::uint32_t kBlack = 0x000000FFu;

std::shared_ptr<Bitmap> solidBitmap(TestPanel& panel, const std::string& id, int width, int height,
                                    std::uint32_t rgba) {
    auto bitmap = std::make_shared<Bitmap>(&panel, id);
    bitmap->setImage(GuiStage::solid(width, height, rgba));
    return bitmap;
}

TEST(GuiBase, ScreenSpriteStandsFromTheRightEdgeAndFollowsAResize) {
    GuiStage stage;
    // 20 x 10 half-points, so 40 x 20 pixels at display scale 2 (screen scale 4).
    auto panel = stage.showPanel(
        [](TestPanel& panel) { panel.addRootComponent(solidBitmap(panel, "red", 20, 10, kRed)); });
    panel->setViewPositionOrigin({Vertical::Top, Horizontal::Right});
    panel->setViewPosition({10.0f, 0.0f});

    // Stored only, until the transform is applied.
    EXPECT_EQ(panel->getRenderable(0)->getParameter(EffectParameterType::PixelTranslationScale).x,
              0.0f);
    panel->updateViewTransform();

    // 300 - 10 * 2 - 40.
    Picture picture = stage.draw();
    EXPECT_THAT(picture.at(242, 5), IsColor(kRed, 8));
    EXPECT_THAT(picture.at(276, 14), IsColor(kRed, 8));
    EXPECT_THAT(picture.at(238, 5), IsColor(kBlack, 8));
    EXPECT_THAT(picture.at(282, 5), IsColor(kBlack, 8));
    EXPECT_THAT(picture.at(260, 22), IsColor(kBlack, 8));
    EXPECT_EQ(panel->getViewSize(), (base::toolkit::SizeU{40, 20}));

    stage.view->setViewport({0, 0, 200, 200});
    picture = stage.draw();
    EXPECT_THAT(picture.at(142, 5), IsColor(kRed, 8));
    EXPECT_THAT(picture.at(176, 14), IsColor(kRed, 8));
    EXPECT_THAT(picture.at(242, 5), IsColor(kBlack, 8));
}

TEST(GuiBase, RootsShareOneAtlasAndDrawTheirOwnIndexRanges) {
    GuiStage stage;
    auto panel = stage.showPanel([](TestPanel& panel) {
        panel.addRootComponent(solidBitmap(panel, "red", 10, 10, kRed));
        auto blue = solidBitmap(panel, "blue", 10, 10, kBlue);
        blue->setStartPoint({30, 0});
        panel.addRootComponent(blue);
    });
    const auto first = panel->getRenderable(0);
    const auto second = panel->getRenderable(1);
    EXPECT_EQ(first->getIndexOffset(), 0u);
    EXPECT_EQ(first->getIndexLength(), 6u);
    EXPECT_EQ(second->getIndexOffset(), 6u);
    const auto atlas = first->getMaterial()->getTexture(graphics::texture::TextureLayer::Diffuse);
    EXPECT_EQ(second->getMaterial()->getTexture(graphics::texture::TextureLayer::Diffuse), atlas);
    EXPECT_EQ(panel->getTexture(), atlas);

    const Picture picture = stage.draw();
    EXPECT_THAT(picture.at(10, 10), IsColor(kRed, 8));
    EXPECT_THAT(picture.at(70, 10), IsColor(kBlue, 8));
    EXPECT_THAT(picture.at(40, 10), IsColor(kBlack, 8));

    // A third root grows the mesh; taking it away again draws two, and keeps the buffers.
    auto third = solidBitmap(*panel, "third", 4, 4, kRed);
    panel->addRootComponent(third);
    EXPECT_EQ(panel->getRenderable(2), nullptr);
    panel->invalidate();
    scene::IMesh& mesh = *panel->getPanelShape()->getMeshes().at(0);
    EXPECT_EQ(mesh.getRenderableCount(), 3);
    panel->removeRootComponent(third);
    panel->invalidate();
    EXPECT_EQ(mesh.getRenderableCount(), 2);
    EXPECT_EQ(mesh.getRenderables().size(), 3u);
}

TEST(GuiBase, ZOrderAndClickabilityWaitForTheNextShow) {
    GuiStage stage;
    auto panel = stage.showPanel(
        [](TestPanel& panel) { panel.addRootComponent(solidBitmap(panel, "red", 10, 10, kRed)); });
    panel->hide();
    panel->setZOrder(7);
    EXPECT_EQ(panel->getPanelShape()->getZOrder(), 7);
    EXPECT_EQ(panel->getZOrder(), 7);
    panel->show();
    EXPECT_EQ(panel->getPanelShape()->getZOrder(), 7);
    EXPECT_TRUE(panel->isShow());
}

// A showing that memory ran short in, at any of its allocations, is not kept as done: the panel is
// not shown, and the next `show` puts it all in place, so that it is drawn and follows a resize.
TEST(GuiBase, AShowingThatRanShortIsTakenBackAndTheNextShowIsWhole) {
    GuiStage stage;
    auto panel = stage.showPanel(
        [](TestPanel& panel) { panel.addRootComponent(solidBitmap(panel, "red", 20, 10, kRed)); });
    panel->setViewPositionOrigin({Vertical::Top, Horizontal::Right});
    panel->setViewPosition({10.0f, 0.0f});
    int shortRounds = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        panel->hide();
        bool failed = false;
        {
            const FailingAllocation failing(allowed);
            panel->show();
            failed = FailingAllocation::hasFailed();
        }
        if (!failed) {
            break;
        }
        ++shortRounds;
        EXPECT_FALSE(panel->isShow());
        panel->show();
        ASSERT_TRUE(panel->isShow());
        stage.view->setViewport({0, 0, 200, 200});
        EXPECT_THAT(stage.draw().at(142, 5), IsColor(kRed, 8));
        stage.view->setViewport({0, 0, 300, 200});
        EXPECT_THAT(stage.draw().at(242, 5), IsColor(kRed, 8));
    }
    EXPECT_GT(shortRounds, 0);
}

// A root added to a shown panel grows its atlas; the panel drawn again with every allocation
// failing from the N-th on, for each N, and once more with memory back, draws both roots. The new
// atlas image was kept before its texture was made, and where that ran short every later pass
// found the image of the right size and wrote it into the old, smaller texture.
TEST(GuiBase, AnAtlasThatMemoryRanShortForIsMadeWithItsTextureByTheNextPass) {
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        GuiStage stage;
        auto panel = stage.showPanel([](TestPanel& panel) {
            panel.addRootComponent(solidBitmap(panel, "red", 10, 10, kRed));
        });
        auto blue = solidBitmap(*panel, "blue", 80, 80, kBlue);
        blue->setStartPoint({30, 0});
        panel->addRootComponent(blue);
        const bool failed = InvalidateWhereMemoryIsShort(*panel, allowed);
        panel->invalidate();
        const Picture picture = stage.draw();
        EXPECT_THAT(picture.at(10, 10), IsColor(kRed, 8));
        EXPECT_THAT(picture.at(100, 50), IsColor(kBlue, 8));
        if (!failed) {
            break;
        }
    }
}

TEST(GuiBase, PlacementsFollowTheTableOfOrigins) {
    GuiStage stage;
    auto panel = stage.showPanel([](TestPanel& panel) {
        auto bitmap = solidBitmap(panel, "red", 20, 10, kRed);
        panel.addRootComponent(bitmap);
    });
    const struct {
        LayoutInfo from;
        LayoutInfo anchored;
        float x, y;
    } cases[] = {
        // 300 x 200 pixels, a position of (5, 5) points and a 40 x 20 pixel widget.
        {{Vertical::Top, Horizontal::Left}, {Vertical::Top, Horizontal::Left}, 10, 10},
        {{Vertical::Top, Horizontal::Left}, {Vertical::Bottom, Horizontal::Right}, 50, 30},
        {{Vertical::Center, Horizontal::Center}, {Vertical::Center, Horizontal::Center}, 160, 110},
        {{Vertical::Bottom, Horizontal::Right}, {Vertical::Bottom, Horizontal::Right}, 290, 190},
        {{Vertical::Bottom, Horizontal::Right}, {Vertical::Center, Horizontal::Center}, 270, 180},
    };
    auto& root = *panel->getRootComponents().front();
    for (const auto& c : cases) {
        panel->setViewPositionOrigin(c.from);
        panel->setViewPosition({5.0f, 5.0f});
        root.setOrigin(c.anchored);
        panel->updateViewTransform();
        const auto placement =
            panel->getRenderable(0)->getParameter(EffectParameterType::PixelTranslationScale);
        EXPECT_FLOAT_EQ(placement.x, c.x);
        EXPECT_FLOAT_EQ(placement.y, c.y);
    }
}

}  // namespace
}  // namespace orvex::test
