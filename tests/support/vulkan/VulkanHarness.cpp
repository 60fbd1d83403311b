/*
 * Sets up a Vulkan device with the validation layer, a swap chain and one render pass whose
 * pipeline draws a textured, tinted mesh into a window. The harness builds these parts in the
 * order they depend on each other, drives them frame by frame and takes them down before it
 * reports what the validation layer said. In a frame, the pass first fills its uniform buffers and
 * descriptors, then records its draw into the current command buffer. The swap chain's current
 * image index ties the parts together: it selects the pass's buffers, the descriptor sets and the
 * slot for delayed deletion.
 */
#include "support/vulkan/VulkanHarness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/factory/GraphicsFactory.h"
#include "graphics/vulkan/VulkanBuffers.h"
#include "graphics/vulkan/VulkanInstance.h"
#include "graphics/vulkan/VulkanSwapChain.h"
#include "support/content/Assets.h"

// The drivers and the layers keep a few blocks for the life of the process. They
// stay loaded, so that the leak checker can name them, and only their blocks are forgiven.
extern "C" const char* __lsan_default_suppressions() {
    // Each entry is matched as a substring of the names in a leak's stack. "libvulkan_" therefore
    // covers libvulkan_lvp.so but not the loader, libvulkan.so, whose leaks still count.
    return "leak:libvulkan_\nleak:libVkLayer_\nleak:libLLVM\n";
}

namespace orvex::test {

namespace {

// Takes an extra reference to each library before a test makes a device. RTLD_NODELETE keeps the
// code mapped even after the Vulkan loader closes its own handle, so stack addresses can still be
// resolved to a library name when the leak check runs at exit.
bool KeepDriversLoaded() {
    for (const char* library :
         {"libvulkan_lvp.so", "libvulkan_intel.so", "libvulkan_intel_hasvk.so",
          "libvulkan_radeon.so", "libVkLayer_khronos_validation.so",
          "libVkLayer_MESA_device_select.so"}) {
        // A null result is ignored, since a machine normally has only some of these drivers. The
        // handle is dropped on purpose: nothing closes it.
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
    }
    return true;
}

// Exists only for its initializer, which runs the loading during static initialization. Nothing
// reads the value, hence the attribute.
[[maybe_unused]] const bool kDriversLoaded = KeepDriversLoaded();

}  // namespace

using namespace graphics;
using namespace graphics::effect;

// The set numbers separate the kinds of resource: 0 for the frame's constants, 1 for the draw's
// parameters, 2 for textures and 3 for samplers. The attribute locations match the vertex layout
// of makeQuad, position first and then texture coordinates.
const char* const kQuadVertexShader = R"(#version 450
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(set = 0, binding = 0) uniform FrameConst { mat4 u_mvp; } frameConst;
layout(set = 1, binding = 0) uniform DrawParams { vec4 u_view_diffuse; } drawParams;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_tint;
void main() {
    v_uv = a_uv;
    v_tint = drawParams.u_view_diffuse;
    gl_Position = frameConst.u_mvp * vec4(a_position, 1.0);
}
)";

// Texture and sampler are separate descriptors here, not a combined one, so prepareExecute writes
// them with two calls and two descriptor types.
const char* const kQuadFragmentShader = R"(#version 450
layout(set = 2, binding = 0) uniform texture2D u_diffuse_texture;
layout(set = 3, binding = 0) uniform sampler u_diffuse_sampler;
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_tint;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = texture(sampler2D(u_diffuse_texture, u_diffuse_sampler), v_uv) * v_tint;
}
)";

VulkanTestView::VulkanTestView(device::IGraphicsDevice* device,
                               std::shared_ptr<content::asset::AssetManager> assets)
    : _device(device), _assets(std::move(assets)) {}

