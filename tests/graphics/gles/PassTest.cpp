/*
 * Draws small scenes through a technique's passes and judges the result by the pixels that come
 * back. A test adds a pass, which draws the layer of its own name, puts quads into that layer,
 * calls draw() and looks at the picture by position or by colour count. Passes, layers and view
 * values stay in place between two draws of a test, so many tests change one thing and draw again
 * to catch state left over from the frame before. Quads span -1 to 1 with y upwards, while picture
 * rows count from the top: x = -0.5 is column 16 of 64, and y = 0.5 is row 16. Tests with
 * off-screen targets need a second render pass that brings the target to the screen.
 */
#include <gmock/gmock.h>

#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/device/IRenderTarget.h"
#include "graphics/device/IRenderingContext.h"
#include "graphics/factory/EffectFactory.h"
#include "graphics/gles/Passes.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/Renderable.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/gles/Stage.h"

namespace orvex::graphics::effect {
namespace {

using factory::EffectFactory;
using test::IsColor;
using texture::TextureLayer;

// Colours are packed as red, green, blue, alpha from the highest byte down, so kBlack is opaque
// black and not zero.
constexpr std::uint32_t kBlack = 0x000000FF, kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF;
// The edges left out keep the defaults of Quad, which reach the border of the view. Each half
// therefore covers 32 of the 64 columns, or kAllPixels / 2.
constexpr test::Quad kLeftHalf{.right = 0}, kRightHalf{.left = 0};
constexpr int kAllPixels = 64 * 64;

class PassTest : public testing::Test, public test::Stage {
protected:
    /// Without a bundle, the default texture is white.
    PassTest() : Stage(64, 64, test::makeMemoryAssets()) {
        // These two shaders share the name "screen", by which the screen quad passes below ask for
        // them. The vertex shader applies no matrix, so the corners it gets are already final
        // positions.
        device().addFragmentShader("screen", R"(
            uniform sampler2D u_screen_texture;
            varying vec2 v_uv;
            void main() { gl_FragColor = texture2D(u_screen_texture, v_uv); })");
        device().addVertexShader("screen", R"(
            attribute vec3 a_position;
            attribute vec2 a_uv;
            varying vec2 v_uv;
            void main() { v_uv = a_uv; gl_Position = vec4(a_position, 1.0); })");
    }

    // GL errors do not show in the pixels, so a test whose picture is right still fails here if a
    // call was refused along the way.
    void TearDown() override { EXPECT_EQ(takeGLErrors(), ""); }

    // One texel differs from the other three, which makes a flipped or shifted image visible.
    // Nearest filtering keeps the texels' edges sharp, so that pixels can be counted by exact
    // colour; blended colours would match neither count. Equal arguments give a plain texture.
    std::shared_ptr<texture::ITexture> makeTexture(std::uint32_t topLeft, std::uint32_t rest) {
        const auto image = std::make_shared<image::ImageData>(2, 2, image::PixelFormat::RGBA);
        image->fillColor(image::Color(rest));
        // This has to follow the fill, which would overwrite the texel.
        image->setColor({0, 0}, image::Color(topLeft));
        return device().getCachedTexture(image, SamplerType::Uniform(SamplerFilterType::Nearest));
    }

    /// Render pass 0 draws into the first off-screen target; render pass 1 shows that on the
    /// screen.
    void showTargetWith(ScreenLayout layout) {
        // The target must have been added with addTarget() before the frame is drawn. The screen
        // quad goes into render pass 1, so that it samples the target after render pass 0 has
        // filled it.
        technique->getRenderPass(0)->setRenderTargetIndex(1);
        technique->addRenderPass(std::make_shared<RenderPass>());
        technique->addPass(
            EffectFactory::CreateScreenQuadPass(view, "show", "screen", "screen", layout), 1);
    }

