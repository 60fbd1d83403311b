/*
 * Checks the Vulkan back end from its creation by the factory, through buffers, textures, render
 * targets and commands, to finished frames whose pixels are read back. Tests that need a device
 * able to draw build their own VulkanHarness of a given size, which supplies the view, device,
 * drawing manager and technique; frame() draws and picture() returns the result. State builds up
 * within one harness, so the order of steps inside a test matters. Three tests end by requiring
 * that no validation messages arrived, which catches misuse of the API even where the results look
 * right.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graphics/factory/EffectFactory.h"
#include "graphics/factory/GraphicsFactory.h"
#include "graphics/vulkan/VulkanBuffers.h"
#include "graphics/vulkan/VulkanInstance.h"
#include "image/ImageData.h"
#include "support/content/Assets.h"
#include "support/vulkan/VulkanHarness.h"

namespace orvex::test {
namespace {

using namespace graphics;
using namespace graphics::effect;
using testing::IsEmpty;

TEST(VulkanDevice, TheFactoryMakesItForDeviceTypeTwo) {
    device::GraphicsDeviceInfo info;
    info.renderer.deviceType = device::GraphicsDeviceType::Vulkan;
    // `made` owns the device and `vulkan` merely points into it, so the raw pointer is good only
    // while `made` lives.
    auto made = factory::CreateGraphicsDevice(info, makeMemoryAssets());
    auto* vulkan = dynamic_cast<VulkanGraphicsDevice*>(made.get());
    ASSERT_NE(vulkan, nullptr);
    made->initialize();
    EXPECT_EQ(vulkan->getResult(), VK_SUCCESS);
    // Without a surface there are no queues to prepare resources on.
    EXPECT_EQ(vulkan->prepareResource(), VK_ERROR_INITIALIZATION_FAILED);
    made->release();

    // Only the device type changes. The temporary device lasts until the end of the whole
    // expression, so the cast works on a living object.
    info.renderer.deviceType = device::GraphicsDeviceType::OpenGLES;
    EXPECT_EQ(dynamic_cast<VulkanGraphicsDevice*>(
                  factory::CreateGraphicsDevice(info, makeMemoryAssets()).get()),
              nullptr);
}

TEST(VulkanDevice, UnknownLayersAreDroppedAndLayerMessagesLogged) {
    VulkanInstance instance;
    // One real layer and one invented name; the first must be installed on the machine that runs
    // the test.
    std::vector<const char*> layers = {"VK_LAYER_KHRONOS_validation", "VK_LAYER_none_such"};
    testing::internal::CaptureStdout();
    // The list is edited in place: names without support are taken out of the caller's vector, so
    // two entries become one.
    instance.areLayersSupported(layers);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, testing::HasSubstr("Layer supported: VK_LAYER_KHRONOS_validation\n"));
    EXPECT_THAT(printed, testing::HasSubstr(
                             "No Layer support found, removed from layer: VK_LAYER_none_such\n"));
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_STREQ(layers[0], "VK_LAYER_KHRONOS_validation");

    LogCapture log;
    // GetCapturedStdout() ended the earlier capture, so a new one has to be started before the
    // messages below are printed.
    testing::internal::CaptureStdout();
    // The return value matters to Vulkan: true from a debug report callback asks for the call that
    // triggered it to be aborted. A warning therefore returns false and an error true.
    EXPECT_FALSE(VulkanInstance::debugFunction(VK_DEBUG_REPORT_WARNING_BIT_EXT, {}, 0, 0, 3, "L",
                                               "careful", nullptr));
    // Both bits are set, and the error decides the label as well as the return value.
    EXPECT_TRUE(VulkanInstance::debugFunction(
        VK_DEBUG_REPORT_ERROR_BIT_EXT | VK_DEBUG_REPORT_WARNING_BIT_EXT, {}, 0, 0, 7, "L", "wrong",
        nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[VK_DEBUG_REPORT] WARNING: [L] Code3:careful\n"
              "[VK_DEBUG_REPORT] ERROR: [L] Code7:wrong\n");
    // Each message goes to two places in slightly different forms, "Code3:" on standard output and
    // "Code(3):" in the log, so a change to one format leaves the other to be kept as it is.
    EXPECT_TRUE(log.contains("[W][ZelCore] [VK_DEBUG_REPORT] WARNING: [L] Code(3):careful"));
    EXPECT_TRUE(log.contains("[E][ZelCore] [VK_DEBUG_REPORT] ERROR: [L] Code(7):wrong"));
}

TEST(VulkanDevice, TheEffectFactoryMakesVulkanTechniquesAndCommands) {
    VulkanHarness harness(16, 16);
    using factory::EffectFactory;
    const auto& view = harness.view();
    // The factory returns base pointers, which would be non-null for another back end too; the
    // casts show that Vulkan types came out.
    EXPECT_NE(std::dynamic_pointer_cast<VulkanEffectTechnique>(
                  EffectFactory::CreateEffectTechnique(view)),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<VulkanClearColorBufferCommand>(
                  EffectFactory::CreateClearColorBufferCommand(view, image::Color(), 0)),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<VulkanClearDepthBufferCommand>(
                  EffectFactory::CreateClearDepthBufferCommand(view, 1.0f)),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<VulkanClearStencilBufferCommand>(
                  EffectFactory::CreateClearStencilBufferCommand(view, 0)),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<VulkanClearDepthStencilBufferCommand>(
                  EffectFactory::CreateClearDepthStencilBufferCommand(view, 1.0f, 0)),
              nullptr);
    const auto offset = EffectFactory::CreatePolygonOffsetCommand(view, 2.0f, 1.0f, 0, 0);
    // An assertion and not an expectation, since the next line dereferences the pointer.
    ASSERT_NE(std::dynamic_pointer_cast<VulkanPolygonOffsetCommand>(offset), nullptr);
    EXPECT_EQ(offset->getName(), "polygon_offset");
}

TEST(VulkanDevice, ServesBuffersTexturesAndSamplers) {
    VulkanHarness harness(16, 16);
    VulkanGraphicsDevice& device = harness.device();
    EXPECT_THROW(device.createIndexBuffer(DataType::UInt32, BufferUsageType::StaticDraw, 4),
                 std::logic_error);
    // Byte indices become 16-bit ones, as core Vulkan has no 8-bit index type. Code that fills the
    // buffer has to go by getDataType() and not by the type it asked for.
    const auto bytes = device.createIndexBuffer(DataType::UInt8, BufferUsageType::StaticDraw, 4);
    EXPECT_EQ(bytes->getDataType(), DataType::UInt16);

    // A stride of 20 bytes without attributes is enough here, since only sizes and counts are
    // looked at.
    const auto layout =
        std::make_shared<buffer::VertexComponent>(20, std::vector<buffer::VertexAttribute>{});
    const auto vertices = device.createVertexBuffer(layout, BufferUsageType::StaticDraw, 5);
    EXPECT_EQ(vertices->getCount(), 5u);
    EXPECT_EQ(vertices->getUsageType(), BufferUsageType::StaticDraw);
    const auto stream = device.createVertexBuffer(layout, BufferUsageType::StreamDraw, 5);
    EXPECT_EQ(stream->getUsageType(), BufferUsageType::StreamDraw);
    // One copy for each swap chain image, so that new data can go to a copy other than the one an
    // unfinished frame is reading.
    EXPECT_EQ(dynamic_cast<VulkanStreamVertexBuffer&>(*stream).getCopyCount(),
              harness.drawing().getSwapChainImageCount());

    LogCapture log;
    // Six vertices of 20 bytes for a buffer made for five, 120 bytes against 100. The upload
    // answers with one log entry and does not throw.
    const std::vector<std::byte> tooMany(120);
    stream->uploadBytes(tooMany, 0, 6);
    EXPECT_EQ(log.count("does not fit"), 1u);

    const SamplerType nearest = SamplerType::Uniform(SamplerFilterType::Nearest);
    // Counted first because the device may already hold samplers. Two equal requests must then add
    // exactly one.
    const std::size_t samplers = device.getSamplerCount();
    device.findOrCreateSampler(SamplerFilterType::Linear, SamplerFilterType::Nearest,
                               SamplerWrapType::Repeat, SamplerWrapType::ClampToEdge, true);
    device.findOrCreateSampler(SamplerFilterType::Linear, SamplerFilterType::Nearest,
                               SamplerWrapType::Repeat, SamplerWrapType::ClampToEdge, true);
    EXPECT_EQ(device.getSamplerCount(), samplers + 1);

    auto image = std::make_shared<image::ImageData>(2, 2, image::PixelFormat::RGB);
    // The cache goes by the image and not by the sampler: asking again with a linear filter
    // returns the texture first made with the nearest one.
    const auto cached = device.getCachedTexture(image, nearest);
    EXPECT_EQ(device.getCachedTexture(image, SamplerType::Uniform(SamplerFilterType::Linear)),
              cached);
    // Bitmaps of 8-bit RGB are widened, since the device cannot sample them as they are.
    EXPECT_EQ(dynamic_cast<VulkanTexture2D&>(*cached).getPixelFormat(), VK_FORMAT_R8G8B8A8_UNORM);
    device.removeCachedTexture(image);
    // `cached` still holds the old texture, so its address cannot be reused and a differing
    // pointer really means a new texture.
    EXPECT_NE(device.getCachedTexture(image, nearest), cached);

    // Index 0 stands for the swap chain's own images, which are not offered as a texture. This
    // request and the two after it answer with null and do not throw.
    EXPECT_EQ(device.getRenderTargetTexture(harness.view(), 0), nullptr);
    EXPECT_EQ(device.getShaderProgram("a", "b"), nullptr);
    EXPECT_EQ(device.createRenderTarget2D(nullptr, {}), nullptr);
    std::uint32_t type = 99;
    // With no type bits allowed, no memory type can match. The 99 shows that a failed search
    // leaves the output untouched.
    EXPECT_FALSE(device.getDevice()->memoryTypeFromProperties(0, 0, type));
    EXPECT_EQ(type, 99u);
    ASSERT_NE(device.getDefaultTexture(), nullptr);
    EXPECT_EQ(device.getDefaultTexture()->getWidth(), 32u);
    EXPECT_THAT(harness.validationMessages(), IsEmpty());
}

TEST(VulkanDevice, AViewsOwnTargetsFollowItsViewport) {
    VulkanHarness harness(32, 32);
    VulkanDrawingManager& drawing = harness.drawing();
    const IDrawableView* view = &harness.view();
    EXPECT_FALSE(drawing.existAdditionalRenderTargets(view));
    // Index 0 has one target per swap chain image. Index 1 does not exist until it is created
    // below, and asking for it throws.
    EXPECT_EQ(drawing.getRenderTargetCount(view, 0), drawing.getSwapChainImageCount());
    EXPECT_THROW(drawing.getRenderTargetCount(view, 1), std::out_of_range);

    RenderTargetCreateInfo info;
    info.index = 1;
    info.count = 2;
    info.size = {24, 16};
    drawing.createTextureRenderTarget(view, info, true);
    EXPECT_EQ(drawing.getRenderTargetCount(view, 1), 2u);
    const auto target = harness.device().getRenderTargetTexture(harness.view(), 1);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getWidth(), 24u);
    const auto& targets = drawing.getRenderTargets(view, 1);
    // Comparing the depth of one target with the stencil of the other shows two things at once:
    // both targets share one image, and it serves as depth and stencil together.
    EXPECT_EQ(targets[0]->getDepthTexture(), targets[1]->getStencilTexture());

    harness.view().setViewport({0, 0, 20, 10});
    // The targets follow the viewport and not the size they were created with: 24 x 16 gives way
    // to 20 x 10.
    harness.device().onViewportChanged(harness.view());
    EXPECT_TRUE(drawing.isRenderable());
    // Fetched again, since `target` was obtained before the change.
    EXPECT_EQ(harness.device().getRenderTargetTexture(harness.view(), 1)->getHeight(), 10u);
    // Draws once with the new targets, so that the validation layer can report any use of the
    // replaced ones.
    harness.frame();
    EXPECT_THAT(harness.validationMessages(), IsEmpty());
}

TEST(VulkanDevice, RenderAreasStayInsideTheViewAndTheFrameBuffer) {
    struct Case {
        int x, y, width, height;
        VkExtent2D framebuffer;
        VkRect2D area;
    };
    // Vulkan requires the render area to lie within the frame buffer. In the first case x rises
    // from -10 to 0 and the width falls from 900 to 800, while 20 + 500 still fits into 600. In
    // the second the smaller frame buffer sets the limit, and in the third an offset of 700, 500
    // leaves 100 x 100.
    const Case cases[] = {
        {-10, 20, 900, 500, {800, 600}, {{0, 20}, {800, 500}}},
        {0, 0, 800, 600, {400, 300}, {{0, 0}, {400, 300}}},
        {700, 500, 800, 600, {800, 600}, {{700, 500}, {100, 100}}},
    };
    for (const Case& test : cases) {
        const VkRect2D area = VulkanEffectTechnique::RenderArea(
            800, 600, test.x, test.y, test.width, test.height, test.framebuffer);
        EXPECT_EQ(area.offset.x, test.area.offset.x);
        EXPECT_EQ(area.offset.y, test.area.offset.y);
        EXPECT_EQ(area.extent.width, test.area.extent.width);
        EXPECT_EQ(area.extent.height, test.area.extent.height);
    }
}

TEST(VulkanDevice, TechniqueKeepsOperationsInZOrderAndCommandsClone) {
    VulkanHarness harness(32, 32);
    VulkanEffectTechnique& technique = harness.technique();
    // Outside a frame there is nothing to record into.
    technique.render(true);
    technique.renderEmpty(true);
    auto clear = std::make_shared<VulkanClearColorBufferCommand>(harness.view(), 0,
                                                                 image::Color(0xFF0000FFu));
    // The technique already holds another operation at index 0, so the negative order is what
    // brings this later addition to the front.
    clear->setZOrder(-1);
    // Adding only marks the list as unsorted; the sorting happens while the next frame is drawn,
    // which clears the mark.
    technique.addCommand(clear, 0);
    EXPECT_TRUE(technique.isSortingNeeded());
    harness.frame();
    EXPECT_FALSE(technique.isSortingNeeded());
    EXPECT_EQ(technique.getOperations(0).front(), clear);
    // The clear covers the viewport within the frame buffer.
    EXPECT_EQ(harness.picture().count(0xFF0000FF), 32 * 32);

    const auto copy = std::dynamic_pointer_cast<IGraphicsCommand>(clear->memberwiseClone());
    EXPECT_EQ(copy->getName(), "clear_color");
    // The clone does not take over the order of -1, so a copy has to be given its own before it is
    // added.
    EXPECT_EQ(copy->getZOrder(), 0);

    auto offset = std::make_shared<VulkanPolygonOffsetCommand>(harness.view(), 2.0f, 1.0f, 0, 0);
    // Run directly and not through a frame. It stores its factors in the pipeline: 2.0 becomes the
    // slope factor and 1.0 the constant one.
    offset->execute();
    EXPECT_EQ(technique.getRenderPass(0)->getPipeline(0)->getDepthBiasSlopeFactor(), 2.0f);
    EXPECT_EQ(technique.getRenderPass(0)->getPipeline(0)->getDepthBiasConstantFactor(), 1.0f);
    EXPECT_THROW(VulkanPolygonOffsetCommand(harness.view(), 0.0f, 0.0f, 0, 3).execute(),
                 std::out_of_range);

    technique.removeCommand(clear);
    EXPECT_EQ(technique.getOperations(0).size(), 1u);
    EXPECT_EQ(technique.getPasses("test_pass").size(), 1u);
    EXPECT_TRUE(technique.getPasses("other").empty());
    EXPECT_THROW(technique.getOperations(1), std::out_of_range);

    // Blue is set before the clear command is added, and differs from the red of the earlier frame
    // so that an old picture cannot pass for the new one.
    harness.setClearColor(0.0f, 0.0f, 1.0f);
    technique.addClearCommand(harness.view());
    // A frame made by hand, to call renderEmpty() in place of render(). The image is acquired and
    // the fence waited for before recording, since the GPU may still be using the command buffer,
    // and the technique records only between begin and end.
    harness.drawing().acquireNextImage();
    harness.drawing().waitForDrawingFence();
    harness.drawing().beginCommandBuffer();
    technique.renderEmpty(true);
    harness.drawing().endCommandBuffer();
    harness.drawing().submitCommandBuffer();
    harness.drawing().swap();
    EXPECT_EQ(harness.picture().count(0x0000FFFF), 32 * 32);
    EXPECT_THAT(harness.validationMessages(), IsEmpty());
}

}  // namespace
}  // namespace orvex::test