// Makes one set of uniform buffers per swap chain image, so that writing this frame's values
// doesn't touch a buffer the GPU may still read for another image. The drawing manager must
// already have its swap chain, as the image count is taken here and stays fixed.
VulkanTestPass::VulkanTestPass(VulkanGraphicsDevice& device, VulkanRenderPass& renderPass,
                               std::uint32_t pipelineIndex)
    : _device(device), _renderPass(renderPass), _pipelineIndex(pipelineIndex) {
    const auto& pipeline = _renderPass.getPipeline(_pipelineIndex);
    const auto blocks = pipeline->getShaderResourceManager()->getUniformBlockStructureInfo();
    const std::uint32_t frameCount = _device.getDrawingManager()->getSwapChainImageCount();
    _frames.resize(frameCount);
    for (Frame& frame : _frames) {
        for (const auto& [place, block] : blocks) {
            VkBufferCreateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
            info.size = block.size;
            info.usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
            info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
            VmaAllocationCreateInfo allocation{};
            allocation.usage = VMA_MEMORY_USAGE_CPU_TO_GPU;
            // Coherent memory lets _write map, copy and unmap without an explicit flush.
            allocation.requiredFlags =
                VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
            UniformBuffer buffer;
            if (_device.getResourceManager()->createBuffer(
                    info, allocation, buffer.buffer, buffer.allocation, nullptr, 0) != VK_SUCCESS) {
                throw std::runtime_error("no uniform buffer");
            }
            // The buffers are appended in the iteration order of the block map. prepareExecute
            // walks the same map and counts along each list, so both loops must keep that order
            // and the same split by block.dynamic.
            buffer.info = {buffer.buffer, 0, block.size};
            (block.dynamic ? frame.dynamic : frame.frameConst).push_back(buffer);
        }
    }
}

// Harmless after an explicit release(), because that leaves no frames to walk.
VulkanTestPass::~VulkanTestPass() {
    release();
}

// Gives the buffers to the resource manager for delayed deletion, as a submitted frame may still
// use them. The current image index files them under the slot that frame() empties once its fence
// has signalled; without a drawing manager, slot 0 is used. The pass can't draw afterwards.
void VulkanTestPass::release() {
    VulkanResourceManager* resources = _device.getResourceManager();
    for (Frame& frame : _frames) {
        for (auto* list : {&frame.frameConst, &frame.dynamic}) {
            for (const UniformBuffer& buffer : *list) {
                if (resources) {
                    resources->delayedDeleteBuffer(
                        buffer.buffer, buffer.allocation,
                        _device.getDrawingManager()
                            ? _device.getDrawingManager()->getCurrentSwapchainIndex()
                            : 0);
                }
            }
            list->clear();
        }
    }
    _frames.clear();
    _mesh.reset();
}

// Builds the whole block in CPU memory by reflection and then copies it to the mapped buffer in
// one go, so the member offsets come from the shader and not from a C++ struct.
void VulkanTestPass::_write(const UniformBuffer& buffer, std::uint32_t set, std::uint32_t binding) {
    const auto& pipeline = _renderPass.getPipeline(_pipelineIndex);
    const auto resources = pipeline->getShaderResourceManager();
    const auto blocks = resources->getUniformBlockStructureInfo();
    const VulkanUniformBlockStructureInfo& block = blocks.at({set, binding});
    base::container::ByteArray bytes(block.size);
    // Members that get no value below, and any padding, thus reach the shader as zeros.
    bytes.clearBuffer();
    // The quad's corners are already at -1 and 1 in clip space, so no transform is needed.
    const math::Matrix4f identity = math::Matrix4f::Identity();
    // Both parameters are offered to whichever block is being written, although the quad shader
    // keeps the matrix in set 0 and the tint in set 1.
    resources->updateUniformBlockMemberValue(EffectParameterType::Mvp, set, binding, bytes,
                                             &identity, 0, sizeof(identity));
    resources->updateUniformBlockMemberValue(EffectParameterType::ViewDiffuse, set, binding, bytes,
                                             &_tint, 0, sizeof(_tint));
    void* mapped = nullptr;
    _device.getResourceManager()->mapMemory(buffer.allocation, &mapped);
    std::memcpy(mapped, bytes.getBegin(), block.size);
    _device.getResourceManager()->unmapMemory(buffer.allocation);
}

