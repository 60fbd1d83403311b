/*
 * Sets up the Vulkan instance, device, surface, command pools and samplers, and builds the
 * buffers, textures, images and techniques that the rest of the engine draws with. Start-up runs
 * in stages that each use what the one before stored: `initialize` makes the instance and device,
 * `prepareRender` the surface and queues, `prepareResource` a command pool, the resource manager
 * and the default texture. `unprepareResource` and then `unprepareRender` undo the last two
 * stages, while `release` takes everything down in order of dependency. Samplers and command pools
 * are handed out as plain handles but stay on lists here, and this class destroys them. Failures
 * in the set-up stages come back as results or log lines.
 */
#include "graphics/vulkan/VulkanGraphicsDevice.h"

#include <chrono>
#include <stdexcept>

#include "common/Log.h"
#include "graphics/IDrawableView.h"
#include "graphics/vulkan/VulkanBuffers.h"
#include "graphics/vulkan/VulkanDevice.h"
#include "graphics/vulkan/VulkanDrawingManager.h"
#include "graphics/vulkan/VulkanEffectTechnique.h"
#include "graphics/vulkan/VulkanInstance.h"
#include "graphics/vulkan/VulkanPlatform.h"
#include "graphics/vulkan/VulkanResourceManager.h"
#include "graphics/vulkan/VulkanShader.h"
#include "graphics/vulkan/VulkanTexture.h"