    test::LogCapture log;
};

// The quad covers columns and rows 16 to 47, and each of its 2 x 2 texels becomes a block of 16 x
// 16 pixels: one red block at the top left and three green ones. The two positions checked are
// opposite corner pixels of the quad, so an error of one pixel shows.
TEST_F(PassTest, TexturedQuadReadsBackWithItsTexels) {
    addPass("quad", "textured");
    addQuad("quad", kWhite, {-0.5, -0.5, 0.5, 0.5})
        ->getMaterial()
        ->addTexture(TextureLayer::Diffuse, makeTexture(kRed, kGreen));
    const auto picture = draw();
    EXPECT_THAT(picture.at(16, 16), IsColor(kRed));
    EXPECT_THAT(picture.at(47, 47), IsColor(kGreen));
    EXPECT_EQ(picture.count(kRed), 16 * 16);
    EXPECT_EQ(picture.count(kGreen), 3 * 16 * 16);
    EXPECT_EQ(picture.count(kBlack), kAllPixels - 32 * 32);
}

// A mesh that memory ran short for as its program was bound is missing from that frame: the view
// is asked for another, or a map at rest would go on showing the frame without it.
TEST_F(PassTest, AMeshThatMemoryRanShortForAsItWasBoundHasTheViewDrawnAgain) {
    addPass("quad");
    addQuad("quad", kWhite, {-0.5, -0.5, 0.5, 0.5});
    // The driver, which is not written to take a failed allocation, builds what it draws with at
    // the first draw.
    ASSERT_EQ(draw().count(kWhite), 32 * 32);
    // Counts the rounds in which the quad was lost without an exception reaching the test.
    int missing = 0;
    // Each round lets the failure come one allocation later, so every allocation made while
    // rendering gets its turn. The loop has no upper bound of its own: it ends with the first
    // round that renders without reaching a failure.
    for (long allowed = 0;; ++allowed) {
        // A flag left set by an earlier round would satisfy the check below without the view
        // having been asked in this one.
        view.drawsAgain = false;
        // Paints the old frame over with black. Otherwise the white quad of the round before could
        // stand in for one that was not drawn.
        device().getRenderingContext()->setColorBuffer({0, 0, 0, 1});
        beginFrame();
        bool failed = false;
        bool givenUp = false;
        {
            // The block keeps the shortage to the render call alone: reading the picture back and
            // reporting a failed check may need memory themselves.
            const test::FailingAllocation failing(allowed);
            try {
                technique->render(false);
            } catch (const std::bad_alloc&) {
                // The frame is given up, and the engine draws the next one whatever happens.
                givenUp = true;
            }
            failed = test::FailingAllocation::hasFailed();
        }
        // With no failure met, the quad has to be whole, which also shows that the failures of the
        // earlier rounds did no lasting harm.
        if (!failed) {
            EXPECT_EQ(picture().count(kWhite), 32 * 32);
            break;
        }
        // A frame that was given up may lack the quad without a request, since the next frame
        // comes anyway. In the other rounds, fewer than 32 * 32 = 1024 white pixels mean a lost
        // mesh, and the view must know of it.
        if (!givenUp && picture().count(kWhite) < 32 * 32) {
            ++missing;
            EXPECT_TRUE(view.drawsAgain) << "point " << allowed;
        }
    }
    // Without this, the test would pass even if no round had ever lost the mesh, and so had
    // checked nothing.
    EXPECT_GT(missing, 0);
}

// Memory that stays short for a while as a mesh is bound: the meshes that it was too short for are
// missing from that frame alone, with their line, and nothing leaves the pass, whose frame is not
// given up for them; the view is asked for another, which draws them all.
TEST_F(PassTest, MeshesThatMemoryStaysShortForAreMissingFromTheirFrameAloneAndLetNothingOut) {
    addPass("quads");
    addQuad("quads", kRed, kLeftHalf);
    addQuad("quads", kGreen, kRightHalf);
    ASSERT_EQ(draw().count(kRed), kAllPixels / 2);
    int missing = 0;
    for (long allowed = 0;; ++allowed) {
        view.drawsAgain = false;
        device().getRenderingContext()->setColorBuffer({0, 0, 0, 1});
        beginFrame();
        bool failed = false;
        bool escaped = false;
        {
            // The second argument makes the shortage last, so that what the pass does in answer to
            // the first failure can meet it as well.
            const test::FailingAllocation failing(allowed, 400);
            try {
                technique->render(false);
            } catch (const std::bad_alloc&) {
                escaped = true;
            }
            failed = test::FailingAllocation::hasFailed();
        }
        // Stricter than the test above, which accepts std::bad_alloc from render: here it may not
        // come out at any point of failure.
        EXPECT_FALSE(escaped) << "point " << allowed;
        const auto shown = picture();
        if (!failed) {
            EXPECT_EQ(shown.count(kRed) + shown.count(kGreen), kAllPixels);
            break;
        }
        // The two quads together fill the view, so a sum below 64 * 64 means that at least one of
        // them is missing, whichever it is.
        if (shown.count(kRed) + shown.count(kGreen) < kAllPixels) {
            ++missing;
            EXPECT_TRUE(view.drawsAgain) << "point " << allowed;
        }
    }
    EXPECT_GT(missing, 0);
    // One more frame with memory at hand. The colours are counted apart this time, so each mesh
    // has to be back in its own half.
    view.drawsAgain = false;
    device().getRenderingContext()->setColorBuffer({0, 0, 0, 1});
    beginFrame();
    technique->render(false);
    EXPECT_EQ(picture().count(kRed), kAllPixels / 2);
    EXPECT_EQ(picture().count(kGreen), kAllPixels / 2);
}

TEST_F(PassTest, VeryFirstDepthTestLessHidesTheFartherQuad) {
    const auto pass = addPass("quads");
    pass->setDepthTest({CompareMode::Less, true});
    // The nearer quad is added first on purpose: without a working depth test the red one, drawn
    // after it, would cover it.
    addQuad("quads", kGreen, {.depth = -0.5});
    addQuad("quads", kRed, {.depth = 0.5});
    EXPECT_EQ(draw().count(kGreen), kAllPixels);

    // With the flag off, the depth left by the green quad no longer holds the red one back, and
    // the later quad wins.
    pass->setDepthTest({CompareMode::Less, false});
    EXPECT_EQ(draw().count(kRed), kAllPixels);
}

TEST_F(PassTest, EachCullModeShowsTheRightFaces) {
    const auto pass = addPass("faces");
    addQuad("faces", kGreen, kLeftHalf);
    // Wound the other way round, this quad turns its back to the viewer, while the green one on
    // the left shows its front.
    addQuad("faces", kRed, {.left = 0, .clockwise = true});
    EXPECT_EQ(draw().count(kRed), 0) << "back faces are culled by default";

    const struct {
        CullFaceType culled;
        std::uint32_t front, back;
    } cases[] = {{CullFaceType::None, kGreen, kRed},
                 {CullFaceType::Front, kBlack, kRed},
                 {CullFaceType::Back, kGreen, kBlack},
                 {CullFaceType::FrontAndBack, kBlack, kBlack}};
    // The same pass goes through the modes in turn, so each case also has to undo the one before
    // it. Black marks the half whose faces were culled.
    for (const auto& c : cases) {
        pass->setCulling(c.culled);
        const auto picture = draw();
        EXPECT_THAT(picture.at(16, 32), IsColor(c.front)) << static_cast<int>(c.culled);
        EXPECT_THAT(picture.at(48, 32), IsColor(c.back)) << static_cast<int>(c.culled);
    }
}

TEST_F(PassTest, BlendsByItsFactorsAndModes) {
    addPass("below");
    // The opaque quad of the first pass is the destination that the second pass blends with.
    addQuad("below", 0x804020FF);
    const auto pass = addPass("above");
    addQuad("above", 0x20606080);
    // Matters to the row with ConstantColor: red 0x20 * 0.5 = 0x10, green 0x60 * 0 = 0 and blue
    // 0x60 * 1 = 0x60, while alpha stays 0x80.
    pass->setBlendColor({0.5, 0, 1, 1});

    using enum BlendFactor;
    using enum BlendMode;
    // A state lists the colour factors, the alpha factors, then the two modes. In the first row
    // the source alpha is 0x80, about a half, so red is 0x20 / 2 + 0x80 / 2 = 0x50, and alpha is 0
    // + 0xFF. In the second row red is 0x80 - 0x20 = 0x60, green would be negative and is clamped
    // to 0, and alpha is the smaller of 0x80 and 0xFF.
    const struct {
        IEffectPass::BlendState state;
        std::uint32_t expected;
    } cases[] = {
        {{SourceAlpha, OneMinusSourceAlpha, Zero, One, Add, Add}, 0x505040FF},
        {{One, One, One, One, ReverseSubtract, Min}, 0x60000080},
        {{One, One, One, One, Subtract, Max}, 0x002040FF},
        {{ConstantColor, Zero, One, Zero, Add, Add}, 0x10006080},
        {{One, Zero, One, Zero, Min, Min}, 0x20606080},
    };
    for (const auto& c : cases) {
        pass->setBlendState(c.state);
        EXPECT_THAT(draw().at(32, 32), IsColor(c.expected));
    }
}

TEST_F(PassTest, StencilOfOnePassMasksTheNextInEveryFrame) {
    // Marks the pixels it draws with 1. It has to be added before the pass that tests for the
    // mark.
    addPass("hole")->setStencilState(
        {.enabled = true, .reference = 1, .depthPass = StencilOperation::Set});
    // Draws where the mark is not 1, and its write mask of 0 leaves the marks as they are.
    addPass("dim")->setStencilState(
        {.enabled = true, .writeMask = 0, .compare = CompareMode::NotEqual, .reference = 1});
    addQuad("dim", kBlue);
    addQuad("hole", kGreen, kLeftHalf);
    EXPECT_THAT(draw().at(16, 32), IsColor(kGreen));

    // The frame ended with stencil writes masked, and the next clear must get past that.
    view.layers.erase("hole");
    // Marks surviving from the first frame would keep the blue out of the left half.
    EXPECT_EQ(draw().count(kBlue), kAllPixels);
}

// Near 14135000 neighbouring floats are 1 apart, so the model's offset of 0.25 would vanish if its
// position were turned to float before the center is subtracted. The difference has to be taken in
// double.
TEST_F(PassTest, FarFromTheOriginAModelLandsOnTheSamePixels) {
    addPass("quad");
    const auto drawAt = [&](double center) {
        math::Matrix4d model;
        model.setTranslation({center + 0.25, 0, 0});
        view.referenceCenter = {center, 0, 0};
        view.layers.clear();
        addQuad("quad", kRed, {0, 0, 0.5, 0.5}, model);
        return draw();
    };
    const auto atOrigin = drawAt(0);
    // The quad starts at x = 0.25, which is column 32 + 0.25 * 32 = 40, so columns 39 and 40 lie
    // on either side of its edge. This makes sure that the reference picture is itself right.
    EXPECT_THAT(atOrigin.at(39, 24), IsColor(kBlack));
    EXPECT_THAT(atOrigin.at(40, 24), IsColor(kRed));
    EXPECT_EQ(drawAt(14135000).countDifferences(atOrigin), 0);
}

TEST_F(PassTest, EachDrawGetsTheProductsOfItsOwnTransform) {
    // Column 3, row 2 of a matrix is its z translation. Each product writes its own into one
    // colour channel, so a wrong matrix can be told by the channel.
    device().addVertexShader("products", R"(
        attribute vec3 a_position;
        uniform mat4 u_mvp, u_m, u_mv;
        varying vec4 v_color;
        void main() {
            v_color = vec4(u_m[3][2], u_mv[3][2], u_mvp[3][2], 1.0);
            gl_Position = u_mvp * vec4(a_position, 1.0);
        })");
    device().addFragmentShader("products", R"(
        varying vec4 v_color;
        void main() { gl_FragColor = v_color; })");
    auto pass = EffectFactory::CreateEffectPass(view, "products", "products", "products");
    pass->addLayerInfo({"products", 0});
    technique->addPass(pass, 0);
    // The view shift sets u_mv apart from u_m, and the projection's scale sets u_mvp apart from
    // u_mv. For z = 0.5 that gives 0.5, then 0.5 + 0.25 = 0.75, then 0.75 * 0.5 = 0.375.
    view.viewMatrix.setTranslation({0, 0, 0.25});
    view.lense.projection(2, 2) = 0.5;
    const auto atDepth = [](double z) {
        math::Matrix4d model;
        model.setTranslation({0, 0, z});
        return model;
    };
    // One program reads all three products, for two transforms in turn, in two frames.
    addQuad("products", kWhite, kLeftHalf, atDepth(0.5));
    addQuad("products", kWhite, kRightHalf, atDepth(0.125));
    for (int frame = 0; frame < 2; ++frame) {
        const auto picture = draw();
        EXPECT_THAT(picture.at(16, 32), IsColor(0x80BF60FF, 1));  // 0.5, 0.75, 0.375
        EXPECT_THAT(picture.at(48, 32), IsColor(0x206030FF, 1));  // 0.125, 0.375, 0.1875
    }
}

TEST_F(PassTest, MissingValuesAreZerosAndNotThoseOfTheLastDraw) {
    device().addFragmentShader("sum", R"(
        uniform vec4 u_light_direction, u_palette_info, u_dimmed_color;
        uniform float u_distance_max;
        void main() {
            gl_FragColor = u_light_direction + u_palette_info + u_dimmed_color;
            gl_FragColor.g += u_distance_max;
        })");
    // The name appears in the log line that is looked for below.
    view.name = "gaps";
    view.parameters[ViewEffectParameterType::DimmedColor] = {0, 0, 1, 1};
    addPass("sum", "sum");
    // This mesh adds red by its palette value and green by its distance, and the view adds blue
    // and alpha, which makes white. Nothing sets the light direction, so it has to count as zero.
    const auto complete = addQuad("sum", kWhite, kLeftHalf);
    complete->setParameter(EffectParameterType::PaletteInfo, {1, 0, 0, 0});
    complete->setParameter(EffectParameterType::DistanceMax, {1, 0, 0, 0});
    addQuad("sum", kWhite, kRightHalf);

    // The first frame is not looked at. It is there so that the second starts with values already
    // in the program, and so that the log lines get a chance to repeat.
    draw();
    const auto picture = draw();
    EXPECT_THAT(picture.at(16, 32), IsColor(kWhite));
    // Only the view's colour is left. Red or green here would be a value kept from the left mesh.
    EXPECT_THAT(picture.at(48, 32), IsColor(kBlue));
    // Two frames met the same gaps, yet each line may be logged once.
    EXPECT_EQ(log.count("reserved param value is empty"), 1u);
    EXPECT_EQ(log.count("gaps view, invalid renderable param: u_palette_info    pass: sum"), 1u);
}

TEST_F(PassTest, SamplerWithoutATextureGetsTheDefaultOne) {
    addPass("quads", "textured");
    addQuad("quads", kWhite, kLeftHalf)
        ->getMaterial()
        ->addTexture(TextureLayer::Diffuse, makeTexture(kRed, kRed));
    // Drawn after the red mesh and without a texture of its own, so a binding left in place would
    // show as red instead of white.
    addQuad("quads", kWhite, kRightHalf);
    const auto picture = draw();
    EXPECT_THAT(picture.at(16, 32), IsColor(kRed));
    EXPECT_THAT(picture.at(48, 32), IsColor(kWhite));
}

TEST_F(PassTest, AttributeThatAMeshLacksIsNotReadFromTheLastMesh) {
    // The texture belongs to the pass, so both meshes sample it and differ only in their
    // coordinates.
    addPass("quads", "textured")->setTexture(TextureLayer::Diffuse, makeTexture(kRed, kGreen));
    const auto withUv = addQuad("quads", kWhite, kLeftHalf);

    // The corners have to come in the order that the borrowed index buffer expects, since only the
    // positions are new.
    const float positions[][3] = {{0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}};
    const auto vertices = device().createVertexBuffer(buffer::VertexComponentPreset::GetP(),
                                                      BufferUsageType::StaticDraw, 4);
    vertices->uploadElements(positions);
    view.layers["quads"].push_back(std::make_shared<renderable::RenderableCustomMesh>(
        std::make_shared<math::Matrix4d>(), vertices, withUv->getIndexBuffer()));

    // Without its array the coordinate is (0, 0): the red texel.
    EXPECT_EQ(draw().count(kRed), kAllPixels / 2 + kAllPixels / 8);
}

TEST_F(PassTest, NewBuffersAndTexturesUnderRecycledNamesAreBound) {
    addPass("quad", "textured");
    // GL may give the name of a deleted object to the next one created. Code that skips a bind
    // because the name has not changed would then draw with the old buffer or texture, so side and
    // colour change from round to round.
    for (const bool left : {true, false, true}) {
        const std::uint32_t color = left ? kRed : kGreen;
        const auto image = std::make_shared<image::ImageData>(1, 1, image::PixelFormat::RGBA);
        image->fillColor(image::Color(color));
        addQuad("quad", kWhite, left ? kLeftHalf : kRightHalf)
            ->getMaterial()
            ->addTexture(TextureLayer::Diffuse, device().getCachedTexture(image, {}));
        EXPECT_THAT(draw().at(left ? 16 : 48, 32), IsColor(color));
        // Cached texture and mesh are both let go before the next round, so that their names can
        // come free.
        device().removeCachedTexture(image);
        view.layers.clear();
    }
}

TEST_F(PassTest, DrawsOnlyItsIndexRangeAndNeverPastTheBuffer) {
    addPass("quad");
    const auto quad = addQuad("quad", kRed);
    // Skips the first triangle and draws the second, which covers the top left. The bottom right
    // stays black.
    quad->setIndexOffset(3);
    quad->setIndexLength(3);
    const auto picture = draw();
    EXPECT_THAT(picture.at(4, 4), IsColor(kRed));
    EXPECT_THAT(picture.at(60, 60), IsColor(kBlack));

    // Added to the offset of 3 in 32 bits, this length wraps round to 2 and would look like a
    // range within the buffer. Such a range is left out entirely, not shortened.
    quad->setIndexLength(0xFFFFFFFF);
    // A part that was given no buffers must be passed over as well.
    view.layers["quad"].push_back(std::make_shared<renderable::RenderableMeshpart>());
    EXPECT_EQ(draw().count(kBlack), kAllPixels);
}

TEST_F(PassTest, PartsOfARangeThatLieOutsideTheViewAreLeftOut) {
    addPass("quad");
    view.parameters[ViewEffectParameterType::ViewScale] = {1, 1, 1, 1};
    const auto quad = addQuad("quad", kRed);
    // The boxes need not hold the triangles: the first says that it lies right of the view.
    quad->setDrawParts({{.indexOffset = 0, .indexCount = 3, .min = {2, -1, 0}, .max = {3, 1, 0}},
                        {.indexOffset = 3, .indexCount = 3, .min = {-1, -1, 0}, .max = {1, 1, 0}}});
    // Same half as in the index range test: the first triangle, which would cover the bottom
    // right, is dropped on the word of its box, since x from 2 to 3 is beyond the view's edge at
    // 1.
    auto picture = draw();
    EXPECT_THAT(picture.at(4, 4), IsColor(kRed));
    EXPECT_THAT(picture.at(60, 60), IsColor(kBlack));

    // Now both boxes reach into the view, so both triangles are drawn and fill it.
    quad->setDrawParts({{.indexOffset = 0, .indexCount = 3, .min = {0, -1, 0}, .max = {1, 1, 0}},
                        {.indexOffset = 3, .indexCount = 3, .min = {-1, -1, 0}, .max = {1, 1, 0}}});
    EXPECT_EQ(draw().count(kRed), kAllPixels);
}

TEST_F(PassTest, LayersDrawInOrderAndAreListedOnce) {
    const auto pass = addPass("unused");
    pass->addLayerInfo({"top", 5});
    pass->addLayerInfo({"bottom", -1});
    // The second entry for "bottom" is refused. If its order of 9 counted, red would be drawn last
    // and cover the green.
    pass->addLayerInfo({"bottom", 9});
    addQuad("top", kGreen);
    addQuad("bottom", kRed);
    EXPECT_EQ(draw().count(kGreen), kAllPixels);
    // Two quads are in the view, one in each of the two layers. The pass's own layer "unused"
    // holds none and adds nothing.
    EXPECT_EQ(pass->execute(), 2);
    EXPECT_TRUE(log.contains("cannot insert duplicated layer to pass: bottom"));

    // The list is kept in drawing order, so its last entry is "top", and the red quad under it
    // comes to light.
    pass->removeLayerInfo(pass->getLayerInfos().back().name);
    EXPECT_EQ(draw().count(kRed), kAllPixels);
}

TEST_F(PassTest, LayersOfOneOrderWithPlacesDrawInTheirPlacesOrderWhicheverCameFirst) {
    // A layer without a place keeps the order of adding.
    const auto pass = addPass("unused");
    // Added against the order of their places: drawn as they were added, red would end on top.
    pass->addLayerInfo({.name = "second", .order = 5, .place = 2});
    pass->addLayerInfo({.name = "first", .order = 5, .place = 1});
    addQuad("first", kRed);
    addQuad("second", kGreen);
    EXPECT_EQ(draw().count(kGreen), kAllPixels);

    pass->addLayerInfo({.name = "unplaced", .order = 5});
    addQuad("unplaced", kBlue);
    EXPECT_EQ(draw().count(kBlue), kAllPixels);
    // Both are taken out and added again the other way round. The layer without a place now comes
    // before "second", which shows that it does not always go last.
    pass->removeLayerInfo("unplaced");
    pass->removeLayerInfo("second");
    pass->addLayerInfo({.name = "unplaced", .order = 5});
    pass->addLayerInfo({.name = "second", .order = 5, .place = 2});
    EXPECT_EQ(draw().count(kGreen), kAllPixels);
}

TEST_F(PassTest, ALayerSamplesEitherATextureOrATarget) {
    const auto target = addTarget();
    // Render pass 0 fills the target with blue and draws no mesh, so blue on the screen can only
    // come from sampling that target.
    technique->getRenderPass(0)->setRenderTargetIndex(1);
    technique->addCommand(
        EffectFactory::CreateClearColorBufferCommand(view, image::Color(kBlue), 0), 0);
    technique->addRenderPass(std::make_shared<RenderPass>());
    const auto pass = addPass("quad", "textured", 1);
    addQuad("quad", kWhite);

    pass->setReadRenderTarget(TextureLayer::Diffuse, target);
    EXPECT_EQ(draw().count(kBlue), kAllPixels);
    // Setting a texture for the same slot takes the target's place, and the getter has to return
    // null from then on.
    pass->setTexture(TextureLayer::Diffuse, makeTexture(kRed, kRed));
    EXPECT_EQ(pass->getReadRenderTarget(TextureLayer::Diffuse), nullptr);
    EXPECT_EQ(draw().count(kRed), kAllPixels);
}

TEST_F(PassTest, CloneKeepsStatesAndLayersButNotTexturesOrZOrder) {
    const auto pass = addPass("quad", "textured");
    pass->setCulling(CullFaceType::Front);
    pass->setTexture(TextureLayer::Diffuse, makeTexture(kRed, kRed));
    pass->setZOrder(7);
    // A clockwise quad is a back face: it shows under the Front culling set above but not under
    // the default. Its being visible proves that the clone took over the state along with the
    // layer.
    addQuad("quad", kWhite, {.clockwise = true});

    const auto clone = std::dynamic_pointer_cast<ScreenPass>(pass->memberwiseClone());
    // The original has to go, or its own red quad would be in the picture too.
    technique->removePass(pass);
    technique->addPass(clone, 0);
    EXPECT_EQ(clone->getName(), "quad_cloned");
    EXPECT_EQ(clone->getZOrder(), 0);
    // White is the default texture. Red would mean that the clone had kept the texture.
    EXPECT_EQ(draw().count(kWhite), kAllPixels);
}

TEST_F(PassTest, ScreenQuadShowsItsPartOfTheTargetAndFollowsAResize) {
    const auto target = addTarget();
    addPass("scene");
    addQuad("scene", kRed);
    // Green marks the top right corner of the scene, so a flipped target would be noticed.
    addQuad("scene", kGreen, {0.5, 0.5, 1, 1});
    showTargetWith(ScreenLayout::TopRight);

    const auto small = draw();
    // The quarter covers columns 32 to 63 and rows 0 to 31. These are its bottom left and top
    // right pixels, and the other three quarters have to stay black.
    EXPECT_THAT(small.at(32, 31), IsColor(kRed));
    EXPECT_THAT(small.at(63, 0), IsColor(kGreen));
    EXPECT_EQ(small.count(kBlack), kAllPixels * 3 / 4);

    // The view's rectangle and the target's texture do not follow by themselves here, so both are
    // set to match the new size.
    resize(128, 32);
    view.viewport = {0, 0, 128, 32};
    target->resizeTarget(makeTargetTexture());
    addQuad("scene", kBlue);
    const auto wide = draw();
    EXPECT_THAT(wide.at(64, 15), IsColor(kBlue));
    // The top right quarter of 128 x 32 is 64 x 16, starting at column 64.
    EXPECT_EQ(wide.count(kBlue), 64 * 16);
}

TEST_F(PassTest, EachScreenLayoutCoversItsQuarters) {
    using enum ScreenLayout;
    // The signs stand for the top left, top right, bottom left and bottom right quarters, with '#'
    // for a covered one. The last case is a raw number, for which nothing may be drawn.
    const std::pair<ScreenLayout, std::string_view> cases[] = {
        {Full, "####"},        {Left, "#.#."},           {Right, ".#.#"},    {Top, "##.."},
        {Bottom, "..##"},      {TopLeft, "#..."},        {TopRight, ".#.."}, {BottomLeft, "..#."},
        {BottomRight, "...#"}, {ScreenLayout{9}, "...."}};
    for (const auto& [layout, expected] : cases) {
        // Takes out the quad of the case before, which would otherwise stay on the screen.
        technique->clearOperations();
        technique->addPass(
            EffectFactory::CreateScreenQuadPass(view, "show", "screen", "screen", layout), 0);
        const auto picture = draw();
        std::string quarters;
        // The four pixels that meet at the centre, one from each quarter, so a quad that is off by
        // one pixel is caught too. No target is set up, and the covered ones show the white
        // default texture.
        for (const auto& [x, y] : {std::pair(31, 31), {32, 31}, {31, 32}, {32, 32}}) {
            quarters += picture.at(x, y) == image::Color(kWhite) ? '#' : '.';
        }
        EXPECT_EQ(quarters, expected);
    }
}

TEST_F(PassTest, ViewInACornerOfTheScreenFillsItsOffScreenTarget) {
    // The offset of 32 columns applies on the screen. Applied inside the target as well, it would
    // shift the scene there, and red would no longer fill the view's 32 x 32 pixels.
    view.viewport = {32, 0, 32, 32};
    addTarget();
    addPass("scene");
    addQuad("scene", kRed);
    showTargetWith(ScreenLayout::Full);
    const auto picture = draw();
    EXPECT_THAT(picture.at(32, 31), IsColor(kRed));
    EXPECT_EQ(picture.count(kRed), 32 * 32);
}

TEST_F(PassTest, TargetArrayClearsAndFillsEachTargetThatExists) {
    addTarget();
    const auto second = addTarget();
    const auto array =
        EffectFactory::CreateRenderTargetArrayEffectPass(view, "array", "quad", "flat");
    view::ClearBufferElements clearValues;
    // Blue differs from the black of an untouched screen, so the half that no quad covers proves
    // that its target was cleared.
    clearValues.setColor(image::Color(kBlue));
    array->setClearBufferElements(clearValues);
    // A second layer for the same index replaces the first, so the white quad must not appear.
    array->addLayer(0, {"replaced"});
    array->addLayer(0, {"red"});
    array->addLayer(1, {"green"});
    // Only targets 0 and 1 exist. This entry is passed over with a log line, and the others are
    // drawn all the same.
    array->addLayer(5, {"replaced"});
    addQuad("replaced", kWhite);
    addQuad("red", kRed, kLeftHalf);
    addQuad("green", kGreen, kRightHalf);
    technique->addPass(array, 0);

    technique->addRenderPass(std::make_shared<RenderPass>());
    technique->addPass(
        EffectFactory::CreateScreenQuadPass(view, "first", "screen", "screen", ScreenLayout::Top),
        1);
    const auto showSecond = EffectFactory::CreateScreenQuadPass(view, "second", "screen", "screen",
                                                                ScreenLayout::Bottom);
    // The quad for the upper half is given no target and shows the first one, so the second has to
    // be named.
    showSecond->setReadRenderTarget(TextureLayer::Screen, second);
    technique->addPass(showSecond, 1);

    // Upper half: red, then the blue of the clear. Lower half: blue, then green. The scenes are
    // split into left and right, so each pixel tells both the target and the side.
    const auto picture = draw();
    EXPECT_THAT(picture.at(16, 16), IsColor(kRed));
    EXPECT_THAT(picture.at(48, 16), IsColor(kBlue));
    EXPECT_THAT(picture.at(16, 48), IsColor(kBlue));
    EXPECT_THAT(picture.at(48, 48), IsColor(kGreen));
    EXPECT_TRUE(log.contains("missing screen render target: 5"));
}

}  // namespace
}  // namespace orvex::graphics::effect