// Writes the current image's uniform buffers and points its descriptor sets at them, the texture
// and the sampler. A mesh must have been set, with a VulkanTexture2D as its texture, since both
// are dereferenced unchecked.
void VulkanTestPass::prepareExecute() {
    const std::uint32_t index = _device.getDrawingManager()->getCurrentSwapchainIndex();
    const auto& pipeline = _renderPass.getPipeline(_pipelineIndex);
    Frame& frame = _frames.at(index);
    const auto blocks = pipeline->getShaderResourceManager()->getUniformBlockStructureInfo();
    // Two separate counters, because dynamic and frame-constant blocks lie in separate lists. With
    // the quad shader, set 0 takes frameConst[0] and set 1 takes dynamic[0].
    std::size_t frameConst = 0;
    std::size_t dynamic = 0;
    for (const auto& [place, block] : blocks) {
        const auto [set, binding] = place;
        UniformBuffer& buffer =
            block.dynamic ? frame.dynamic.at(dynamic++) : frame.frameConst.at(frameConst++);
        _write(buffer, set, binding);
        const VkDescriptorSet descriptor =
            block.dynamic ? pipeline->getDynamicDescriptorSetMap(index).at(set)
                          : pipeline->getFrameConstDescriptorSetMap(index).at(set);
        _renderPass.writeDescriptorSet(descriptor, binding, 0, 1,
                                       block.dynamic ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC
                                                     : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER,
                                       nullptr, &buffer.info, nullptr);
    }

    _mesh->vertices->makeSync();
    _mesh->indices->makeSync();
    const auto* texture = dynamic_cast<const VulkanTexture2D*>(_mesh->texture.get());
    std::uint32_t set = 0;
    std::uint32_t binding = 0;
    std::uint32_t count = 0;
    if (pipeline->getShaderResourceManager()->getTextureBindingInfo(texture::TextureLayer::Diffuse,
                                                                    set, binding, count)) {
        // Kept in the frame and not in a local variable, so that the pointer passed to the write
        // remains valid after this method returns. The sampler's info below is kept for the same
        // reason.
        frame.image = {VK_NULL_HANDLE, texture->getImageView(),
                       VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        _renderPass.writeDescriptorSet(pipeline->getTextureDescriptorSetMap(index).at(set).front(),
                                       binding, 0, 1, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE,
                                       &frame.image, nullptr, nullptr);
    }
    const auto samplers = pipeline->getSamplerBindingInfoTable();
    if (const auto found = samplers.find(SamplerLayer::Diffuse); found != samplers.end()) {
        // For a descriptor of type SAMPLER, Vulkan reads only the sampler member, so the view and
        // layout stay empty.
        frame.sampler = {texture->getSampler(), VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
        // Sampler sets are found among the frame-constant sets, not the texture sets.
        _renderPass.writeDescriptorSet(
            pipeline->getFrameConstDescriptorSetMap(index).at(found->second.first),
            found->second.second, 0, 1, VK_DESCRIPTOR_TYPE_SAMPLER, &frame.sampler, nullptr,
            nullptr);
    }
}

// Binds the dynamic and texture sets, then draws the mesh with one indexed call. The pipeline and
// the frame-constant sets, which hold the matrix and the sampler, aren't bound here and must
// already be bound in this command buffer.
std::int32_t VulkanTestPass::execute() {
    const std::uint32_t index = _device.getDrawingManager()->getCurrentSwapchainIndex();
    const VkCommandBuffer commands = _device.getDrawingManager()->getCurrentCommandBuffer();
    const auto& pipeline = _renderPass.getPipeline(_pipelineIndex);
    for (const auto& [set, descriptor] : pipeline->getDynamicDescriptorSetMap(index)) {
        // Vulkan wants one offset for each dynamic buffer in the set. It is 0 because every image
        // has its own buffer; a set with two dynamic blocks would need two offsets.
        const std::uint32_t offset = 0;
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS,
                                pipeline->getPipelineLayout(), set, 1, &descriptor, 1, &offset);
    }
    for (const auto& [set, ring] : pipeline->getTextureDescriptorSetMap(index)) {
        // Uses the front of the ring, the same descriptor set that prepareExecute wrote.
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS,
                                pipeline->getPipelineLayout(), set, 1, &ring.front(), 0, nullptr);
    }
    // The device may hand out either vertex buffer class, so both are tried. Any third class would
    // leave both pointers null.
    const auto* vertices = dynamic_cast<const VulkanVertexBuffer*>(_mesh->vertices.get());
    const auto* stream = dynamic_cast<const VulkanStreamVertexBuffer*>(_mesh->vertices.get());
    const VkBuffer vertexBuffer = vertices ? vertices->getVkBuffer() : stream->getVkBuffer();
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(commands, 0, 1, &vertexBuffer, &offset);
    const auto* indices = dynamic_cast<const VulkanIndexBuffer*>(_mesh->indices.get());
    // The index type is fixed, so a mesh must carry 16-bit indices, as makeQuad's does.
    vkCmdBindIndexBuffer(commands, indices->getVkBuffer(), 0, VK_INDEX_TYPE_UINT16);
    vkCmdDrawIndexed(commands, indices->getCount(), 1, 0, 0, 0);
    return 1;
}

