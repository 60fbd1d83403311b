/*
 * Draws frames with the engine on its Metal test device and checks the result by the pixels of the
 * picture, the lines logged and the state of buffers, textures and render targets. MetalStage owns
 * the engine and makes pipelines, targets and meshes from it. A test adds a view first, since the
 * stage finds its device through the first view, then sets up a technique or a layer and calls
 * frame(). BesideView adds a second path: its own technique is rendered by a PostDraw listener on
 * the engine's view, so what it draws lands in the same frame. The order of frames matters in the
 * buffer and frame tests, because three slots are used in turn.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

#include "app/MTLAppEngine.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/material/IMaterial.h"
#include "graphics/metal/MetalBuffers.h"
#include "graphics/metal/MetalEffect.h"
#include "graphics/metal/MetalGraphicsDevice.h"
#include "graphics/metal/MetalRenderingManager.h"
#include "graphics/metal/MetalTexture.h"
#include "graphics/renderable/Renderable.h"
#include "image/ImageData.h"
#include "support/base/LogCapture.h"
#include "support/engine/TestEngine.h"
#include "support/graphics/StageView.h"

namespace orvex::graphics {
namespace {

using namespace std::chrono_literals;
using effect::MetalEffectTechnique;
using effect::MetalPipeline;
using effect::MetalRenderPass;
using effect::MetalShaderLibrary;
using effect::ParameterKind;
using test::TestDevice;
using test::TestEngine;
namespace mtl = platform::metal;

/// A quad that shows the view's target 1.
constexpr char kQuadSource[] = R"(@stride 20
@member a_position float3 0
@member a_uv float2 12
@per_view u_viewport
@vertex
attribute vec3 a_position;
attribute vec2 a_uv;
uniform mat4 u_mvp;
uniform vec4 u_viewport;
varying vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position, 1.0) + vec4(u_viewport.xy * 0.001, 0.0, 0.0);
    gl_PointSize = max(1.0, u_mvp[0][0]);
}
@fragment
uniform sampler2D u_screen_texture;
uniform sampler2D u_diffuse_texture2;
uniform vec4 u_diffuse_color;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_screen_texture, v_uv) + texture2D(u_diffuse_texture2, v_uv) * 0.001;
}
)";

/// Each renderable in its own colour, where it lies in clip space.
constexpr char kFlatSource[] = R"(@stride 12
@member a_position float3 0
@vertex
attribute vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); }
@fragment
uniform vec4 u_diffuse_color;
void main() { gl_FragColor = u_diffuse_color; }
)";

// An engine on the Metal test device, 64 by 32 unless a test says otherwise. It starts without a
// view of its own making, and device(), manager() and rectangle() need one.
struct MetalStage {
    explicit MetalStage(int width = 64, int height = 32)
        : engine({.width = width, .height = height, .device = TestDevice::Metal}) {}

    // The device is that of the first view, so addBareView() must come before this call. The cast
    // is to a reference, so a device of another kind throws std::bad_cast instead of giving null.
    MetalGraphicsDevice& device() const {
        return dynamic_cast<MetalGraphicsDevice&>(
            *engine->getRenderViews().front()->getGraphicsDevice());
    }
    MetalRenderingManager& manager() const { return *device().getRenderingManager(); }

    bool frame() {
        // Drawing is asked for before each frame, so that a test can draw several frames in a row
        // without changing anything between them.
        engine->needDrawing();
        return engine.frame();
    }

    std::shared_ptr<MetalPipeline> pipeline(const std::string& source) {
        auto library = std::make_shared<MetalShaderLibrary>(engine.gpu(), source, true);
        auto made = std::make_shared<MetalPipeline>(engine.gpu(), library);
        // The pipeline is made before it is handed out, so a caller can set it on a pass at once.
        // Callers that care whether it succeeded ask isValid().
        made->makePipeline();
        return made;
    }

    /// Draws the view's own target 1, cleared to `color`, over its area of the screen.
    void giveTarget(view::IRenderView& view, mtl::ClearColor color) {
        // Taken from the view passed in and not from device(), so that the target belongs to the
        // device that will draw this view.
        auto& device = dynamic_cast<MetalGraphicsDevice&>(*view.getGraphicsDevice());
        const auto rectangle = view.getViewportRectangle();
        // The target gets the size the viewport has now, so the viewport must be set before this
        // call. The casts to unsigned need a width and height that are not negative.
        device.getRenderingManager()->createTextureRenderTarget(
            &view,
            {.size = {static_cast<std::uint32_t>(rectangle.width),
                      static_cast<std::uint32_t>(rectangle.height)}},
            true);
        auto technique = std::make_shared<MetalEffectTechnique>(&device);
        // This becomes render pass 0. No pass is added to it, so its clear alone fills target 1
        // with `color`.
        auto offScreen = std::make_shared<MetalRenderPass>(&device);
        offScreen->setRenderTargetIndex(1);
        offScreen->setDefaultClearValues(color, 0, 1.0);
        technique->addRenderPass(offScreen);
        auto screen = std::make_shared<MetalRenderPass>(&device);
        // The screen is cleared to blue, which no caller uses as a target's colour. A blue pixel
        // therefore means that the quad was not drawn there, and a red or green one that the
        // target was shown.
        screen->setDefaultClearValues({0, 0, 1, 1}, 0, 1.0);
        technique->addRenderPass(screen);
        auto quad = std::make_shared<effect::MetalScreenQuadPass>("quad", &view,
                                                                  effect::ScreenLayout::Full, 1);
        quad->setPipeline(pipeline(kQuadSource));
        // The index is that of the render pass in the order of adding: 1 is the screen pass. At 0
        // the quad would be drawn into the target that it reads.
        technique->addPass(quad, 1);
        technique->addClearCommand(&view);
        view.setEffectTechnique(technique);
    }

    /// A rectangle in clip space, x and y from -1 to 1, with that colour.
    std::shared_ptr<renderable::IRenderable> rectangle(float left, float right,
                                                       const math::Vector4f& color) {
        // The layout is three floats, 12 bytes a vertex, which is the stride that kFlatSource
        // states. Four vertices make 48 bytes, the size of `corners`.
        auto vertices = device().createVertexBuffer(buffer::VertexComponentPreset::GetP(),
                                                    BufferUsageType::StaticDraw, 4);
        // The corners go round from the bottom left, and the indices cut the rectangle along the
        // diagonal from corner 0 to corner 2. With left -1 and right 0 it covers the left half of
        // the viewport, x from 0 to 31 when that is 64 wide.
        const float corners[] = {left, -1, 0, right, -1, 0, right, 1, 0, left, 1, 0};
        vertices->uploadBytes(std::as_bytes(std::span(corners)), 0, 4);
        auto indices = device().createIndexBuffer(DataType::UInt16, BufferUsageType::StaticDraw, 6);
        indices->uploadElements(std::array<std::uint16_t, 6>{0, 1, 2, 0, 2, 3});
        auto made = std::make_shared<renderable::RenderableCustomMesh>(
            std::make_shared<math::Matrix4d>(math::Matrix4d::Identity()), std::move(vertices),
            std::move(indices));
        made->getMaterial()->setParameter(material::MaterialType::DiffuseColor, color);
        return made;
    }

    TestEngine engine;
};

// An opaque colour for comparing with a pixel. It takes doubles so that tests can write whole
// numbers, and narrows them explicitly.
image::Color rgba(double r, double g, double b) {
    return image::Color(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
}

TEST(MetalFrames, AFourthFrameWaitsForTheFirstToComplete) {
    MetalStage stage;
    stage.engine.addBareView();
    // While completions are held, a committed buffer counts as unfinished, so the slots of the
    // three frames below stay taken.
    stage.engine.gpu()->setHoldsCompletions(true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(stage.frame());
    }
    // Each frame commits its blit buffer, then its render buffer, whose completion frees a slot.
    const std::size_t held = stage.engine.gpu()->heldCompletions();
    // Three frames of two buffers each make six. More may be held, so the release below counts
    // from the end and not from the start.
    ASSERT_GE(held, 6u);
    std::atomic<bool> done = false;
    // The fourth frame is expected to block, so it runs on a thread of its own. On this thread the
    // completions that it waits for would never be released.
    std::thread fourth([&] {
        stage.frame();
        done = true;
    });
    // Blocking cannot be seen directly, so a frame that does not wait is given 50 ms to finish and
    // set `done`.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(done) << "three frames are in flight, so the fourth must wait";
    // This leaves the five newest completions held: the first frame's render buffer and two
    // buffers for each of the next two frames. With six held it releases one, the first frame's
    // blit buffer, which must not free the slot.
    stage.engine.gpu()->releaseCompletions(held - 5);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(done) << "the first frame's render buffer has not completed yet";
    stage.engine.gpu()->releaseCompletions(1);
    // The join has to follow the release of the first render buffer, or both threads would wait
    // for ever.
    fourth.join();
    EXPECT_TRUE(done);
    stage.engine.gpu()->setHoldsCompletions(false);
}

TEST(MetalFrames, AFrameThatThrowsIsGivenUpAndGivesItsSlotBack) {
    // Made before the stage, so that it is destroyed after it and captures for the whole life of
    // the engine.
    const test::LogCapture log;
    MetalStage stage;
    const auto view = stage.engine.addBareView();
    view->addEventListener(
        base::event::ToEventType(view::RenderViewEventType::PreDraw),
        std::make_shared<base::event::EventDelegate>(
            [](const base::event::Event&) { throw std::runtime_error("in a frame"); }));
    // More frames than there are slots: one that kept its slot would leave the next waiting.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NO_THROW(stage.frame());
    }
    // The count is exact: one line for each of the five frames, which also shows that every frame
    // reached the listener and none was skipped for want of a slot.
    EXPECT_EQ(log.count("[E][ZelCore] a frame was given up: in a frame"), 5u);
}

TEST(MetalBuffers, ARetiredBufferLivesUntilItsSlotComesBack) {
    MetalStage stage;
    stage.engine.addBareView();
    stage.frame();
    // The slot in use when the buffer is dropped. Its work may still read the buffer, which is why
    // the platform's buffer has to outlive the wrapper until this slot comes round again.
    const std::uint32_t slot = stage.manager().getCurrentSwapchainIndex();
    auto buffer = stage.device().createVertexBuffer(buffer::VertexComponentPreset::GetP2(),
                                                    BufferUsageType::StaticDraw, 4);
    // A weak pointer watches the platform's buffer without keeping it alive.
    const std::weak_ptr<mtl::Buffer> platform =
        dynamic_cast<buffer::IMTLVertexBuffer&>(*buffer).getMtlBuffer();
    buffer.reset();
    int frames = 0;
    // The limit of five frames ends the loop even if the buffer is never let go.
    while (!platform.expired() && frames < 5) {
        // The slot is worked out before the frame is drawn. If the buffer was dropped in slot 1,
        // the next frames use 2, 0 and 1, so it must survive two frames and be gone after the
        // third.
        const std::uint32_t next = (stage.manager().getCurrentSwapchainIndex() + 1) % 3;
        stage.frame();
        ++frames;
        EXPECT_EQ(platform.expired(), next == slot) << frames;
    }
    EXPECT_EQ(frames, 3);
}

TEST(MetalBuffers, AStreamBufferReadsTheSameInEverySlotAndKeepsEarlierRanges) {
    MetalStage stage;
    stage.engine.addBareView();
    auto vertices = stage.device().createVertexBuffer(buffer::VertexComponentPreset::GetP2(),
                                                      BufferUsageType::StreamDraw, 2);
    // The concrete class is needed for makeSync() and getMtlBuffer(), which are called on it
    // below.
    auto& metal = dynamic_cast<buffer::MetalVertexBuffer&>(*vertices);
    const std::vector<float> first = {1, 2, 3, 4};
    metal.uploadBytes(std::as_bytes(std::span(first)), 0, 1);  // one vertex, at the front
    stage.frame();
    // A later range, written in another slot, keeps the first.
    metal.uploadBytes(std::as_bytes(std::span(first)), 8, 1);
    // Three frames pass through all three slots, so the contents are checked once in each.
    for (int i = 0; i < 3; ++i) {
        stage.frame();
        // The frame has moved on to another slot, so the buffer is synchronised before it is read,
        // and getMtlBuffer() is asked again on every round instead of being kept.
        metal.makeSync();
        const auto& buffer = metal.getMtlBuffer();
        // All 16 bytes must read 1, 2, 3, 4. That holds only if the later upload took its vertex
        // from byte 8 of the source as well as writing it at byte 8; from the front of the source,
        // the result would be 1, 2, 1, 2.
        EXPECT_EQ(std::memcmp(buffer->contents(), first.data(), 16), 0) << i;
    }
}

TEST(MetalBuffers, WritesThatDoNotFitAreRefused) {
    const test::LogCapture log;
    MetalStage stage;
    stage.engine.addBareView();
    auto vertices = stage.device().createVertexBuffer(buffer::VertexComponentPreset::GetP2(),
                                                      BufferUsageType::StaticDraw, 2);
    const std::vector<float> three = {1, 2, 3, 4, 5, 6};
    // The buffer holds two vertices of 8 bytes, 16 in all. Three vertices need 24 bytes, and two
    // vertices from byte 16 on would end at 32, so both writes are too long.
    vertices->uploadBytes(std::as_bytes(std::span(three)), 0, 3);
    vertices->uploadBytes(std::as_bytes(std::span(three)), 16, 2);
    buffer::MetalUniformBuffer uniforms(&stage.device(), buffer::UniformBlockType::OnDemand, 16, 1);
    // No block exists before resize(), so even a write of exactly one block is refused. After
    // resize(1) the same write fills the block.
    EXPECT_FALSE(uniforms.update(0, 16, three.data()));
    uniforms.resize(1);
    EXPECT_TRUE(uniforms.update(0, 16, three.data()));
    // Starting at byte 8, 16 bytes would end at 24, past the single block of 16.
    EXPECT_FALSE(uniforms.update(8, 16, three.data()));
    EXPECT_EQ(log.count("do not fit"), 2u);
}

// The mapped blocks are the slot's own storage, not a copy, and go no further than its blocks.
TEST(MetalBuffers, MappedUniformBlocksAreTheCurrentSlotsStorage) {
    MetalStage stage;
    stage.engine.addBareView();
    buffer::MetalUniformBuffer uniforms(&stage.device(), buffer::UniformBlockType::OnDemand, 16, 1);
    // There is nothing to map until resize() has made blocks, and the caller gets null and not an
    // empty mapping.
    EXPECT_EQ(uniforms.getMappedData(), nullptr);
    uniforms.resize(2);
    const auto mapped = uniforms.getMappedData();
    ASSERT_NE(mapped, nullptr);
    // Two blocks of 16 bytes.
    EXPECT_EQ(mapped->getLength(), 32u);
    mapped->writeFloat32(7.5f);
    float first = 0;
    std::memcpy(&first, std::as_const(*uniforms.getBuffer()).contents(), sizeof first);
    EXPECT_EQ(first, 7.5f);
    const float later = 2.25f;
    // The mapping is kept across this update on purpose: it reads the new value below only if both
    // use the same memory.
    ASSERT_TRUE(uniforms.update(0, sizeof later, &later));
    // Writing the float moved the position on by its four bytes, so it is set back to read the
    // front of the block again.
    mapped->setPosition(0);
    EXPECT_EQ(mapped->readFloat32(), 2.25f);
}

// An upload between frames, as a command or a scene update makes one, is waited for by the next.
TEST(MetalTextures, TheNextFrameWaitsForUploadsMadeBetweenFrames) {
    MetalStage stage;
    stage.engine.addBareView();
    stage.frame();
    // Made with no size; the image uploaded next gives the texture its size.
    auto texture = stage.device().createTexture2D(0, 0, image::PixelFormat::RGBA, {});
    texture->upload(std::make_shared<image::ImageData>(2, 2, image::PixelFormat::RGBA));
    stage.frame();
    // The upload above is the one thing this frame's blit buffer waits for, and by now that wait
    // has been met.
    const auto& blit = stage.manager().getFrameBlitCommandBuffer();
    EXPECT_EQ(blit->waitCount(), 1u);
    EXPECT_EQ(blit->unmetWaits(), 0u);
    // Nothing was uploaded since the last frame, so a wait that was met must not be carried over
    // into this one.
    stage.frame();
    EXPECT_EQ(stage.manager().getFrameBlitCommandBuffer()->waitCount(), 0u);
}

TEST(MetalTextures, AnRGBImageBecomesRGBAAndAPartialUploadMustFit) {
    const test::LogCapture log;
    MetalStage stage;
    stage.engine.addBareView();
    auto texture = stage.device().createTexture2D(0, 0, image::PixelFormat::RGB, {});
    auto rgb = std::make_shared<image::ImageData>(3, 3, image::PixelFormat::RGB);
    texture->upload(rgb);
    // The same wrapper is read to the end of the test. An upload of another size changes the
    // platform's texture inside it, not the wrapper, so the reference stays good.
    auto& metal = dynamic_cast<texture::MetalTexture2D&>(*texture);
    EXPECT_EQ(metal.getWidth(), 3u);
    EXPECT_EQ(metal.getHeight(), 3u);
    EXPECT_EQ(metal.getPixelFormat(), image::PixelFormat::RGBA);
    EXPECT_EQ(metal.getMtlTexture()->pixelFormat(), mtl::PixelFormat::RGBA8Unorm);

    auto corner = std::make_shared<image::ImageData>(2, 2, image::PixelFormat::RGBA);
    // Two pixels from 1 end at 3, the edge of the 3 by 3 texture, so this fits exactly. From x = 2
    // they would end at 4, which is refused with a warning.
    texture->uploadPartially(corner, 1, 1);
    EXPECT_FALSE(log.contains("Exceed image size."));
    texture->uploadPartially(corner, 2, 1);
    EXPECT_TRUE(log.contains("[W][ZelCore] Exceed image size."));
    // One pixel at the corner would fit, so it is the format, Gray into a texture that is now
    // RGBA, that has this upload refused.
    texture->uploadPartially(std::make_shared<image::ImageData>(1, 1, image::PixelFormat::Gray), 0,
                             0);
    EXPECT_TRUE(log.contains("is refused"));

    // Another size makes another texture.
    texture->upload(std::make_shared<image::ImageData>(5, 4, image::PixelFormat::Gray));
    EXPECT_EQ(metal.getMtlTexture()->width(), 5u);
    EXPECT_EQ(metal.getMtlTexture()->pixelFormat(), mtl::PixelFormat::R8Unorm);
}

TEST(MetalPipelines, ABrokenShaderIsLoggedAndReflectionGivesTheKindsOfArguments) {
    const test::LogCapture log;
    MetalStage stage;
    stage.engine.addBareView();
    // The vertex source uses an undeclared `x`. Making the library does not throw; the failure
    // shows as a null function and a line in the log.
    const MetalShaderLibrary broken(
        stage.engine.gpu(), "@stride 4\n@vertex\nvoid main() { x; }\n@fragment\nvoid main() {}\n",
        true);
    EXPECT_EQ(broken.vertexFunction(), nullptr);
    EXPECT_TRUE(log.contains("Shader compile error[3]!!"));

    const auto pipeline = stage.pipeline(kQuadSource);
    ASSERT_TRUE(pipeline->isValid());
    // The arguments are looked up by their index. Index 0 is the vertex input with its position
    // and uv, 1 is the constant that the source marks @per_view, and 2 is the matrix that changes
    // with each renderable.
    auto& buffers = pipeline->getVertexParameters(mtl::ArgumentType::Buffer);
    ASSERT_EQ(buffers.size(), 3u);
    EXPECT_EQ(buffers.at(0)->kind, ParameterKind::VertexInput);
    EXPECT_EQ(buffers.at(0)->vertexAttributes.size(), 2u);
    EXPECT_EQ(buffers.at(1)->kind, ParameterKind::Constant);
    EXPECT_EQ(buffers.at(2)->kind, ParameterKind::PerRenderable);
    // A mat4 is 16 floats of 4 bytes, 64 in all, which tells u_mvp from the 16 bytes of
    // u_viewport.
    EXPECT_EQ(buffers.at(2)->size, 64u);
    auto& textures = pipeline->getFragmentParameters(mtl::ArgumentType::Texture);
    ASSERT_EQ(textures.size(), 2u);
    // Arguments are numbered in the order of their names, and each sampler sits by its texture.
    EXPECT_EQ(textures.at(0)->kind, ParameterKind::Texture);
    EXPECT_EQ(textures.at(0)->parameterType, effect::EffectParameterType::DiffuseTexture2);
    EXPECT_EQ(textures.at(1)->parameterType, effect::EffectParameterType::ScreenTexture);
    auto& samplers = pipeline->getFragmentParameters(mtl::ArgumentType::Sampler);
    EXPECT_EQ(samplers.at(0)->kind, ParameterKind::Sampler);
    EXPECT_EQ(samplers.at(0)->parameterType, effect::EffectParameterType::DiffuseSampler2);
    EXPECT_EQ(samplers.at(1)->parameterType, effect::EffectParameterType::ScreenSampler);
    EXPECT_TRUE(pipeline->getVertexParameters(mtl::ArgumentType::Texture).empty());
}

TEST(MetalViews, TwoViewsWithTargetsShowTheirOwnAlsoAfterAResizeAndAHiddenOneItsClearColour) {
    MetalStage stage(64, 32);
    const auto left = stage.engine.addBareView("left", base::toolkit::RectangleI(0, 0, 32, 32));
    const auto right = stage.engine.addBareView("right", base::toolkit::RectangleI(32, 0, 32, 32));
    // Each view gets a target of its own colour under the same index, 1, so a target looked up by
    // its index alone would show one colour in both views.
    stage.giveTarget(*left, {1, 0, 0, 1});
    stage.giveTarget(*right, {0, 1, 0, 1});
    EXPECT_TRUE(stage.frame());
    test::Picture picture = stage.engine.picture();
    EXPECT_EQ(picture.at(8, 8), rgba(1, 0, 0));
    EXPECT_EQ(picture.at(40, 20), rgba(0, 1, 0));

    // The border moves from x = 32 to x = 20. The pixel at x = 24 belonged to the left view before
    // and must now be green, and x = 62 checks the far end of the widened right view.
    left->setViewport({0, 0, 20, 32});
    right->setViewport({20, 0, 44, 32});
    EXPECT_TRUE(stage.frame());
    picture = stage.engine.picture();
    EXPECT_EQ(picture.at(2, 30), rgba(1, 0, 0));
    EXPECT_EQ(picture.at(24, 2), rgba(0, 1, 0));
    EXPECT_EQ(picture.at(62, 30), rgba(0, 1, 0));

    // The surface itself grows: the layer's drawables and each view's target are made again.
    stage.engine->setViewSize({96, 40});
    left->setViewport({0, 0, 48, 40});
    right->setViewport({48, 0, 48, 40});
    EXPECT_TRUE(stage.frame());
    picture = stage.engine.picture();
    // The width is asserted first, because the pixels read below go up to x = 94.
    ASSERT_EQ(picture.width(), 96);
    EXPECT_EQ(picture.at(2, 38), rgba(1, 0, 0));
    // The pixels at x = 46 and x = 50 lie close to either side of the new border at 48.
    EXPECT_EQ(picture.at(46, 2), rgba(1, 0, 0));
    EXPECT_EQ(picture.at(50, 2), rgba(0, 1, 0));
    EXPECT_EQ(picture.at(94, 38), rgba(0, 1, 0));

    left->setVisible(false);
    EXPECT_TRUE(stage.frame());
    // A hidden view leaves the blue of its screen pass's clear, not its red target, while the view
    // beside it is drawn as before.
    EXPECT_EQ(stage.engine.picture().at(2, 30), rgba(0, 0, 1));
    EXPECT_EQ(stage.engine.picture().at(94, 38), rgba(0, 1, 0));
}

// A frame in which no technique took a drawable has nothing new to show.
TEST(MetalFrames, OnlyADrawableTakenInTheFrameIsPresented) {
    MetalStage stage;
    const auto view = stage.engine.addBareView();
    ASSERT_TRUE(stage.frame());
    const std::uint64_t presented = stage.engine.layer()->presentCount();
    // Something must have been presented already, or the comparison at the end would hold for an
    // engine that never presents.
    ASSERT_GT(presented, 0u);
    const auto shown = stage.engine.layer()->presentedTexture();

    // This technique has no render passes, so nothing in it asks the layer for a drawable.
    view->setEffectTechnique(std::make_shared<MetalEffectTechnique>(&stage.device()));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(stage.frame()) << "the view still counts as drawn";
    }
    // The frames above still return true, so the return value does not tell whether anything was
    // presented; the count and the texture do.
    EXPECT_EQ(stage.engine.layer()->presentCount(), presented);
    EXPECT_EQ(stage.engine.layer()->presentedTexture(), shown);
}

// Removing a pass releases it once in each render pass that holds it.
TEST(MetalPasses, AScreenQuadPassIsReleasedOnceHoweverOftenItIsRemoved) {
    MetalStage stage;
    const auto view = stage.engine.addBareView();
    auto technique = std::make_shared<MetalEffectTechnique>(&stage.device());
    for (int i = 0; i < 2; ++i) {
        technique->addRenderPass(std::make_shared<MetalRenderPass>(&stage.device()));
    }
    auto quad = std::make_shared<effect::MetalScreenQuadPass>("quad", view.get(),
                                                              effect::ScreenLayout::Full, 0);
    quad->setPipeline(stage.pipeline(kQuadSource));
    // The same pass is put into both render passes, so that removing it comes upon it twice.
    technique->addPass(quad, 0);
    technique->addPass(quad, 1);
    technique->addClearCommand(view.get());
    view->setEffectTechnique(technique);
    ASSERT_TRUE(stage.frame());

    technique->removePass(quad);
    // The quad is gone after the removal, which shows that the pass was released. The call below
    // releases it once more by hand and must do no harm.
    EXPECT_EQ(quad->getQuad(), nullptr);
    quad->release();
    EXPECT_TRUE(technique->getPasses("quad").empty());
    // The technique keeps its render passes, now empty, and must still be able to draw a frame.
    EXPECT_TRUE(stage.frame());
}

/// A view of the test's own, with one screen pass over the layer "flat", drawn into the engine's
/// frame after its view.
struct BesideView {
    // The source becomes the pipeline of the pass. The stage must have its size already, because
    // the viewport is copied from it here and does not follow a later resize.
    BesideView(MetalStage& stage, const char* source) {
        // The engine's view comes first, since stage.device() is reached through it.
        const auto engineView = stage.engine.addBareView();
        view.device = &stage.device();
        technique = std::make_shared<MetalEffectTechnique>(&stage.device());
        pass = std::make_shared<effect::MetalScreenPass>("flat", &view, 0);
        view.assets = engineView->getAssetManager();
        view.viewport = {0, 0, static_cast<int>(stage.engine->getViewSize().width),
                         static_cast<int>(stage.engine->getViewSize().height)};
        auto renderPass = std::make_shared<MetalRenderPass>(&stage.device());
        renderPass->setDefaultClearValues({0, 0, 0, 1}, 0, 1.0);
        technique->addRenderPass(renderPass);
        pass->setPipeline(stage.pipeline(source));
        // The name ties the pass to `view.layers["flat"]`, which a test fills before it draws a
        // frame.
        pass->addLayerInfo({"flat", 0});
        technique->addPass(pass, 0);
        technique->setRenderer(&view);
        view.technique = technique;
        // The listener keeps `this` and is not removed here. The object must therefore stay where
        // it was made, and no frame may be drawn once it is gone.
        engineView->addEventListener(
            base::event::ToEventType(view::RenderViewEventType::PostDraw),
            std::make_shared<base::event::EventDelegate>(
                [this](const base::event::Event&) { technique->render(false); }));
    }

    // The pass and the technique are given a pointer to this view. It is declared before them, so
    // it is destroyed after them.
    test::StageView view;
    std::shared_ptr<MetalEffectTechnique> technique;
    std::shared_ptr<effect::MetalScreenPass> pass;
};

// A renderable that cannot be drawn may come first; the blocks are bound for the next one.
TEST(MetalPasses, UniformsAreBoundAtTheFirstRenderableDrawn) {
    MetalStage stage(64, 32);
    BesideView beside(stage, kFlatSource);
    // It has no vertex buffer, so it cannot be drawn. Its blue must not turn up in the picture.
    const auto withoutPositions = std::make_shared<renderable::RenderableCustomMesh>(
        std::make_shared<math::Matrix4d>(math::Matrix4d::Identity()), nullptr,
        stage.device().createIndexBuffer(DataType::UInt16, BufferUsageType::StaticDraw, 6));
    withoutPositions->getMaterial()->setParameter(material::MaterialType::DiffuseColor,
                                                  {0, 0, 1, 1});
    // The order is the point of the test: if the blocks were bound only along with the first
    // renderable in the list, the red one after it would go without them.
    beside.view.layers["flat"] = {withoutPositions, stage.rectangle(-1, 0, {1, 0, 0, 1}),
                                  stage.rectangle(0, 1, {0, 1, 0, 1})};
    ASSERT_TRUE(stage.frame());
    const test::Picture picture = stage.engine.picture();
    EXPECT_EQ(picture.at(8, 16), rgba(1, 0, 0));
    EXPECT_EQ(picture.at(56, 16), rgba(0, 1, 0));
}

// The height of the ground under the bottom middle of the view, above the reference centre.
TEST(MetalPasses, ADecalLearnsTheReferenceDepthAndTheClipScale) {
    const test::LogCapture log;
    MetalStage stage(64, 32);
    BesideView beside(stage, R"(@stride 12
@member a_position float3 0
@vertex
attribute vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); }
@fragment
uniform vec4 u_decal_ref_z_and_clip_scale;
void main() { gl_FragColor = vec4(u_decal_ref_z_and_clip_scale.xy, 0.0, 1.0); }
)");
    // The ground lies 100.5 - 100.25 = 0.25 above the centre, which the shader writes out as red.
    // Both heights are exact in binary, so the difference is too.
    beside.view.groundHeight = 100.5;
    beside.view.referenceCenter = {3, 4, 100.25};
    beside.view.layers["flat"] = {stage.rectangle(-1, 1, {1, 1, 1, 1})};
    ASSERT_TRUE(stage.frame());
    const image::Color color = stage.engine.picture().at(32, 16);
    // The picture holds whole steps and 0.25 * 255 is 63.75, hence the tolerance of one step.
    EXPECT_NEAR(color.getRed(), 0.25 * 255, 1);
    EXPECT_NEAR(color.getGreen(), 0.625 * 255, 1);
    EXPECT_FALSE(log.contains("reserved param value is empty"));
}

// Models come in three layouts, and one pass draws them all with the source of one of them.
TEST(MetalPasses, APassDrawsMeshesOfOtherLayoutsThanItsSourceStates) {
    MetalStage stage(60, 20);
    BesideView beside(stage, R"(@stride 12
@member a_position short4 0
@member a_uv short2 8
@vertex
attribute vec4 a_position;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() { gl_Position = vec4(a_position.xy / 16384.0, 0.0, 1.0); v_uv = a_uv; }
@fragment
uniform vec4 u_diffuse_color;
varying vec2 v_uv;
void main() { gl_FragColor = u_diffuse_color + vec4(v_uv, 0.0, 0.0); }
)");
    using Preset = buffer::VertexComponentPreset;
    // Makes a rectangle over one third of the width, with `which` counting from the left, in any
    // of the three layouts. The position comes first in each of them, so the corners are written
    // in the same way and only the bytes after them differ.
    const auto third = [&](const Preset::Layout& layout, int which, const math::Vector4f& color) {
        const std::uint32_t size = layout->getVertexSize();
        // The shader divides by 16384, so -16384 to 16384 spans the view. The thirds run from
        // -16384 to -5462, from -5461 to 5461 and from 5462 to 16384, which leaves them apart and
        // ends the last one exactly at the edge.
        const auto left = static_cast<std::int16_t>(-16384 + which * 10923);
        const auto right = static_cast<std::int16_t>(left + 10922);
        std::vector<std::byte> bytes(size * 4, std::byte{0x7F});  // normals, where the layout has
        const std::int16_t corners[4][2] = {
            {left, -16384}, {right, -16384}, {right, 16384}, {left, 16384}};
        for (std::size_t i = 0; i < 4; ++i) {
            const std::int16_t position[4] = {corners[i][0], corners[i][1], 0, 1};
            std::memcpy(bytes.data() + i * size, position, sizeof(position));
            // Real coordinates are set to zero, so that the shader adds nothing to the colour. A
            // vertex of 8 bytes has no room at byte 8: for the last one the write would run past
            // the end of `bytes`.
            if (size == 12 && layout->getVertexAttribute(buffer::VertexSemantic::Uv).isSet()) {
                std::memset(bytes.data() + i * size + 8, 0, 4);
            }
        }
        auto vertices = stage.device().createVertexBuffer(layout, BufferUsageType::StaticDraw, 4);
        vertices->uploadBytes(bytes, 0, 4);
        auto indices =
            stage.device().createIndexBuffer(DataType::UInt16, BufferUsageType::StaticDraw, 6);
        indices->uploadElements(std::array<std::uint16_t, 6>{0, 1, 2, 0, 2, 3});
        auto made = std::make_shared<renderable::RenderableCustomMesh>(
            std::make_shared<math::Matrix4d>(math::Matrix4d::Identity()), std::move(vertices),
            std::move(indices));
        made->getMaterial()->setParameter(material::MaterialType::DiffuseColor, color);
        return made;
    };
    beside.view.layers["flat"] = {third(Preset::GetPs4Ts(), 0, {1, 0, 0, 1}),
                                  third(Preset::GetPs4Nb4(), 1, {0, 1, 0, 1}),
                                  third(Preset::GetPs4(), 2, {0, 0, 1, 1})};
    ASSERT_TRUE(stage.frame());
    const test::Picture picture = stage.engine.picture();
    EXPECT_EQ(picture.at(10, 10), rgba(1, 0, 0));
    // The 0x7F bytes of the normals sit where the source expects a_uv. Read as coordinates they
    // would add red to this third, and it would no longer be pure green.
    EXPECT_EQ(picture.at(30, 10), rgba(0, 1, 0)) << "its normals are not read as coordinates";
    EXPECT_EQ(picture.at(50, 10), rgba(0, 0, 1));
}

// A view's own targets go with it, so that a later view, wherever it lives, starts with none.
TEST(MetalViews, AViewsTargetsGoWithIt) {
    MetalStage stage(64, 32);
    const auto stays = stage.engine.addBareView("stays");
    const auto goes = stage.engine.addBareView("goes");
    stage.giveTarget(*stays, {1, 0, 0, 1});
    stage.giveTarget(*goes, {0, 1, 0, 1});
    ASSERT_TRUE(stage.frame());
    ASSERT_NE(stage.manager().findRenderTarget(goes.get(), 1), nullptr);

    stage.engine->removeRenderView("goes");
    // `goes` still holds the view, so the pointer stays a valid key and no new view can have taken
    // its address.
    EXPECT_EQ(stage.manager().findRenderTarget(goes.get(), 1), nullptr);
    // For a target that is missing, findRenderTarget() gives null and getRenderTarget() throws.
    EXPECT_THROW(stage.manager().getRenderTarget(goes.get(), 1), std::out_of_range);
    EXPECT_NE(stage.manager().findRenderTarget(stays.get(), 1), nullptr);
    EXPECT_TRUE(stage.frame());
    EXPECT_EQ(stage.engine.picture().at(8, 8), rgba(1, 0, 0));
}

}  // namespace
}  // namespace orvex::graphics
