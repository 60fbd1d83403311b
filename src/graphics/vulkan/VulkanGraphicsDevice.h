/*
 * Declares the Vulkan side of the engine's graphics device: one object that holds the instance,
 * the logical device, the surface and the managers, and lends them to the rest of the back end as
 * plain pointers. Control comes in through the life-cycle calls, whose outcome is kept as state
 * that the getters read. The render passes lean on it at run time: they fetch the logical device,
 * the drawing manager and the idle wait from here when they build or drop frame buffers. A getter
 * can answer null before its object is made, so callers have to respect that order.
 */
#pragma once

#include <vulkan/vulkan.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/object/ObjectBase.h"
#include "graphics/device/DeviceTextures.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/vulkan/VulkanMemory.h"

namespace orvex::graphics {

namespace effect {
class VulkanShaderBase;
}

// Forward declarations are enough here because these classes appear only as pointers, references
// and `shared_ptr` members; code that calls into one has to include its header.
class VulkanCommandQueue;
class VulkanDevice;
class VulkanDrawingManager;
class VulkanImage;
class VulkanInstance;
class VulkanResourceManager;

/// The Vulkan device. `initialize` makes the instance and the logical device; a frame driver then
/// calls `prepareRender` (surface and queues), `prepareResource` (memory and the default texture)
/// and hands over a drawing manager. Shader programs, direct drawing and render-target creation
/// of the device interface are not served: Vulkan techniques work through this class's own
/// operations.
class VulkanGraphicsDevice final : public base::object::ObjectBase<device::IGraphicsDevice> {
public:
    // The name lists hold bare pointers, not text, and the information object is kept as a
    // reference in `_info`. The strings and that object must therefore outlive the device; a
    // temporary passed as `info` would leave `_info` dangling.
    VulkanGraphicsDevice(std::vector<const char*> layerIds,
                         std::vector<const char*> instanceExtensionNames,
                         std::vector<const char*> deviceExtensionNames,
                         const device::GraphicsDeviceInfo& info,
                         std::shared_ptr<content::asset::AssetManager> assetManager);
    ~VulkanGraphicsDevice() override;

    std::string toString() const override { return {}; }

    /// A failure is logged, and `getResult` tells it.
    void initialize() override;
    void release() override;
    const device::GraphicsDeviceInfo& getInfo() const override { return _info; }

    std::shared_ptr<buffer::IVertexBuffer> createVertexBuffer(
        const std::shared_ptr<buffer::VertexComponent>& layout, BufferUsageType usage,
        std::uint32_t vertexCount) override;

    /// 8- and 16-bit indices only.
    std::shared_ptr<buffer::IIndexBuffer> createIndexBuffer(DataType type, BufferUsageType usage,
                                                            std::uint32_t indexCount) override;
    std::shared_ptr<texture::ITexture> getRenderTargetTexture(const IDrawableView& view,
                                                              std::uint32_t index) override;

    /// The size and format come from the first image uploaded.
    std::shared_ptr<texture::ITexture> createTexture2D(
        int width, int height, image::PixelFormat format, const SamplerType& sampler,
        bool perFrameStaging = false, base::concurrency::MemoryBudget* memory = nullptr) override;
    std::shared_ptr<device::IRenderTarget> createRenderTarget2D(
        const std::shared_ptr<texture::ITexture>& colorTexture,
        const device::RenderTargetDescriptor& descriptor) override;
    std::shared_ptr<effect::ShaderProgram> getShaderProgram(const std::string&,
                                                            const std::string&) override {
        return nullptr;
    }
    void addVertexShader(const std::string&, const std::string&) override {}
    void addFragmentShader(const std::string&, const std::string&) override {}
    void drawPrimitive(const renderable::IRenderable&) override {}
    std::shared_ptr<device::IRenderingContext> getRenderingContext() const override;
    // Returns a reference to the member, so it is an empty pointer until a default texture has
    // been set, and a held reference sees later changes. Copy the pointer to keep the texture
    // alive.
    const std::shared_ptr<texture::ITexture>& getDefaultTexture() const override {
        return _defaultTexture;
    }
    const std::shared_ptr<device::IRenderTarget>& getDefaultRenderTarget() const override {
        return _defaultRenderTarget;
    }
    // This and `finish` are empty, so neither can be used to wait for the GPU; `waitForDeviceIdle`
    // is the call for that.
    void flush() override {}
    void finish() override {}
    const std::shared_ptr<texture::ITexture>& getCachedTexture(
        const std::shared_ptr<image::ImageData>& image, const SamplerType& sampler,
        bool perFrameStaging = false, base::concurrency::MemoryBudget* memory = nullptr) override;
    void removeCachedTexture(const std::shared_ptr<image::ImageData>& image) override;
    base::toolkit::SizeU getViewSize() const override { return _viewSize; }
    // Only stores the size; no surface or render target is remade by this call.
    void setViewSize(const base::toolkit::SizeU& size) override { _viewSize = size; }
    std::shared_ptr<effect::IEffectTechnique> createEffectTechnique() override;