// Throws if a Vulkan step it checks fails. The destructor doesn't run in that case; only the
// members built so far are destroyed.
VulkanHarness::VulkanHarness(int width, int height) : _window(width, height) {
    const base::toolkit::SizeU size{static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height)};
    _info.renderer.deviceType = device::GraphicsDeviceType::Vulkan;
    _info.renderer.nativeLayer = &_window.surface();
    _info.renderer.viewSize = size;

    // The factory's lists, with the validation layer and its messages added.
    std::vector<const char*> instanceExtensions = factory::instanceExtensionNames;
    instanceExtensions.push_back(VK_EXT_DEBUG_REPORT_EXTENSION_NAME);
    _device = std::make_shared<VulkanGraphicsDevice>(
        std::vector<const char*>{"VK_LAYER_KHRONOS_validation"}, instanceExtensions,
        factory::deviceExtensionNames, _info, makeBundleAssets());
    _device->setViewSize(size);
    _device->initialize();
    if (_device->getResult() != VK_SUCCESS) {
        throw std::runtime_error("the Vulkan device could not be made");
    }
    // Needs the instance that initialize() made, and comes before the prepare calls so that their
    // messages are reported too.
    _device->getInstance()->createDebugReportCallback();
    if (_device->prepareRender() != VK_SUCCESS || _device->prepareResource() != VK_SUCCESS) {
        throw std::runtime_error("the Vulkan device could not be prepared");
    }
    _drawing = std::make_shared<VulkanDrawingManager>(_device.get());
    _device->setDrawingManager(_drawing);
    _drawing->initialize();
    _drawing->prepare(size);
    // Taken once the swap chain exists. The resource manager and the pipeline both size their
    // per-image state by it.
    const std::uint32_t images = _drawing->getSwapChainImageCount();
    resources().setSwapChainImageCount(images);
    // Comes before the shaders are built from source below, and is paired with Finalize in the
    // destructor.
    VulkanShaderUtil::Initialize();

    _view = std::make_unique<VulkanTestView>(_device.get(), makeBundleAssets());
    _view->setViewport({0, 0, width, height});
    _technique = std::static_pointer_cast<VulkanEffectTechnique>(_device->createEffectTechnique());
    _technique->setRenderer(_view.get());
    _view->setTechnique(_technique);

    const VkDevice vkDevice = _device->getDevice()->getDevice();
    auto vertex = std::make_shared<VulkanVertexShader>(vkDevice, std::string(kQuadVertexShader));
    auto fragment =
        std::make_shared<VulkanFragmentShader>(vkDevice, std::string(kQuadFragmentShader));
    auto reflection = std::make_shared<VulkanShaderResourceManager>(*_device->getDevice());
    // The descriptor layout is read from the compiled shaders, so a changed binding in the sources
    // reaches the pipeline and the pass without a second table to edit.
    reflection->loadFromSpirv(vertex->getSpirVCode(), fragment->getSpirVCode());
    auto pipeline =
        std::make_shared<VulkanPipeline>(vkDevice, images, reflection, vertex, fragment);
    // Zero-initialized, so blending is off and the quad replaces what lies below it. The write
    // mask has to be set, as a mask of zero would write no colour at all.
    VkPipelineColorBlendAttachmentState blend{};
    blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                           VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    pipeline->addColorBlendAttachmentState(blend);

    _renderPass = std::make_shared<VulkanRenderPass>(_device.get(), _view.get());
    VkAttachmentDescription colour{};
    colour.format = _drawing->getSwapchain()->getFormat();
    colour.samples = VK_SAMPLE_COUNT_1_BIT;
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // The old contents may be discarded, since the attachment is cleared on load.
    colour.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    colour.finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    // Starts as a copy, so it inherits the single sample, the clear on load and the undefined
    // initial layout. Only the differences follow.
    VkAttachmentDescription depth = colour;
    depth.format = VK_FORMAT_D32_SFLOAT_S8_UINT;
    depth.storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    depth.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    depth.finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    _renderPass->addAttachment(colour);
    _renderPass->addAttachment(depth);
    // The numbers 0 and 1 are the attachments' positions in the order of the addAttachment calls
    // above.
    const VkAttachmentReference colourReference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference depthReference{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colourReference;
    subpass.pDepthStencilAttachment = &depthReference;
    _renderPass->addSubpass(subpass);
    // Makes this pass wait until earlier colour output and late depth tests are done, and makes
    // earlier depth writes available before the depth attachment is cleared and written again.
    VkSubpassDependency dependency{};
    dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
    dependency.dstSubpass = 0;
    dependency.srcStageMask =
        VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    dependency.dstStageMask =
        VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT;
    dependency.srcAccessMask = VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    dependency.dstAccessMask =
        VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    _renderPass->addSubpassDependency(dependency);
    _renderPass->addPipeline(pipeline);
    // The order within the condition matters: the pipeline is created against the handle that
    // createRenderPass has just made, for subpass 0.
    if (_renderPass->createRenderPass() != VK_SUCCESS ||
        pipeline->createPipeline(_renderPass->getRenderPass(), 0) != VK_SUCCESS) {
        throw std::runtime_error("the render pass could not be made");
    }
    _technique->addRenderPass(_renderPass);
    setClearColor(0.0f, 0.0f, 0.0f);
    _technique->addClearCommand(*_view);
    _technique->initializeEffectTechnique();

    // Comes last because the pass's constructor reads the pipeline's reflected blocks, the swap
    // chain's image count and the resource manager.
    _pass = std::make_shared<VulkanTestPass>(*_device, *_renderPass, 0);
    _technique->addPass(_pass, 0);
}