namespace orvex::graphics {

namespace {

constexpr char kApplicationName[] = "Title";

/// Engine filter to Vulkan filter. The mipmap filters go by their texel filter: "linear-mipmap-
/// nearest" samples linearly within a level, "nearest-mipmap-linear" nearest.
VkFilter VulkanSamplerFilterType(SamplerFilterType filter) {
    switch (filter) {
        case SamplerFilterType::Linear:
        case SamplerFilterType::LinearMipmapNearest:
        case SamplerFilterType::LinearMipmapLinear:
            return VK_FILTER_LINEAR;
        default:
            return VK_FILTER_NEAREST;
    }
}

// Every wrap type other than `Repeat` becomes clamp to edge, so a new one needs its own case here
// to behave differently.
VkSamplerAddressMode VulkanSamplerAddressMode(SamplerWrapType wrap) {
    return wrap == SamplerWrapType::Repeat ? VK_SAMPLER_ADDRESS_MODE_REPEAT
                                           : VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
}

}  // namespace

// Stores the settings without calling Vulkan. The name vectors hold bare character pointers, so
// the strings behind them must stay alive until `initialize` has passed them on.
VulkanGraphicsDevice::VulkanGraphicsDevice(
    std::vector<const char*> layerIds, std::vector<const char*> instanceExtensionNames,
    std::vector<const char*> deviceExtensionNames, const device::GraphicsDeviceInfo& info,
    std::shared_ptr<content::asset::AssetManager> assetManager)
    : _info(info),
      _layerNames(std::move(layerIds)),
      _instanceExtensionNames(std::move(instanceExtensionNames)),
      _deviceExtensionNames(std::move(deviceExtensionNames)),
      _assetManager(std::move(assetManager)) {}

// An earlier `release` does no harm: it leaves both the device and the instance null, and the
// second call returns at once.
VulkanGraphicsDevice::~VulkanGraphicsDevice() {
    common::log2Debug(common::kCoreTag, "Destroy VulkanGraphicsDevice.");
    release();
}

// Each step runs only if the one before succeeded, so `_result` keeps the first failure. That
// failure is logged, not thrown.
void VulkanGraphicsDevice::initialize() {
    _result = createVulkanInstance();
    if (_result == VK_SUCCESS) {
        _result = enumeratePhysicalDevices();
    }
    if (_result == VK_SUCCESS) {
        _result = handShakeWithDevice();
    }
    _checkIfRgbOptimalTileSupported();
    if (_result != VK_SUCCESS) {
        common::log2Error(common::kCoreTag, "The Vulkan device could not be made (%d).",
                          static_cast<int>(_result));
    }
}

VkResult VulkanGraphicsDevice::createVulkanInstance() {
    _instance = std::make_shared<VulkanInstance>();
    _instance->areLayersSupported(_layerNames);
    return _instance->createInstance(_layerNames, _instanceExtensionNames, kApplicationName);
}

// Asks for the count first and then for the handles. No devices counts as a failure, because
// `handShakeWithDevice` takes the front of the list without checking.
VkResult VulkanGraphicsDevice::enumeratePhysicalDevices() {
    std::uint32_t count = 0;
    VkResult result = vkEnumeratePhysicalDevices(_instance->getInstance(), &count, nullptr);
    if (result != VK_SUCCESS) {
        return result;
    }
    if (count == 0) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    _physicalDevices.resize(count);
    result = vkEnumeratePhysicalDevices(_instance->getInstance(), &count, _physicalDevices.data());
    // The second call writes back how many handles it filled in. If the first call reported 2 and
    // this one 1, the list shrinks to 1 and keeps no null handle at its end.
    _physicalDevices.resize(count);
    // `VK_INCOMPLETE` means that more devices turned up between the two calls. Those that fitted
    // are valid, so it passes as success.
    return result == VK_INCOMPLETE ? VK_SUCCESS : result;
}

// Takes the first device that the driver lists, without ranking them. Must follow a successful
// `enumeratePhysicalDevices`.
VkResult VulkanGraphicsDevice::handShakeWithDevice() {
    _device = std::make_shared<VulkanDevice>(_physicalDevices.front(), _instance);
    _device->getPhysicalDeviceQueuesAndProperties();
    return _device->createDevice(_layerNames, _deviceExtensionNames);
}

void VulkanGraphicsDevice::release() {
    if (!_device && !_instance) {
        return;
    }
    // Vulkan forbids destroying objects that submitted work still uses, so the queues have to
    // drain before anything below is freed.
    waitForDeviceIdle();
    common::log2Debug(common::kCoreTag, "Release VulkanGraphicsDevice.");
    _shaders.clear();
    // Everything that holds memory or images goes before the device.
    if (_drawingManager) {
        _drawingManager->reset();
        _drawingManager->destroy();
        _drawingManager.reset();
    }
    // Textures go first, then the resource manager, then the pools, because the manager was given
    // one of those pools in `prepareResource`.
    _defaultTexture.reset();
    _textureCache.clear();
    _resourceManager.reset();
    _destroyCommandPools();
    // Samplers can only be destroyed through a live device. If set-up failed before there was one,
    // clearing the map is enough.
    if (_device && _device->getDevice() != VK_NULL_HANDLE) {
        for (const auto& [key, sampler] : _samplers) {
            vkDestroySampler(_device->getDevice(), sampler, nullptr);
        }
    }
    _samplers.clear();
    // The surface is a child of the instance, not of the device, so it has to go before
    // `destroyInstance`.
    destroySurface();
    if (_device) {
        _device->destroyDevice();
    }
    if (_instance) {
        _instance->destroyDebugReportCallback();
        _instance->destroyInstance();
    }
    _device.reset();
    _instance.reset();
    // Physical device handles are only valid as long as their instance, so the list must not
    // outlive it.
    _physicalDevices.clear();
}

// Static data gets a `VulkanVertexBuffer`, every other usage a stream buffer. The size is passed
// in bytes: 100 vertices of 32 bytes give 3200. The product is a 32-bit value and has to fit in
// it.
std::shared_ptr<buffer::IVertexBuffer> VulkanGraphicsDevice::createVertexBuffer(
    const std::shared_ptr<buffer::VertexComponent>& layout, BufferUsageType usage,
    std::uint32_t vertexCount) {
    const std::uint32_t byteLength = layout->getVertexSize() * vertexCount;
    std::shared_ptr<buffer::IVertexBuffer> buffer;
    if (usage == BufferUsageType::StaticDraw) {
        buffer = std::make_shared<VulkanVertexBuffer>(this, byteLength);
    } else {
        buffer = std::make_shared<VulkanStreamVertexBuffer>(this, byteLength);
    }
    buffer->setVertexComponent(layout);
    return buffer;
}

// Unlike `createVertexBuffer`, this passes the element size and the count separately, not a byte
// length. Types other than `UInt16` and `UInt8` throw before a buffer is made.
std::shared_ptr<buffer::IIndexBuffer> VulkanGraphicsDevice::createIndexBuffer(
    DataType type, BufferUsageType usage, std::uint32_t indexCount) {
    std::uint32_t elementSize;
    if (type == DataType::UInt16) {
        elementSize = 2;
    } else if (type == DataType::UInt8) {
        elementSize = 1;
    } else {
        throw std::logic_error("not support");
    }
    if (usage == BufferUsageType::StaticDraw) {
        return std::make_shared<VulkanIndexBuffer>(this, elementSize, indexCount);
    }
    return std::make_shared<VulkanStreamIndexBuffer>(this, elementSize, indexCount);
}

std::shared_ptr<texture::ITexture> VulkanGraphicsDevice::getRenderTargetTexture(
    const IDrawableView& view, std::uint32_t index) {
    // Index 0 has no texture to hand out, and neither has any index before a drawing manager is
    // set. Callers must expect null.
    if (index == 0 || !_drawingManager) {
        return nullptr;
    }
    const auto& targets = _drawingManager->getRenderTargets(&view, index);
    // A view may have a single target for all frames or one per swap chain image. With one target
    // the position is 0; with three and a current swap chain index of 2, it is 2.
    const std::size_t position = _drawingManager->getRenderTargetCount(&view, index) < 2
                                     ? 0
                                     : _drawingManager->getCurrentSwapchainIndex();
    return targets.at(position)->getColorTexture(0);
}

// The size and pixel format are not used here; the new texture only receives its settings. The
// sampler may be shared with other textures and belongs to `_samplers`, so a texture must not
// destroy it.
std::shared_ptr<texture::ITexture> VulkanGraphicsDevice::createTexture2D(
    int, int, image::PixelFormat, const SamplerType& sampler, bool perFrameStaging,
    base::concurrency::MemoryBudget* memory) {
    auto texture = std::make_shared<VulkanTexture2D>(this, perFrameStaging, memory);
    texture->setRgbOptimalTileSupported(_rgbOptimalTileSupported);
    texture->setUseMipmap(sampler.useMipmap);
    texture->setSampler(findOrCreateSampler(sampler.minFilter, sampler.magFilter, sampler.wrapS,
                                            sampler.wrapT, sampler.useMipmap));
    return texture;
}

// Makes nothing new: each call returns the same default target, whatever the texture or
// descriptor.
std::shared_ptr<device::IRenderTarget> VulkanGraphicsDevice::createRenderTarget2D(
    const std::shared_ptr<texture::ITexture>&, const device::RenderTargetDescriptor&) {
    return _defaultRenderTarget;
}

std::shared_ptr<device::IRenderingContext> VulkanGraphicsDevice::getRenderingContext() const {
    return _NullContext;
}

const std::shared_ptr<texture::ITexture>& VulkanGraphicsDevice::getCachedTexture(
    const std::shared_ptr<image::ImageData>& image, const SamplerType& sampler, bool,
    base::concurrency::MemoryBudget* memory) {
    return _textureCache.get(*this, image, sampler, false, memory);
}

void VulkanGraphicsDevice::removeCachedTexture(const std::shared_ptr<image::ImageData>& image) {
    _textureCache.remove(image);
}

// The technique keeps a bare pointer to this device, so it must not be used after the device is
// gone.
std::shared_ptr<effect::IEffectTechnique> VulkanGraphicsDevice::createEffectTechnique() {
    return std::make_shared<effect::VulkanEffectTechnique>(this);
}

// Rebuilds the view's additional render targets for its new viewport. Views without such targets
// have nothing that depends on the size here and return early.
void VulkanGraphicsDevice::onViewportChanged(const IDrawableView& view) {
    if (!_drawingManager || !_drawingManager->existAdditionalRenderTargets(&view)) {
        return;
    }
    // Null if the view has no technique or one of another kind. The targets are still rebuilt
    // then, only the frame buffer steps are skipped.
    auto* technique = dynamic_cast<effect::VulkanEffectTechnique*>(view.getEffectTechnique().get());
    _drawingManager->waitForIdle();
    _drawingManager->setRenderable(false);
    if (technique) {
        // Frame buffers refer to the image views of the targets, so they go before the targets do
        // and come back only once the new targets exist.
        technique->removeAllFrameBuffers();
    }
    _drawingManager->removeAdditionalRenderTargets(&view);
    _drawingManager->createAdditionalRenderTargets(&view, view.getViewportRectangle());
    if (technique) {
        technique->recreateAllFrameBuffers();
    }
    _drawingManager->setRenderable(true);
}

// The surface has to come first, because the graphics queue is chosen by whether it can present to
// it. If no queue fits, the surface stays until `unprepareRender` or `release` destroys it.
VkResult VulkanGraphicsDevice::prepareRender() {
    if (!_device || _device->getDevice() == VK_NULL_HANDLE) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    const VkResult result = createSurface(_info.renderer.nativeLayer);
    if (result != VK_SUCCESS) {
        common::log2Error(common::kCoreTag, "The Vulkan surface could not be made (%d).",
                          static_cast<int>(result));
        return result;
    }
    return prepareCommandQueues() ? VK_SUCCESS : VK_ERROR_INITIALIZATION_FAILED;
}

// Only the graphics queue decides the result; the search for a transfer queue does not affect it.
bool VulkanGraphicsDevice::prepareCommandQueues() {
    if (!_device->findGraphicsQueueWithPresentationSupport(_surface)) {
        return false;
    }
    _device->findTransferQueue();
    return true;
}

VkResult VulkanGraphicsDevice::prepareResource() {
    if (!_device || !_device->getGraphicsQueue()) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    // The reset flag lets command buffers from this pool be reset one at a time, and the transient
    // flag tells the driver that they are short-lived.
    const VkCommandPool pool = createCommandPool(
        *_device->getGraphicsQueue(),
        VK_COMMAND_POOL_CREATE_TRANSIENT_BIT | VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT);
    if (pool == VK_NULL_HANDLE) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    // The manager has to be in place before the default texture is made, since `createImage` uses
    // it without a null check. It borrows the pool, which stays on `_commandPools`.
    _resourceManager = std::make_shared<VulkanResourceManager>(
        _instance->getInstance(), _device.get(), _device->getGraphicsQueue(), pool);
    _initializeDefaultGraphicsResources();
    return VK_SUCCESS;
}

// Leaves the command pools alone; `unprepareRender` destroys them. Dropping the default texture
// also lets the next `prepareResource` make a new one, as that happens only while it is null.
void VulkanGraphicsDevice::unprepareResource() {
    waitForDeviceIdle();
    _defaultTexture.reset();
    _textureCache.clear();
    _resourceManager.reset();
}

// Call it after `unprepareResource`, which waits for the device and lets go of the resource
// manager that was given one of these pools. There is no wait here.
void VulkanGraphicsDevice::unprepareRender() {
    _destroyCommandPools();
    destroySurface();
}

// Destroying a pool also frees all command buffers allocated from it, so nobody may still hold or
// have pending any of them.
void VulkanGraphicsDevice::_destroyCommandPools() {
    if (_device && _device->getDevice() != VK_NULL_HANDLE) {
        for (VkCommandPool pool : _commandPools) {
            vkDestroyCommandPool(_device->getDevice(), pool, nullptr);
        }
    }
    _commandPools.clear();
}

// Overwrites `_surface`, so an existing surface has to go through `destroySurface` first.
VkResult VulkanGraphicsDevice::createSurface(const void* nativeSurface) {
    const VkResult result =
        CreatePlatformSurface(_instance->getInstance(), nativeSurface, &_surface);
    if (result != VK_SUCCESS) {
        // A failed call may leave the handle undefined. Null keeps `destroySurface` from passing
        // it to Vulkan.
        _surface = VK_NULL_HANDLE;
    } else {
        _nativeSurface = nativeSurface;
    }
    return result;
}

void VulkanGraphicsDevice::destroySurface() {
    if (_surface != VK_NULL_HANDLE) {
        vkDestroySurfaceKHR(_instance->getInstance(), _surface, nullptr);
        _surface = VK_NULL_HANDLE;
    }
    _nativeSurface = nullptr;
}

// Returns a null handle on failure. A pool that was made is recorded for `_destroyCommandPools`,
// so callers must not destroy it themselves or it would be destroyed twice.
VkCommandPool VulkanGraphicsDevice::createCommandPool(const VulkanCommandQueue& queue,
                                                      VkCommandPoolCreateFlags flags) {
    VkCommandPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    info.flags = flags;
    info.queueFamilyIndex = queue.getFamilyIndex();
    VkCommandPool pool = VK_NULL_HANDLE;
    if (vkCreateCommandPool(_device->getDevice(), &info, nullptr, &pool) != VK_SUCCESS) {
        return VK_NULL_HANDLE;
    }
    _commandPools.push_back(pool);
    return pool;
}

// Makes the image, its memory and its view together, or returns null. `viewInfo` is taken by value
// because the image handle can only be filled in once the image exists.
std::shared_ptr<VulkanImage> VulkanGraphicsDevice::createImage(
    const VkImageCreateInfo& imageInfo, VkImageViewCreateInfo viewInfo,
    const VmaAllocationCreateInfo& allocationInfo) {
    VkImage image = VK_NULL_HANDLE;
    VmaAllocation allocation = VK_NULL_HANDLE;
    if (_resourceManager->createImage(imageInfo, allocationInfo, image, allocation) != VK_SUCCESS) {
        common::log2Error(common::kCoreTag, "A Vulkan image of %ux%u could not be made.",
                          imageInfo.extent.width, imageInfo.extent.height);
        return nullptr;
    }
    viewInfo.image = image;
    VkImageView view = VK_NULL_HANDLE;
    if (vkCreateImageView(_device->getDevice(), &viewInfo, nullptr, &view) != VK_SUCCESS) {
        // No command has used the image yet, so it can be deleted at once. The view is passed as
        // null because none was made.
        _resourceManager->immediateDeleteImage(image, VK_NULL_HANDLE, allocation);
        return nullptr;
    }
    return std::make_shared<VulkanImage>(this, image, view, allocation, imageInfo.format,
                                         imageInfo.extent);
}

// Equal settings give equal keys and so share one sampler, which lives until `release`. A failed
// creation is not stored, so the next call with the same settings tries again.
VkSampler VulkanGraphicsDevice::findOrCreateSampler(SamplerFilterType minFilter,
                                                    SamplerFilterType magFilter,
                                                    SamplerWrapType wrapS, SamplerWrapType wrapT,
                                                    bool mipmap) {
    const std::uint32_t key = SamplerType{minFilter, magFilter, wrapS, wrapT, mipmap}.toKey();
    if (const auto found = _samplers.find(key); found != _samplers.end()) {
        return found->second;
    }
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VulkanSamplerFilterType(magFilter);
    info.minFilter = VulkanSamplerFilterType(minFilter);
    // Each sample reads a single mip level, for the "mipmap-linear" filters too, because the
    // engine filter is used only for filtering within a level.
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = VulkanSamplerAddressMode(wrapS);
    info.addressModeV = VulkanSamplerAddressMode(wrapT);
    // The engine has no third wrap setting, so W follows T.
    info.addressModeW = VulkanSamplerAddressMode(wrapT);
    info.mipLodBias = 0.0f;
    info.anisotropyEnable = VK_FALSE;
    info.maxAnisotropy = 1.0f;
    info.compareEnable = VK_FALSE;
    info.compareOp = VK_COMPARE_OP_NEVER;
    info.minLod = 0.0f;
    info.maxLod = 1.0f;
    info.borderColor = VK_BORDER_COLOR_INT_TRANSPARENT_BLACK;
    info.unnormalizedCoordinates = VK_FALSE;
    VkSampler sampler = VK_NULL_HANDLE;
    if (vkCreateSampler(_device->getDevice(), &info, nullptr, &sampler) != VK_SUCCESS) {
        return VK_NULL_HANDLE;
    }
    _samplers.emplace(key, sampler);
    return sampler;
}

// Records one image barrier. The old layout picks the writes to wait for, the new layout the
// accesses that wait; the second switch runs later and may replace the source set by the first.
// The stages passed in are used only where no case sets its own. From `TRANSFER_DST_OPTIMAL` to
// `SHADER_READ_ONLY_OPTIMAL`, transfer writes finish before vertex and fragment shaders read. The
// aspect argument is unused, as `range` carries the aspect.
void VulkanGraphicsDevice::setImageLayout(VkCommandBuffer commandBuffer, VkImage image,
                                          VkImageAspectFlags, VkImageLayout oldLayout,
                                          VkImageLayout newLayout,
                                          const VkImageSubresourceRange& range,
                                          VkPipelineStageFlags sourceStages,
                                          VkPipelineStageFlags destinationStages) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.oldLayout = oldLayout;
    barrier.newLayout = newLayout;
    // Ignored families mean that the barrier does not move the image from one queue family to
    // another.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = range;