    /// Remakes the view's own render targets at its new viewport, with the frame buffers of its
    /// technique.
    void onViewportChanged(const IDrawableView& view) override;

    /// The result of the last step of `initialize`; `VK_SUCCESS` once it has worked.
    VkResult getResult() const { return _result; }

    /// The surface on the native surface of the device information, and the queues for it.
    VkResult prepareRender();
    bool prepareCommandQueues();
    VkResult prepareResource();
    void unprepareResource();
    void unprepareRender();

    VkResult createSurface(const void* nativeSurface);
    void destroySurface();
    VkSurfaceKHR getSurface() const { return _surface; }
    const void* getNativeSurface() const { return _nativeSurface; }

    VkCommandPool createCommandPool(const VulkanCommandQueue& queue,
                                    VkCommandPoolCreateFlags flags);
    // `viewInfo` comes by value, so whatever is changed in it on the way to the view stays out of
    // the caller's record.
    std::shared_ptr<VulkanImage> createImage(const VkImageCreateInfo& imageInfo,
                                             VkImageViewCreateInfo viewInfo,
                                             const VmaAllocationCreateInfo& allocationInfo);
    VkSampler findOrCreateSampler(SamplerFilterType minFilter, SamplerFilterType magFilter,
                                  SamplerWrapType wrapS, SamplerWrapType wrapT, bool mipmap);
    void setImageLayout(VkCommandBuffer commandBuffer, VkImage image, VkImageAspectFlags aspect,
                        VkImageLayout oldLayout, VkImageLayout newLayout,
                        const VkImageSubresourceRange& range, VkPipelineStageFlags sourceStages,
                        VkPipelineStageFlags destinationStages);
    bool defragmentVMA();
    // `VulkanRenderPass` calls this before it makes or destroys frame buffers, since a frame
    // buffer must not be destroyed while submitted commands still use it.
    VkResult waitForDeviceIdle();

    void addShader(const std::string& name, std::shared_ptr<effect::VulkanShaderBase> shader);
    std::shared_ptr<effect::VulkanShaderBase> getShader(const std::string& name) const;

    // This and the next three getters lend pointers without passing on ownership. Each is null
    // while its `shared_ptr` is empty: `VulkanRenderPass` tests `getDevice` for that before it
    // destroys anything, and it uses the drawing manager directly when it makes frame buffers, so
    // `setDrawingManager` has to come first.
    VulkanInstance* getInstance() const { return _instance.get(); }
    VulkanDevice* getDevice() const { return _device.get(); }
    VulkanResourceManager* getResourceManager() const { return _resourceManager.get(); }
    VulkanDrawingManager* getDrawingManager() const { return _drawingManager.get(); }
    void setDrawingManager(std::shared_ptr<VulkanDrawingManager> manager);
    std::size_t getSamplerCount() const { return _samplers.size(); }

    /// Whether the first device offers what the engine's shaders need.
    static bool SupportVulkan();

private:
    /// What a device without a low-level context answers for one: nothing.
    static inline const std::shared_ptr<device::IRenderingContext> _NullContext;

    VkResult createVulkanInstance();
    VkResult enumeratePhysicalDevices();
    VkResult handShakeWithDevice();
    void _initializeDefaultGraphicsResources();
    void _checkIfRgbOptimalTileSupported() { _rgbOptimalTileSupported = false; }
    void _destroyCommandPools();

    const device::GraphicsDeviceInfo& _info;
    std::shared_ptr<VulkanInstance> _instance;
    std::shared_ptr<VulkanDevice> _device;
    VkSurfaceKHR _surface = VK_NULL_HANDLE;
    const void* _nativeSurface = nullptr;
    base::toolkit::SizeU _viewSize{0, 0};
    std::shared_ptr<texture::ITexture> _defaultTexture;
    std::vector<const char*> _layerNames;
    std::vector<const char*> _instanceExtensionNames;
    std::vector<const char*> _deviceExtensionNames;
    std::unordered_map<std::string, std::shared_ptr<effect::VulkanShaderBase>> _shaders;
    std::vector<VkCommandPool> _commandPools;
    std::vector<VkPhysicalDevice> _physicalDevices;
    std::unordered_map<std::uint32_t, VkSampler> _samplers;
    std::shared_ptr<VulkanResourceManager> _resourceManager;
    std::shared_ptr<VulkanDrawingManager> _drawingManager;
    std::shared_ptr<content::asset::AssetManager> _assetManager;
    bool _rgbOptimalTileSupported = false;
    device::TextureCache _textureCache;
    std::shared_ptr<device::IRenderTarget> _defaultRenderTarget;
    // Starts as `VK_NOT_READY`, so `getResult` cannot be mistaken for success before `initialize`
    // has run.
    VkResult _result = VK_NOT_READY;
};

}  // namespace orvex::graphics