// Waits for the GPU first, then lets go of the users before what they use: pass, technique and
// render pass, then the drawing manager, and the device at the end.
VulkanHarness::~VulkanHarness() {
    _device->waitForDeviceIdle();
    _pass.reset();
    _technique->release();
    // The view shares ownership of the technique, so without this the reset below would not
    // destroy it.
    _view->setTechnique(nullptr);
    _technique.reset();
    _renderPass.reset();
    VulkanShaderUtil::Finalize();
    _drawing->waitForIdle();
    _drawing->reset();
    _drawing->destroy();
    // From here on the device must not lead anyone to the drawing manager, which is about to go.
    _device->setDrawingManager(nullptr);
    _drawing.reset();
    _device->unprepareResource();
    _device->unprepareRender();
    _device->release();
    // Tear-down is checked as well: whatever was left for the device to find fails the test.
    for (const std::string& message : validationMessages()) {
        ADD_FAILURE() << message;
    }
}

// Updates the view's clear values and passes them on to the render pass, so both agree. Alpha is
// always 1.
void VulkanHarness::setClearColor(float red, float green, float blue) {
    _view->clear().normalizedColor = {red, green, blue, 1.0f};
    _renderPass->setClearBufferValues(_view->clear());
}

std::shared_ptr<TexturedMesh> VulkanHarness::makeQuad(std::shared_ptr<texture::ITexture> texture) {
    // v = 0, the image's first row, at the top.
    struct Vertex {
        float x, y, z, u, v;
    };
    const Vertex vertices[] = {
        {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f},  // bottom left
        {1.0f, -1.0f, 0.0f, 1.0f, 1.0f},   // bottom right
        {1.0f, 1.0f, 0.0f, 1.0f, 0.0f},    // top right
        {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f},   // top left
    };
    // Both triangles share the diagonal from bottom left to top right: 0, 1, 2 covers the lower
    // right half and 0, 2, 3 the upper left.
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    auto mesh = std::make_shared<TexturedMesh>();
    // The preset must describe the five packed floats of Vertex, and the counts 4 and 6 must match
    // the arrays above.
    mesh->vertices = _device->createVertexBuffer(buffer::VertexComponentPreset::GetPT(),
                                                 BufferUsageType::StaticDraw, 4);
    mesh->vertices->uploadElements(vertices);
    mesh->indices = _device->createIndexBuffer(DataType::UInt16, BufferUsageType::StaticDraw, 6);
    mesh->indices->uploadElements(indices);
    mesh->texture = std::move(texture);
    return mesh;
}