    switch (oldLayout) {
        case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL:
            barrier.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
            break;
        case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
            barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            sourceStages = VK_PIPELINE_STAGE_TRANSFER_BIT;
            break;
        case VK_IMAGE_LAYOUT_PREINITIALIZED:
            barrier.srcAccessMask = VK_ACCESS_HOST_WRITE_BIT;
            break;
        // The source access stays 0, as for `VK_IMAGE_LAYOUT_UNDEFINED`, where the old contents
        // may be discarded and no write has to be made visible.
        default:
            break;
    }
    switch (newLayout) {
        case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL:
            barrier.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT;
            break;
        case VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL:
            barrier.dstAccessMask = VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
            // Early fragment tests are the first stage that touches the depth attachment, so the
            // layout change has to be done by then.
            destinationStages = VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT;
            break;
        case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
            // Fragment shaders read textures too, so they wait for the copy as well.
            barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
            sourceStages = VK_PIPELINE_STAGE_TRANSFER_BIT;
            destinationStages =
                VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
            break;
        case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
        case VK_IMAGE_LAYOUT_PRESENT_SRC_KHR:
            barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            // Adds to the caller's stages, where other cases replace them: draws that still sample
            // the image must finish before it is overwritten. A caller passing top of pipe ends up
            // with top of pipe plus fragment shader.
            sourceStages |= VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
            destinationStages = VK_PIPELINE_STAGE_TRANSFER_BIT;
            break;
        default:
            break;
    }
    vkCmdPipelineBarrier(commandBuffer, sourceStages, destinationStages, 0, 0, nullptr, 0, nullptr,
                         1, &barrier);
}

