/*
 * Runs the frame cycle of a Vulkan swap chain and keeps the objects that are made once per chain
 * image. Acquiring an image writes `_currentIndex`, which then picks the fence, the command buffer
 * and the image to present, so it has to come first in a frame. Two semaphores order the GPU work:
 * the submission waits for the acquired image, and presentation waits for the submission. A change
 * of surface or size waits for the device, drops what refers to the old images and builds it
 * again. Targets that belong to a view are kept in maps keyed by the view's pointer.
 */
#include "graphics/vulkan/VulkanDrawingManager.h"

#include "common/Log.h"
#include "graphics/vulkan/VulkanDevice.h"
#include "graphics/vulkan/VulkanGraphicsDevice.h"
#include "graphics/vulkan/VulkanSwapChain.h"
#include "graphics/vulkan/VulkanTexture.h"

namespace orvex::graphics {

namespace {

// Both the chain's depth image and those of the texture targets use this format. An image and its
// view have to agree on it, and because it carries stencil as well as depth, the view in
// `_createDepthImage` covers both aspects.
constexpr VkFormat kDepthFormat = VK_FORMAT_D32_SFLOAT_S8_UINT;

}  // namespace

// The device is borrowed, not owned. It has to outlive the manager, because the destructor still
// calls through it.
VulkanDrawingManager::VulkanDrawingManager(VulkanGraphicsDevice* device) : _device(device) {}

// Tears down only while a logical device exists, since the Vulkan destroy calls need one. The wait
// comes first because fences, command buffers and images may not be destroyed while the GPU uses
// them; `reset` then drops the per-image objects before `destroy` takes the chain they were made
// for.
VulkanDrawingManager::~VulkanDrawingManager() {
    if (_device->getDevice() && _device->getDevice()->getDevice() != VK_NULL_HANDLE) {
        waitForIdle();
        reset();
        destroy();
    }
}

// Makes what does not depend on a size; the chain itself is built later by `prepare` or
// `updateSurface`. The logical device and its graphics queue must already exist.
VkResult VulkanDrawingManager::initialize() {
    const VkDevice device = _device->getDevice()->getDevice();
    VkSemaphoreCreateInfo semaphore{};
    semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    vkCreateSemaphore(device, &semaphore, nullptr, &_imageAvailable);
    vkCreateSemaphore(device, &semaphore, nullptr, &_renderFinished);
    // The reset flag is required, not a hint: `beginCommandBuffer` resets one buffer at a time,
    // which Vulkan allows only for pools created with it. The transient flag tells the driver that
    // recordings are short-lived.
    _commandPool = _device->createCommandPool(
        *_device->getDevice()->getGraphicsQueue(),
        VK_COMMAND_POOL_CREATE_TRANSIENT_BIT | VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT);
    _swapChain = std::make_shared<VulkanSwapChain>(_device);
    const VkResult result = _swapChain->intializeSwapChain();
    _ready = true;
    return result;
}

// An empty size returns before anything is built and leaves `isRenderable` as it was, because
// Vulkan accepts no zero-sized images. The helpers append to their lists, so those lists must be
// empty on entry, as they are at first and after `reset`.
void VulkanDrawingManager::prepare(const base::toolkit::SizeU& size) {
    if (size.width == 0 || size.height == 0) {
        return;
    }
    // The chain comes first: the render targets wrap its images, and the command buffers and
    // fences are counted by `getSwapChainImageCount`.
    _createSwapchain(size);
    _createDefaultRenderTarget();
    _createCommandBuffers();
    _createDrawingFences();
    _renderable = true;
}

void VulkanDrawingManager::_createSwapchain(const base::toolkit::SizeU& size) {
    _swapChain->setSwapChainExtent(size.width, size.height);
    _swapChain->createSwapChain();
    // An index from the old chain means nothing in the new one; the next acquire writes the real
    // value.
    _currentIndex = 0;
}

// A null surface, or the one the device already has, means that only the size may have changed.
// With a chain of 800x600, a call with null and 800x600 returns at once, while null and 1024x768
// rebuilds the chain on the same surface.
void VulkanDrawingManager::updateSurface(const void* nativeSurface,
                                         const base::toolkit::SizeU& size) {
    const bool newSurface = nativeSurface && nativeSurface != _device->getNativeSurface();
    const VkExtent2D extent = _swapChain->getSwapChainExtent();
    if (!newSurface && size.width == extent.width && size.height == extent.height) {
        return;
    }
    // Nothing below may be destroyed while a submitted frame still uses it, so the device has to
    // be idle before the first release.
    waitForIdle();
    _ready = false;
    _destroyCommandBuffers();
    // The teardown runs from dependants to owners: the targets hold views of the chain's images,
    // and Vulkan requires a surface to outlive the swap chains made on it. Swapping these steps
    // would leave live objects pointing at destroyed ones.
    _destoryDefaultRenderTargets();
    _swapChain->destroySwapChain();
    if (newSurface) {
        _device->destroySurface();
        _device->createSurface(nativeSurface);
        _nativeSurface = nativeSurface;
    }
    _createSwapchain(size);
    _createDefaultRenderTarget();
    _createCommandBuffers();
    _ready = true;
}

// Replaces the chain and its default targets while keeping the command buffers and fences. The old
// targets are cleared first because `_createDefaultRenderTarget` appends; otherwise index 0 would
// still lead to an image of the old chain.
void VulkanDrawingManager::resize(const base::toolkit::SizeU& size) {
    waitForIdle();
    _destoryDefaultRenderTargets();
    _createSwapchain(size);
    _createDefaultRenderTarget();
}

// Forgets the views' remembered target infos too, so `createAdditionalRenderTargets` throws for a
// view until `createTextureRenderTarget` has stored an info again. It does not wait for the GPU
// itself: the caller has to, as the destructor does. The semaphores and the chain stay for
// `destroy`.
void VulkanDrawingManager::reset() {
    _renderable = false;
    _ready = false;
    _destroyCommandBuffers();
    _destroyDrawingFences();
    _destoryAllRenderTargets();
    _createInfos.clear();
}

// The destructor runs this again even when a caller already has, so each semaphore handle is set
// back to null once it is destroyed.
void VulkanDrawingManager::destroy() {
    _renderable = false;
    const VkDevice device = _device->getDevice()->getDevice();
    if (_imageAvailable != VK_NULL_HANDLE) {
        vkDestroySemaphore(device, _imageAvailable, nullptr);
        _imageAvailable = VK_NULL_HANDLE;
    }
    if (_renderFinished != VK_NULL_HANDLE) {
        vkDestroySemaphore(device, _renderFinished, nullptr);
        _renderFinished = VK_NULL_HANDLE;
    }
    // The chain goes with the manager; the surface it was made on may go next.
    if (_swapChain) {
        _swapChain->destroySwapChain();
    }
}

// `_imageAvailable` is signalled when the image can really be drawn to, which may be after this
// call returns; `submitCommandBuffer` makes the GPU wait for it. `_currentIndex` receives the
// index that the rest of the frame uses.
VkResult VulkanDrawingManager::acquireNextImage() {
    return _swapChain->acquireNextImage(_imageAvailable, &_currentIndex);
}

// Blocks without a time limit until the last submission for the current image has finished. Only
// then may its command buffer be reset and recorded again. An index without a fence gives
// `VK_ERROR_UNKNOWN` instead of reading past the list.
VkResult VulkanDrawingManager::waitForDrawingFence() {
    if (_currentIndex >= _drawingFences.size()) {
        return VK_ERROR_UNKNOWN;
    }
    return vkWaitForFences(_device->getDevice()->getDevice(), 1, &_drawingFences[_currentIndex],
                           VK_TRUE, UINT64_MAX);
}

// Asks without blocking: `VK_NOT_READY` means that the GPU is still working on that image's last
// submission. An index without a fence counts as finished, since no submission can be pending on
// it.
VkResult VulkanDrawingManager::getFenceState(std::uint32_t imageIndex) const {
    if (imageIndex >= _drawingFences.size()) {
        return VK_SUCCESS;
    }
    return vkGetFenceStatus(_device->getDevice()->getDevice(), _drawingFences[imageIndex]);
}

VkResult VulkanDrawingManager::beginCommandBuffer() {
    if (_currentIndex >= _commandBuffers.size()) {
        return VK_ERROR_UNKNOWN;
    }
    // Until `endCommandBuffer`, this handle is what others record into. Being non-null is also the
    // sign that a frame is open, which the techniques test before they draw.
    _currentCommandBuffer = _commandBuffers[_currentIndex];
    vkResetCommandBuffer(_currentCommandBuffer, VK_COMMAND_BUFFER_RESET_RELEASE_RESOURCES_BIT);
    return CommandBufferUtil::BeginCommandBuffer(_currentCommandBuffer);
}

VkResult VulkanDrawingManager::endCommandBuffer() {
    const VkResult result = CommandBufferUtil::EndCommandBuffer(_currentCommandBuffer);
    // Cleared whatever the result, so that nothing can be recorded after the end of the frame.
    _currentCommandBuffer = VK_NULL_HANDLE;
    return result;
}

// Takes the buffer from the list by index, because `endCommandBuffer` has already cleared
// `_currentCommandBuffer`. The index is not checked here; `beginCommandBuffer` must have succeeded
// for the same image.
VkResult VulkanDrawingManager::submitCommandBuffer() {
    const VkDevice device = _device->getDevice()->getDevice();
    // Vulkan requires an unsignalled fence at submission. It is reset here, after
    // `waitForDrawingFence` has seen it signalled and not earlier, so that a frame given up before
    // this point leaves a fence that can still be waited for.
    vkResetFences(device, 1, &_drawingFences[_currentIndex]);
    // Only colour output has to wait for the acquired image. Vertex work, for one, may start while
    // the presentation engine still holds it.
    const VkPipelineStageFlags wait = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &_imageAvailable;
    info.pWaitDstStageMask = &wait;
    info.commandBufferCount = 1;
    info.pCommandBuffers = &_commandBuffers[_currentIndex];
    info.signalSemaphoreCount = 1;
    info.pSignalSemaphores = &_renderFinished;
    return _device->getDevice()->getGraphicsQueue()->submitCommandBuffer(
        _commandBuffers[_currentIndex], &info, _drawingFences[_currentIndex]);
}

// Queues the image for display once `_renderFinished` is signalled, so the submission that signals
// it has to come before this call.
VkResult VulkanDrawingManager::swap() {
    return _swapChain->present(_device->getDevice()->getGraphicsQueue()->getQueue(), _currentIndex,
                               _renderFinished);
}

VkResult VulkanDrawingManager::waitForIdle() {
    return _device->waitForDeviceIdle();
}

std::uint32_t VulkanDrawingManager::getSwapChainImageCount() const {
    return _swapChain ? _swapChain->getSwapChainImageCount() : 0;
}

// Index 0 ignores the view, which may then be one that owns no targets. For the others both
// lookups are checked: after `removeAdditionalRenderTargets` the view is still known but its list
// is empty, so it is the second `at` that throws.
const VulkanDrawingManager::RenderTargets& VulkanDrawingManager::getRenderTargets(
    const IDrawableView* view, std::uint32_t index) const {
    if (index == 0) {
        return _defaultRenderTargets;
    }
    return _additionalRenderTargets.at(view).at(index);
}

// For a view's own targets this is the count that was asked for, noted before the images are made.
// `VulkanEffectTechnique` compares it with 1 to choose a frame buffer.
std::uint32_t VulkanDrawingManager::getRenderTargetCount(const IDrawableView* view,
                                                         std::uint32_t index) const {
    if (index == 0) {
        return getSwapChainImageCount();
    }
    return _renderTargetCounts.at(view).at(index);
}

bool VulkanDrawingManager::existAdditionalRenderTargets(const IDrawableView* view) {
    // The lookup adds an empty entry for an unknown view, which is why this method cannot be
    // const.
    return !_additionalRenderTargets[view].empty();
}

// Makes `info.count` colour textures of one size and format that share a single depth texture, and
// files them under `info.index`. New targets are appended to those already there. The info is
// remembered before anything is created, so it can be used for a later rebuild even if the depth
// image fails here.
void VulkanDrawingManager::createTextureRenderTarget(const IDrawableView* view,
                                                     RenderTargetCreateInfo info, bool remember) {
    if (remember) {
        _createInfos[view].push_back(info);
    }
    const SamplerType sampler{info.minFilter, info.magFilter, info.wrapS, info.wrapT, false};
    const VkSampler vkSampler =
        _device->findOrCreateSampler(info.minFilter, info.magFilter, info.wrapS, info.wrapT, false);

    std::shared_ptr<VulkanImage> depthImage = _createDepthImage(info.size);
    if (!depthImage) {
        return;
    }
    auto depthTexture = std::static_pointer_cast<VulkanTexture2D>(_device->createTexture2D(
        static_cast<int>(info.size.width), static_cast<int>(info.size.height),
        depthImage->getFormat() == VK_FORMAT_D24_UNORM_S8_UINT
            ? image::PixelFormat::Depth24Stencil8
            : image::PixelFormat::Depth32FStencil8,
        SamplerType::Uniform(SamplerFilterType::Linear)));
    depthTexture->setImage(depthImage, vkSampler);

    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(_device->getDevice()->getPhysicalDevice(), info.format,
                                        &properties);
    VkImageCreateInfo imageInfo{};
    imageInfo.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    imageInfo.imageType = VK_IMAGE_TYPE_2D;
    imageInfo.format = info.format;
    imageInfo.extent = {info.size.width, info.size.height, 1};
    imageInfo.mipLevels = 1;
    imageInfo.arrayLayers = 1;
    imageInfo.samples = VK_SAMPLE_COUNT_1_BIT;
    imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    imageInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    // Being sampled is the preferred use, so that a later pass can read the target as a texture.
    // Storage is the second choice, and a format that offers neither can only be drawn to. Asking
    // for a usage that the format does not support would make the image invalid.
    if (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) {
        imageInfo.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    } else if (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) {
        imageInfo.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_STORAGE_BIT;
    } else {
        imageInfo.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    }
    VkImageViewCreateInfo viewInfo{};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = info.format;
    viewInfo.components = {VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_G, VK_COMPONENT_SWIZZLE_B,
                           VK_COMPONENT_SWIZZLE_A};
    viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VmaAllocationCreateInfo allocation{};
    allocation.usage = VMA_MEMORY_USAGE_GPU_ONLY;
    allocation.requiredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;

    _renderTargetCounts[view][0] = getSwapChainImageCount();
    // A negative count is stored as 0, matching the loop below, which then does not run; cast
    // directly, -1 would become 4294967295.
    _renderTargetCounts[view][info.index] = static_cast<std::uint32_t>(std::max(info.count, 0));
    for (std::int32_t i = 0; i < info.count; ++i) {
        auto colorTexture = std::static_pointer_cast<VulkanTexture2D>(_device->createTexture2D(
            static_cast<int>(info.size.width), static_cast<int>(info.size.height),
            image::PixelFormat::None, sampler));
        std::shared_ptr<VulkanImage> colorImage =
            _device->createImage(imageInfo, viewInfo, allocation);
        if (!colorImage) {
            continue;
        }
        colorTexture->setImage(colorImage, vkSampler);
        _createRenderTarget(view, info.index, colorTexture, depthTexture);
    }
}

// Builds the view's remembered targets again at the size of the rectangle; its position is not
// used. Targets are appended, so `removeAdditionalRenderTargets` has to come first if the view
// still has some. A view without remembered infos throws `std::out_of_range`.
void VulkanDrawingManager::createAdditionalRenderTargets(
    const IDrawableView* view, const base::toolkit::RectangleI& rectangle) {
    // Each info is copied, so the new size does not alter the remembered one.
    for (RenderTargetCreateInfo info : _createInfos.at(view)) {
        // Vulkan images need at least one pixel each way: a rectangle of 0x-5 gives 1x1.
        info.size = {static_cast<std::uint32_t>(std::max(rectangle.width, 1)),
                     static_cast<std::uint32_t>(std::max(rectangle.height, 1))};
        // `remember` has to be false: true would push into the very list this loop walks, which
        // could invalidate its iterators and would double the infos on each rebuild.
        createTextureRenderTarget(view, info, false);
    }
}

// Releases the manager's hold on the targets but keeps the remembered infos and the counts, from
// which `createAdditionalRenderTargets` can build them again.
void VulkanDrawingManager::removeAdditionalRenderTargets(const IDrawableView* view) {
    _additionalRenderTargets[view].clear();
}

// Allocates the memory by hand rather than through the allocator used for colour images. Image,
// view and memory are then handed to one `VulkanImage`. Null means that the image or its memory
// could not be had, and callers have to test for it.
std::shared_ptr<VulkanImage> VulkanDrawingManager::_createDepthImage(
    const base::toolkit::SizeU& size) {
    const VkDevice device = _device->getDevice()->getDevice();
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = kDepthFormat;
    info.extent = {size.width, size.height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImage image = VK_NULL_HANDLE;
    if (vkCreateImage(device, &info, nullptr, &image) != VK_SUCCESS) {
        common::log2Error(common::kCoreTag, "A depth image could not be made.");
        return nullptr;
    }
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(device, image, &requirements);
    VkMemoryAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocate.allocationSize = requirements.size;
    _device->getDevice()->memoryTypeFromProperties(requirements.memoryTypeBits, 0,
                                                   allocate.memoryTypeIndex);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (vkAllocateMemory(device, &allocate, nullptr, &memory) != VK_SUCCESS) {
        // No `VulkanImage` holds the bare image yet, so it has to be destroyed here or it would
        // leak.
        vkDestroyImage(device, image, nullptr);
        return nullptr;
    }
    vkBindImageMemory(device, image, memory, 0);
    VkImageViewCreateInfo view{};
    view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view.image = image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = kDepthFormat;
    view.subresourceRange = {VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, 0, 1, 0, 1};
    VkImageView imageView = VK_NULL_HANDLE;
    vkCreateImageView(device, &view, nullptr, &imageView);
    return std::make_shared<VulkanImage>(_device, image, imageView, memory, kDepthFormat,
                                         info.extent, true);
}

// Adds one target per chain image in the chain's own order, so that an acquired index also finds
// its target. All of them share one depth image, sized to the extent that the chain reports.
void VulkanDrawingManager::_createDefaultRenderTarget() {
    const VkExtent2D extent = _swapChain->getSwapChainExtent();
    const VkFormat format = _swapChain->getFormat();
    std::shared_ptr<VulkanImage> depth = _createDepthImage({extent.width, extent.height});
    std::vector<VkImage> images;
    _swapChain->getSwapChainImages(images);
    for (VkImage image : images) {
        VkImageViewCreateInfo view{};
        view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        view.image = image;
        view.viewType = VK_IMAGE_VIEW_TYPE_2D;
        view.format = format;
        view.components = {VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_G, VK_COMPONENT_SWIZZLE_B,
                           VK_COMPONENT_SWIZZLE_A};
        view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        VkImageView imageView = VK_NULL_HANDLE;
        vkCreateImageView(_device->getDevice()->getDevice(), &view, nullptr, &imageView);
        // The chain owns the memory of its images, so there is no allocation to pass along with
        // them.
        auto color =
            std::make_shared<VulkanImage>(_device, image, imageView, VmaAllocation{}, format,
                                          VkExtent3D{extent.width, extent.height, 1});
        _defaultRenderTargets.push_back(std::make_shared<VulkanRenderTarget>(color, depth));
    }
}

void VulkanDrawingManager::_createCommandBuffers() {
    const VkDevice device = _device->getDevice()->getDevice();
    // One buffer per chain image lets a frame be recorded while the buffer of another image is
    // still being executed.
    for (std::uint32_t i = 0; i < getSwapChainImageCount(); ++i) {
        VkCommandBuffer buffer = VK_NULL_HANDLE;
        if (CommandBufferUtil::AllocCommandBuffer(device, _commandPool, &buffer) == VK_SUCCESS) {
            _commandBuffers.push_back(buffer);
        }
    }
}

void VulkanDrawingManager::_destroyCommandBuffers() {
    // Vulkan does not accept a free of zero buffers, so an empty list skips the call.
    if (!_commandBuffers.empty()) {
        vkFreeCommandBuffers(_device->getDevice()->getDevice(), _commandPool,
                             static_cast<std::uint32_t>(_commandBuffers.size()),
                             _commandBuffers.data());
    }
    _commandBuffers.clear();
    _currentCommandBuffer = VK_NULL_HANDLE;
}

void VulkanDrawingManager::_createDrawingFences() {
    VkFenceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    // Fences start signalled because nothing has been submitted for their image yet. Unsignalled,
    // the first `waitForDrawingFence` would never return.
    info.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    for (std::uint32_t i = 0; i < getSwapChainImageCount(); ++i) {
        VkFence fence = VK_NULL_HANDLE;
        vkCreateFence(_device->getDevice()->getDevice(), &info, nullptr, &fence);
        _drawingFences.push_back(fence);
    }
}

void VulkanDrawingManager::_destroyDrawingFences() {
    for (VkFence fence : _drawingFences) {
        vkDestroyFence(_device->getDevice()->getDevice(), fence, nullptr);
    }
    _drawingFences.clear();
}

void VulkanDrawingManager::_destoryAllRenderTargets() {
    _additionalRenderTargets.clear();
    _renderTargetCounts.clear();
    _destoryDefaultRenderTargets();
}

void VulkanDrawingManager::_destoryDefaultRenderTargets() {
    _defaultRenderTargets.clear();
}

void VulkanDrawingManager::_createRenderTarget(const IDrawableView* view, std::uint32_t index,
                                               std::shared_ptr<texture::ITexture> colorTexture,
                                               std::shared_ptr<texture::ITexture> depthTexture) {
    std::vector<RenderTargets>& lists = _additionalRenderTargets[view];
    // Lists are addressed by target index, so gaps are filled with empty ones. For a first target
    // with index 1 the list grows to two entries, and entry 0 stays empty because index 0 is
    // answered from the default targets.
    if (lists.size() <= index) {
        lists.resize(index + 1);
    }
    lists[index].push_back(std::make_shared<VulkanRenderTarget>(std::move(colorTexture),
                                                                std::move(depthTexture), false));
}

void VulkanDrawingManager::_createRenderTarget(const IDrawableView* view, std::uint32_t index,
                                               std::shared_ptr<VulkanImage> colorImage,
                                               std::shared_ptr<VulkanImage> depthImage) {
    // Files the target the same way as the overload for textures, but from bare images that have
    // no sampler attached.
    std::vector<RenderTargets>& lists = _additionalRenderTargets[view];
    if (lists.size() <= index) {
        lists.resize(index + 1);
    }
    lists[index].push_back(
        std::make_shared<VulkanRenderTarget>(std::move(colorImage), std::move(depthImage)));
}

}  // namespace orvex::graphics