// Acquiring comes first, because it settles the current image index on which the fence, the
// command buffer and the pass's buffers depend.
void VulkanHarness::frame(const std::function<void()>& uploads) {
    _drawing->acquireNextImage();
    _drawing->waitForDrawingFence();
    for (std::uint32_t i = 0; i < _drawing->getSwapChainImageCount(); ++i) {
        // Deleted resources are freed only for images whose fence has signalled, when the GPU has
        // finished the work that might use them. The others wait for a later frame.
        if (_drawing->getFenceState(i) == VK_SUCCESS) {
            resources().autoReleaseResources(i);
        }
    }
    resources().autoReleaseCommandBuffers();
    _drawing->beginCommandBuffer();
    if (uploads) {
        uploads();
    }
    _technique->render(true);
    _drawing->endCommandBuffer();
    _drawing->submitCommandBuffer();
    _drawing->swap();
}

// The frame buffers refer to the swap chain's images, so they are removed before it changes and
// made again afterwards. The pass keeps the per-image buffers from its construction, so the new
// swap chain must not have more images than the first.
void VulkanHarness::resize(int width, int height) {
    _window.resize(width, height);
    const base::toolkit::SizeU size{static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height)};
    _device->setViewSize(size);
    _view->setViewport({0, 0, width, height});
    _technique->removeAllFrameBuffers();
    _drawing->resize(size);
    _technique->recreateAllFrameBuffers();
}

Picture VulkanHarness::picture() {
    _device->waitForDeviceIdle();
    return _window.picture();
}

// Picks the lines with the debug report tag out of the captured log, in their order, and leaves
// the log as it is. Repeated calls therefore return earlier messages again.
std::vector<std::string> VulkanHarness::validationMessages() const {
    std::vector<std::string> messages;
    for (const std::string& line : _log.lines()) {
        if (line.find("[VK_DEBUG_REPORT]") != std::string::npos) {
            messages.push_back(line);
        }
    }
    return messages;
}

}  // namespace orvex::test
