/*
 * Wraps one Vulkan swap chain together with the surface properties it is built from. Call
 * intializeSwapChain first, adjust the extent if needed, then call createSwapChain; images can be
 * fetched, acquired and presented only after that. The getters report the current choices, which
 * may change when setup or creation runs again.
 */
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace orvex::graphics {

class VulkanDevice;
class VulkanGraphicsDevice;
class VulkanInstance;

/// The presentation chain on the device's surface.
class VulkanSwapChain {
public:
    // Keeps plain pointers to the graphics device, its instance and its device. None are owned,
    // and they must outlive this object, whose destructor still uses the device.
    explicit VulkanSwapChain(VulkanGraphicsDevice* device);
    ~VulkanSwapChain();
    VulkanSwapChain(const VulkanSwapChain&) = delete;
    VulkanSwapChain& operator=(const VulkanSwapChain&) = delete;

    /// Entry points, format, capabilities and present mode. Ends the process if the loader lacks
    /// an entry point.
    VkResult intializeSwapChain();
    VkResult createSwapChainExtensions();
    VkResult getSupportedFormats();
    VkResult getSurfaceCapabilitiesAndPresentMode();
    void managePresentMode();

    /// The new chain replaces the old one, which is then destroyed.
    VkResult createSwapChain();
    void destroySwapChain();
    void getSwapChainImages(std::vector<VkImage>& images);

    VkResult acquireNextImage(VkSemaphore semaphore, std::uint32_t* index);
    VkResult present(VkQueue queue, std::uint32_t index, VkSemaphore wait);

    // Takes effect at the next createSwapChain, which may clamp it. Set it after the capability
    // query, which overwrites the extent.
    void setSwapChainExtent(std::uint32_t width, std::uint32_t height) {
        _extent = {width, height};
    }
    VkExtent2D getSwapChainExtent() const { return _extent; }
    std::uint32_t getSwapChainImageCount() const { return _swapChainImageCount; }
    VkSwapchainKHR getSwapchain() const { return _swapChain; }
    VkFormat getFormat() const { return _format; }
    VkPresentModeKHR getPresentMode() const { return _presentMode; }
    std::uint32_t getDesiredImageCount() const { return _desiredImageCount; }

private:
    // These pointers are null until createSwapChainExtensions has run.
    PFN_vkQueuePresentKHR _queuePresent = nullptr;
    PFN_vkAcquireNextImageKHR _acquireNextImage = nullptr;
    PFN_vkGetPhysicalDeviceSurfaceSupportKHR _getSurfaceSupport = nullptr;
    PFN_vkGetPhysicalDeviceSurfaceCapabilitiesKHR _getSurfaceCapabilities = nullptr;
    PFN_vkGetPhysicalDeviceSurfaceFormatsKHR _getSurfaceFormats = nullptr;
    PFN_vkGetPhysicalDeviceSurfacePresentModesKHR _getSurfacePresentModes = nullptr;
    PFN_vkDestroySurfaceKHR _destroySurface = nullptr;
    PFN_vkCreateSwapchainKHR _createSwapchain = nullptr;
    PFN_vkDestroySwapchainKHR _destroySwapchain = nullptr;
    PFN_vkGetSwapchainImagesKHR _getSwapchainImages = nullptr;

    // The number of images the driver really made, as opposed to the number asked for in
    // _desiredImageCount.
    std::uint32_t _swapChainImageCount = 0;
    std::uint32_t _presentModeCount = 0;
    std::uint32_t _desiredImageCount = 0;
    std::vector<VkSurfaceFormatKHR> _surfaceFormats;
    std::vector<VkPresentModeKHR> _presentModes;
    // Undefined until getSupportedFormats succeeds.
    VkFormat _format = VK_FORMAT_UNDEFINED;
    // Null means that there is no chain; destroySwapChain relies on this.
    VkSwapchainKHR _swapChain = VK_NULL_HANDLE;
    VkExtent2D _extent{0, 0};
    VkPresentModeKHR _presentMode = VK_PRESENT_MODE_FIFO_KHR;
    // Read during setup and refreshed by createSwapChain, though the image count and transform
    // derived from it change only in managePresentMode.
    VkSurfaceCapabilitiesKHR _capabilities{};
    VkSurfaceTransformFlagBitsKHR _preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    VulkanInstance* _instance;
    VulkanDevice* _device;
    VulkanGraphicsDevice* _graphicsDevice;
    // While true, presentation stays with FIFO; the mode list is searched only when this is false.
    bool _verticalSync = true;
};

}  // namespace orvex::graphics
