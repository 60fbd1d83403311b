/*
 * Draws real frames through an effect technique and reads the pixels back to see which passes and
 * commands ran, in what order and on which part of the screen. A case adds passes and commands to
 * the render passes of the technique, puts quads into layers of the same names, and compares pixel
 * counts of the picture. Buffers, polygon offset and clear values are GL state that outlives a
 * single operation, so several cases draw twice or read the picture without starting a new frame.
 */
#include "graphics/gles/EffectTechnique.h"

#include <gmock/gmock.h>

#include "graphics/factory/EffectFactory.h"
#include "support/base/LogCapture.h"
#include "support/gles/Stage.h"

namespace orvex::graphics::effect {
namespace {

using factory::EffectFactory;
using image::Color;
using test::IsColor;
using testing::ElementsAre;
using testing::IsEmpty;

// Colours are written as RGBA with red in the highest byte, and the last FF is full opacity.
constexpr std::uint32_t kBlack = 0x000000FF, kRed = 0xFF0000FF, kGreen = 0x00FF00FF;
constexpr int kAllPixels = 64 * 64;

class EffectTechniqueTest : public testing::Test, public test::Stage {
protected:
    // An error that GL recorded during a case fails it here, even if the picture was right.
    void TearDown() override { EXPECT_EQ(takeGLErrors(), ""); }
};

TEST_F(EffectTechniqueTest, OperationsRunByZOrderAndEqualOnesInOrderOfAdding) {
    // More than a plain sort would handle by insertion, which is stable by accident.
    IEffectTechnique::Operations expected;
    for (int i = 0; i < 40; ++i) {
        expected.push_back(addPass("dim_screen"));
    }
    const auto early = addPass("early");
    // Set before the first draw, this takes effect without further notice. The change to 1 further
    // down comes after the operations have been drawn in order, and is announced with needSorting.
    early->setZOrder(-1);
    expected.insert(expected.begin(), early);
    addQuad("dim_screen", kRed);
    addQuad("early", kGreen);
    // The early pass draws green first and the other passes cover it with red. With z order 1 it
    // runs last and green wins.
    EXPECT_EQ(draw().count(kRed), kAllPixels);
    EXPECT_EQ(technique->getOperations(0), expected);

    early->setZOrder(1);
    technique->needSorting();
    EXPECT_EQ(draw().count(kGreen), kAllPixels);
}

TEST_F(EffectTechniqueTest, PassesAreFoundInTheFirstRenderPassThatHasThem) {
    technique->addRenderPass(std::make_shared<RenderPass>());
    const auto second = addPass("route", "flat", 1);
    const auto first = addPass("route", "flat", 0);
    // The technique has render passes 0 and 1 only, so a pass for index 2 is not found afterwards.
    addPass("nowhere", "flat", 2);
    EXPECT_THAT(technique->getPasses("route"), ElementsAre(first));
    EXPECT_THAT(technique->getPasses("nowhere"), IsEmpty());
    EXPECT_THROW(technique->getOperations(2), std::out_of_range);

    addQuad("route", kRed);
    technique->removePass(technique->getPasses("route").front());
    // With the first one gone, the search goes on to the next render pass and finds the pass of
    // the same name there.
    EXPECT_THAT(technique->getPasses("route"), ElementsAre(second));
    EXPECT_EQ(first->execute(), 0) << "a removed pass is released";

    technique->release();
    EXPECT_THAT(technique->getPasses("route"), IsEmpty());
    EXPECT_EQ(draw().count(kBlack), kAllPixels);
}

TEST_F(EffectTechniqueTest, EachClearCommandClearsItsBuffersAndNoOthers) {
    // The frame starts black, with depth 1 and stencil 0. One probe passes only where the depth has
    // been cleared to 0.25, the other only where the stencil has been cleared to 3.
    addPass("depth")->setDepthTest({CompareMode::Greater, false});
    // Clip coordinates up to -0.5 are the left 16 of 64 columns, and those from 0.5 are the right
    // 16. The samples at x = 4, 32 and 60 therefore see the depth probe, bare background and the
    // stencil probe.
    addQuad("depth", kGreen, {.right = -0.5});
    addPass("stencil")->setStencilState(
        {.enabled = true, .compare = CompareMode::Equal, .reference = 3});
    addQuad("stencil", kGreen, {.left = 0.5});
    const auto reset = EffectFactory::CreateClearAllBufferCommand(view, Color(kBlack), 1, 0);
    // The reset runs at -2, the command under test at -1 and the probes at 0, so each case starts
    // from the same buffers whatever the one before left in them.
    reset->setZOrder(-2);
    technique->addCommand(reset, 0);

    const struct {
        EffectFactory::Command command;
        const char* name;
        bool color, depth, stencil;
    } cases[] = {
        {EffectFactory::CreateClearColorBufferCommand(view, Color(kRed), 7), "clear_color", true,
         false, false},
        {EffectFactory::CreateClearDepthBufferCommand(view, 0.25), "clear_depth", false, true,
         false},
        {EffectFactory::CreateClearStencilBufferCommand(view, 3), "clear_stencil", false, false,
         true},
        {EffectFactory::CreateClearDepthStencilBufferCommand(view, 0.25, 3), "clear_depth_stencil",
         false, true, true},
        {EffectFactory::CreateClearAllBufferCommand(view, Color(kRed), 0.25, 3), "clear_all_buffer",
         true, true, true},
    };
    for (const auto& c : cases) {
        // The clone is what gets drawn, so the values of a clear command have to survive copying
        // too.
        const auto command =
            std::dynamic_pointer_cast<IGraphicsCommand>(c.command->memberwiseClone());
        EXPECT_EQ(command->getName(), c.name);
        command->setZOrder(-1);
        technique->addCommand(command, 0);
        const auto picture = draw();
        EXPECT_EQ(picture.at(32, 32) == Color(kRed), c.color) << c.name;
        EXPECT_EQ(picture.at(4, 32) == Color(kGreen), c.depth) << c.name;
        EXPECT_EQ(picture.at(60, 32) == Color(kGreen), c.stencil) << c.name;
        // Left in place, this clear would also act in the cases that follow.
        technique->removeCommand(command);
    }
}

TEST_F(EffectTechniqueTest, PolygonOffsetLetsACoplanarQuadWin) {
    // Both quads lie at the same depth, and Less rejects equal values, so without the offset of -8
    // the decal would lose to the ground. The commands share the z order of the passes and so take
    // effect between them, in the order of adding.
    addPass("ground")->setDepthTest({CompareMode::Less, true});
    technique->addCommand(EffectFactory::CreatePolygonOffsetCommand(view, 0, -8), 0);
    addPass("decal")->setDepthTest({CompareMode::Less, true});
    technique->addCommand(EffectFactory::CreatePolygonOffsetCommand(view, 0, 0), 0);
    addQuad("ground", kRed);
    addQuad("decal", kGreen);
    EXPECT_EQ(draw().count(kGreen), kAllPixels);
    EXPECT_EQ(draw().count(kGreen), kAllPixels)
        << "the offset of the decal must not reach the ground";
}

TEST_F(EffectTechniqueTest, AViewClearsOnlyItsOwnRectangle) {
    view.viewport = {8, 4, 16, 32};
    view::ClearBufferElements clearValues;
    clearValues.setColor(Color(kGreen));
    technique->getRenderPass(0)->setClearBufferElements(clearValues);
    technique->addCommand(EffectFactory::CreateClearColorBufferCommand(view, Color(kRed), 0), 0);

    const auto drawn = draw();
    EXPECT_THAT(drawn.at(8, 4), IsColor(kRed));
    // The viewport is x, y, width and height, so 16 * 32 = 512 pixels turn red and the rest stay
    // as the frame began.
    EXPECT_EQ(drawn.count(kRed), 16 * 32);

    view.viewport = {32, 40, 8, 8};
    // The clear uses the green of the render pass, not the red of the command. No new frame has
    // begun, so the red rectangle is still there, beside the 64 green pixels.
    technique->renderEmpty(false);
    const auto emptied = picture();
    EXPECT_THAT(emptied.at(32, 40), IsColor(kGreen));
    EXPECT_EQ(emptied.count(kGreen), 8 * 8);
    EXPECT_EQ(emptied.count(kRed), 16 * 32);

    beginFrame();
    EXPECT_EQ(picture().count(kGreen), kAllPixels) << "the engine's clear covers the whole screen";
}

TEST_F(EffectTechniqueTest, RenderPassWithoutItsTargetIsSkipped) {
    const test::LogCapture log;
    view.name = "targetless";
    technique->getRenderPass(0)->setRenderTargetIndex(1);
    addPass("lost");
    addQuad("lost", kRed);
    draw();
    // The second draw shows that the warning is logged once and not once a frame.
    EXPECT_EQ(draw().count(kBlack), kAllPixels);
    EXPECT_EQ(log.count("targetless view, missing screen render target: 0"), 1u);
    EXPECT_EQ(device().getRenderTargetTexture(view, 1), nullptr);
}

}  // namespace
}  // namespace orvex::graphics::effect