// Defragmentation can move memory that resources live in, so the device has to be idle first. The
// clock starts before that wait, so the logged time includes it. Returns false without a resource
// manager.
bool VulkanGraphicsDevice::defragmentVMA() {
    if (!_resourceManager) {
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    waitForDeviceIdle();
    const bool moved = _resourceManager->defragmentation();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    common::log2Warn(common::kCoreTag, "Defragmentation elapsed time : %ld",
                     static_cast<long>(elapsed.count()));
    return moved;
}

VkResult VulkanGraphicsDevice::waitForDeviceIdle() {
    if (!_device || _device->getDevice() == VK_NULL_HANDLE) {
        // Stands for "no device" here, not for a real device loss. Callers in this class ignore
        // the result, which lets `release` clean up after a set-up that stopped halfway.
        return VK_ERROR_DEVICE_LOST;
    }
    return vkDeviceWaitIdle(_device->getDevice());
}

// A shader with the same name is replaced; the old one lives on only while someone else holds it.
void VulkanGraphicsDevice::addShader(const std::string& name,
                                     std::shared_ptr<effect::VulkanShaderBase> shader) {
    _shaders[name] = std::move(shader);
}

// Returns null for an unknown name and adds no entry to the map.
std::shared_ptr<effect::VulkanShaderBase> VulkanGraphicsDevice::getShader(
    const std::string& name) const {
    const auto found = _shaders.find(name);
    return found == _shaders.end() ? nullptr : found->second;
}

// A manager set earlier is merely let go here; the `reset` and `destroy` calls come from
// `release`.
void VulkanGraphicsDevice::setDrawingManager(std::shared_ptr<VulkanDrawingManager> manager) {
    _drawingManager = std::move(manager);
}

// Keeps a default texture that already exists. Without an asset manager there is none, so
// `_defaultTexture` may stay null after `prepareResource` succeeds.
void VulkanGraphicsDevice::_initializeDefaultGraphicsResources() {
    if (!_defaultTexture && _assetManager) {
        _defaultTexture = device::MakeDefaultTexture(*this, *_assetManager);
    }
}

// Probes with a throwaway instance and touches no member, so it does not depend on `initialize`.
bool VulkanGraphicsDevice::SupportVulkan() {
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "SupportTest";
    application.applicationVersion = 1;
    application.pEngineName = "SupportTest";
    application.engineVersion = 1;
    // Asks for 1.0 because a Vulkan 1.0 loader may refuse to make an instance for a later version.
    // The version that matters is read from the physical device below.
    application.apiVersion = VK_MAKE_VERSION(1, 0, 0);
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    VkInstance instance = VK_NULL_HANDLE;
    if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS) {
        common::log2Warn(common::kCoreTag,
                         "This device does not support required version of Vulkan API.");
        return false;
    }
    // There is room for one handle, so only the first device is judged, the position that
    // `handShakeWithDevice` also takes. `VK_INCOMPLETE` just says that there are more.
    std::uint32_t count = 1;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    const VkResult result = vkEnumeratePhysicalDevices(instance, &count, &physical);
    bool supported = false;
    if ((result == VK_SUCCESS || result == VK_INCOMPLETE) && count > 0) {
        VkPhysicalDeviceProperties properties{};
        VkPhysicalDeviceFeatures features{};
        vkGetPhysicalDeviceProperties(physical, &properties);
        vkGetPhysicalDeviceFeatures(physical, &features);
        // Packed versions compare as plain numbers with the major and minor parts in the higher
        // bits: 1.1.86 fails, while 1.2.0 passes despite its lower patch number. The sampled image
        // limit and dynamic indexing must be met as well.
        supported = properties.apiVersion >= VK_MAKE_VERSION(1, 1, 87) &&
                    properties.limits.maxDescriptorSetSampledImages >= 16 &&
                    features.shaderSampledImageArrayDynamicIndexing;
    }
    if (supported) {
        common::log2Info(common::kCoreTag, "This device support required version of Vulkan API.");
    } else {
        common::log2Warn(common::kCoreTag,
                         "This device does not support required version of Vulkan API.");
    }
    // Every path after a successful `vkCreateInstance` has to reach this call, so an early return
    // above would leak the instance.
    vkDestroyInstance(instance, nullptr);
    return supported;
}

}  // namespace orvex::graphics
