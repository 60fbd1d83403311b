#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/toolkit/Rectangle.h"
#include "base/toolkit/Size.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"

namespace orvex::graphics {

class VulkanGraphicsDevice;
class VulkanImage;
class VulkanRenderTarget;
class VulkanSwapChain;

/// How to make a view's own render targets.
struct RenderTargetCreateInfo {
    std::uint32_t index = 1;  ///< 0 is the swap chain's targets, so a view's own count from 1.
    std::int32_t count = 1;   ///< Targets of this index; one per swap-chain image in practice.
    base::toolkit::SizeU size{0, 0};
    VkFormat format = VK_FORMAT_R8G8B8A8_UNORM;
    SamplerFilterType minFilter = SamplerFilterType::Linear;
    SamplerFilterType magFilter = SamplerFilterType::Linear;
    SamplerWrapType wrapS = SamplerWrapType::ClampToEdge;
    SamplerWrapType wrapT = SamplerWrapType::ClampToEdge;
};

/// The Vulkan frame loop: acquires a swap-chain image, hands out the command buffer that the
/// techniques record into, submits and presents. It owns one command buffer and one fence per
/// image, the swap chain's render targets (sharing one depth image) and the texture-backed targets
/// that views ask for.
///
/// A frame: `acquireNextImage`, `waitForDrawingFence`, release what was deferred for that index,
/// `beginCommandBuffer`, record, `endCommandBuffer`, `submitCommandBuffer`, `swap`.
class VulkanDrawingManager {
public:
    using RenderTargets = std::vector<std::shared_ptr<VulkanRenderTarget>>;

    explicit VulkanDrawingManager(VulkanGraphicsDevice* device);
    ~VulkanDrawingManager();
    VulkanDrawingManager(const VulkanDrawingManager&) = delete;
    VulkanDrawingManager& operator=(const VulkanDrawingManager&) = delete;

    /// After the device's `prepareRender`: semaphores, command pool and swap-chain settings.
    VkResult initialize();

    /// Makes the chain and the per-image objects; nothing for an empty size.
    void prepare(const base::toolkit::SizeU& size);

    /// A new surface, a new size, or both: rebuilds the chain and its targets.
    void updateSurface(const void* nativeSurface, const base::toolkit::SizeU& size);
    void resize(const base::toolkit::SizeU& size);
    void reset();
    void destroy();

    void setNativeSurface(const void* surface) { _nativeSurface = surface; }
    bool isReady() const { return _ready; }
    bool isRenderable() const { return _renderable; }
    void setRenderable(bool renderable) { _renderable = renderable; }
    void setNeedClear(bool needClear) { _clearNeeded = needClear; }
    bool isClearNeeded() const { return _clearNeeded; }

    VkResult acquireNextImage();
    VkResult waitForDrawingFence();
    VkResult getFenceState(std::uint32_t imageIndex) const;
    VkResult beginCommandBuffer();
    VkResult endCommandBuffer();
    VkResult submitCommandBuffer();
    VkResult swap();
    VkResult waitForIdle();

    std::uint32_t getCurrentSwapchainIndex() const { return _currentIndex; }
    VkCommandBuffer getCurrentCommandBuffer() const { return _currentCommandBuffer; }
    std::uint32_t getSwapChainImageCount() const;
    const std::shared_ptr<VulkanSwapChain>& getSwapchain() const { return _swapChain; }

    /// Index 0 is the swap chain's targets, the same for every view. Throws `std::out_of_range`
    /// for a view or index that has none.
    const RenderTargets& getRenderTargets(const IDrawableView* view, std::uint32_t index) const;
    std::uint32_t getRenderTargetCount(const IDrawableView* view, std::uint32_t index) const;
    bool existAdditionalRenderTargets(const IDrawableView* view);

    /// `remember` keeps the info, so that the targets follow the view's viewport.
    void createTextureRenderTarget(const IDrawableView* view, RenderTargetCreateInfo info,
                                   bool remember);
    void createAdditionalRenderTargets(const IDrawableView* view,
                                       const base::toolkit::RectangleI& rectangle);
    void removeAdditionalRenderTargets(const IDrawableView* view);

private:
    void _createSwapchain(const base::toolkit::SizeU& size);
    std::shared_ptr<VulkanImage> _createDepthImage(const base::toolkit::SizeU& size);
    void _createDefaultRenderTarget();
    void _createCommandBuffers();
    void _destroyCommandBuffers();
    void _createDrawingFences();
    void _destroyDrawingFences();
    void _destoryAllRenderTargets();
    void _destoryDefaultRenderTargets();
    void _createRenderTarget(const IDrawableView* view, std::uint32_t index,
                             std::shared_ptr<texture::ITexture> colorTexture,
                             std::shared_ptr<texture::ITexture> depthTexture);
    void _createRenderTarget(const IDrawableView* view, std::uint32_t index,
                             std::shared_ptr<VulkanImage> colorImage,
                             std::shared_ptr<VulkanImage> depthImage);

    std::uint32_t _currentIndex = 0;
    VkCommandPool _commandPool = VK_NULL_HANDLE;
    VkSemaphore _imageAvailable = VK_NULL_HANDLE;
    VkSemaphore _renderFinished = VK_NULL_HANDLE;
    VkCommandBuffer _currentCommandBuffer = VK_NULL_HANDLE;
    std::vector<VkCommandBuffer> _commandBuffers;
    std::vector<VkFence> _drawingFences;
    RenderTargets _defaultRenderTargets;
    std::map<const IDrawableView*, std::vector<RenderTargets>> _additionalRenderTargets;
    std::map<const IDrawableView*, std::map<std::uint32_t, std::uint32_t>> _renderTargetCounts;
    std::map<const IDrawableView*, std::vector<RenderTargetCreateInfo>> _createInfos;
    std::shared_ptr<VulkanSwapChain> _swapChain;
    VulkanGraphicsDevice* _device;
    bool _renderable = false;
    bool _ready = false;
    bool _clearNeeded = false;
    const void* _nativeSurface = nullptr;
};

}  // namespace orvex::graphics
