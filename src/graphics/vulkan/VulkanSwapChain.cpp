/*
 * Picks how images reach the screen and keeps the Vulkan swap chain that carries them. Setup runs
 * in a fixed order: the entry points are looked up first, then the surface is asked for formats,
 * capabilities and present modes, and from the answers a present mode, an image count and a
 * transform are chosen. Those choices stay in members until createSwapChain reads them, so setup
 * must succeed before a chain is made. After that a frame acquires an image index, renders, and
 * presents the same index. Resizing means setting a new extent and calling createSwapChain again,
 * which hands the old chain over to the new one.
 */
#include "graphics/vulkan/VulkanSwapChain.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "graphics/vulkan/VulkanDevice.h"
#include "graphics/vulkan/VulkanGraphicsDevice.h"
#include "graphics/vulkan/VulkanInstance.h"

namespace orvex::graphics {

namespace {

// Looked up on the first DeviceEntry call and kept for the later ones.
PFN_vkGetDeviceProcAddr g_gdpa = nullptr;

// Fills a function pointer through the loader. A missing name ends the process, so code after this
// call can use the pointer without a null check.
template <class Function>
void InstanceEntry(Function& to, VkInstance instance, const char* name) {
    to = reinterpret_cast<Function>(vkGetInstanceProcAddr(instance, name));
    if (!to) {
        std::cout << "Unable to locate the vkGetInstanceProcAddr: " << name << std::endl;
        std::exit(-1);
    }
}

// Same contract as InstanceEntry, but the address comes from vkGetDeviceProcAddr and belongs to
// this one device, which spares calls the loader's dispatch.
template <class Function>
void DeviceEntry(Function& to, VkInstance instance, VkDevice device, const char* name) {
    if (!g_gdpa) {
        g_gdpa = reinterpret_cast<PFN_vkGetDeviceProcAddr>(
            vkGetInstanceProcAddr(instance, "vkGetDeviceProcAddr"));
    }
    // If vkGetDeviceProcAddr itself was not found, the result is null and takes the same exit as a
    // missing entry point.
    to = g_gdpa ? reinterpret_cast<Function>(g_gdpa(device, name)) : nullptr;
    if (!to) {
        std::cout << "Unable to locate the vkGetDeviceProcAddr: " << name << std::endl;
        std::exit(-1);
    }
}

}  // namespace

VulkanSwapChain::VulkanSwapChain(VulkanGraphicsDevice* device)
    : _instance(device->getInstance()), _device(device->getDevice()), _graphicsDevice(device) {}

// Destroys the chain only; the surface is left alone. The device must still be alive here.
VulkanSwapChain::~VulkanSwapChain() {
    destroySwapChain();
}

// Each step runs only if the one before it succeeded, because the queries call through pointers
// that createSwapChainExtensions loads. The first failure is what the caller gets back.
VkResult VulkanSwapChain::intializeSwapChain() {
    VkResult result = createSwapChainExtensions();
    if (result == VK_SUCCESS) {
        result = getSupportedFormats();
    }
    if (result == VK_SUCCESS) {
        result = getSurfaceCapabilitiesAndPresentMode();
    }
    // Must follow the queries, since it reads the present modes and capabilities they store. It
    // reports nothing itself, so the result returned is that of the queries.
    managePresentMode();
    return result;
}

// Can only return VK_SUCCESS, because a failed lookup does not come back. The surface functions
// are instance level and the swap chain functions device level, hence the two helpers.
VkResult VulkanSwapChain::createSwapChainExtensions() {
    const VkInstance instance = _instance->getInstance();
    const VkDevice device = _device->getDevice();
    InstanceEntry(_getSurfaceSupport, instance, "vkGetPhysicalDeviceSurfaceSupportKHR");
    InstanceEntry(_getSurfaceCapabilities, instance, "vkGetPhysicalDeviceSurfaceCapabilitiesKHR");
    InstanceEntry(_getSurfaceFormats, instance, "vkGetPhysicalDeviceSurfaceFormatsKHR");
    InstanceEntry(_getSurfacePresentModes, instance, "vkGetPhysicalDeviceSurfacePresentModesKHR");
    InstanceEntry(_destroySurface, instance, "vkDestroySurfaceKHR");
    DeviceEntry(_createSwapchain, instance, device, "vkCreateSwapchainKHR");
    DeviceEntry(_destroySwapchain, instance, device, "vkDestroySwapchainKHR");
    DeviceEntry(_getSwapchainImages, instance, device, "vkGetSwapchainImagesKHR");
    DeviceEntry(_acquireNextImage, instance, device, "vkAcquireNextImageKHR");
    DeviceEntry(_queuePresent, instance, device, "vkQueuePresentKHR");
    return VK_SUCCESS;
}

VkResult VulkanSwapChain::getSupportedFormats() {
    const VkPhysicalDevice physical = _device->getPhysicalDevice();
    const VkSurfaceKHR surface = _graphicsDevice->getSurface();
    std::uint32_t count = 0;
    // The usual Vulkan pair of calls: with a null array it gives the count, with an array it fills
    // it.
    VkResult result = _getSurfaceFormats(physical, surface, &count, nullptr);
    if (result != VK_SUCCESS || count == 0) {
        // A successful query with no formats is turned into an error, so the code below may read
        // element 0.
        return result == VK_SUCCESS ? VK_ERROR_FORMAT_NOT_SUPPORTED : result;
    }
    _surfaceFormats.resize(count);
    result = _getSurfaceFormats(physical, surface, &count, _surfaceFormats.data());
    // The second call may write fewer entries than the first announced, so the list is cut to what
    // was written.
    _surfaceFormats.resize(count);
    // Colours are written as they are meant to show, so a linear format is preferred to sRGB.
    if (count == 1 && _surfaceFormats[0].format == VK_FORMAT_UNDEFINED) {
        // A single VK_FORMAT_UNDEFINED entry means that the surface has no preference, so the
        // format is free to choose.
        _format = VK_FORMAT_B8G8R8A8_UNORM;
    } else if (std::any_of(_surfaceFormats.begin(), _surfaceFormats.end(),
                           [](const VkSurfaceFormatKHR& format) {
                               return format.format == VK_FORMAT_B8G8R8A8_UNORM;
                           })) {
        _format = VK_FORMAT_B8G8R8A8_UNORM;
    } else {
        // Without the preferred format, the first one the surface lists is taken.
        _format = _surfaceFormats[0].format;
    }
    return result;
}

VkResult VulkanSwapChain::getSurfaceCapabilitiesAndPresentMode() {
    const VkPhysicalDevice physical = _device->getPhysicalDevice();
    const VkSurfaceKHR surface = _graphicsDevice->getSurface();
    VkResult result = _getSurfaceCapabilities(physical, surface, &_capabilities);
    if (result != VK_SUCCESS) {
        return result;
    }
    result = _getSurfacePresentModes(physical, surface, &_presentModeCount, nullptr);
    if (result != VK_SUCCESS) {
        return result;
    }
    _presentModes.resize(_presentModeCount);
    result = _getSurfacePresentModes(physical, surface, &_presentModeCount, _presentModes.data());
    _presentModes.resize(_presentModeCount);
    // A width of UINT32_MAX means that the surface takes its size from the swap chain, so the
    // view's size is used. Otherwise the surface dictates the extent, for example 1280 by 720.
    if (_capabilities.currentExtent.width == UINT32_MAX) {
        const base::toolkit::SizeU size = _graphicsDevice->getViewSize();
        _extent = {size.width, size.height};
    } else {
        _extent = _capabilities.currentExtent;
    }
    return result;
}

void VulkanSwapChain::managePresentMode() {
    // FIFO is the one mode that Vulkan requires every presentable surface to support, so it needs
    // no search and serves as the fallback.
    _presentMode = VK_PRESENT_MODE_FIFO_KHR;
    if (!_verticalSync) {
        for (const VkPresentModeKHR mode : _presentModes) {
            // Mailbox ends the search, while immediate is only remembered in case mailbox comes
            // later. The list {IMMEDIATE, FIFO, MAILBOX} gives mailbox; {FIFO, IMMEDIATE} gives
            // immediate.
            if (mode == VK_PRESENT_MODE_MAILBOX_KHR) {
                _presentMode = mode;
                break;
            }
            if (mode == VK_PRESENT_MODE_IMMEDIATE_KHR) {
                _presentMode = mode;
            }
        }
    }
    // One image above the minimum lowers the chance of waiting for the presentation engine. A
    // maximum of 0 means no limit: minimum 2 and maximum 0 give 3, while minimum 2 and maximum 2
    // give 2.
    _desiredImageCount = _capabilities.minImageCount + 1;
    if (_capabilities.maxImageCount > 0 && _capabilities.maxImageCount < _desiredImageCount) {
        _desiredImageCount = _capabilities.maxImageCount;
    }
    // Identity leaves the picture unrotated; where it is not offered, the surface's current
    // transform is kept.
    _preTransform = (_capabilities.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR)
                        ? VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR
                        : _capabilities.currentTransform;
}

VkResult VulkanSwapChain::createSwapChain() {
    // The chain must lie within what the surface allows now, whatever size was asked for.
    if (_getSurfaceCapabilities(_device->getPhysicalDevice(), _graphicsDevice->getSurface(),
                                &_capabilities) == VK_SUCCESS) {
        // A width of 5000 on a surface that allows at most 1920 becomes 1920. If the query fails,
        // the extent is used as it was set.
        _extent.width = std::clamp(_extent.width, _capabilities.minImageExtent.width,
                                   _capabilities.maxImageExtent.width);
        _extent.height = std::clamp(_extent.height, _capabilities.minImageExtent.height,
                                    _capabilities.maxImageExtent.height);
    }
    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = _graphicsDevice->getSurface();
    info.minImageCount = _desiredImageCount;
    info.imageFormat = _format;
    info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    info.imageExtent = _extent;
    info.imageArrayLayers = 1;
    // The images can be rendered to and can also be the target of copies or clears.
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = _preTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    info.presentMode = _presentMode;
    info.clipped = VK_TRUE;
    // Naming the old chain lets the driver reuse its resources. It is null on the first call,
    // which Vulkan accepts.
    info.oldSwapchain = _swapChain;
    VkSwapchainKHR created = VK_NULL_HANDLE;
    VkResult result = _createSwapchain(_device->getDevice(), &info, nullptr, &created);
    if (result != VK_SUCCESS) {
        // The member still holds the old handle here, so that chain is destroyed later and does
        // not leak.
        return result;
    }
    // Only now may the old chain go, since the create call above still referred to it. The new
    // handle must be stored afterwards, because destroySwapChain acts on the member and clears it.
    destroySwapChain();
    _swapChain = created;
    // The driver may create more images than were asked for, so the real count is read back.
    return _getSwapchainImages(_device->getDevice(), _swapChain, &_swapChainImageCount, nullptr);
}

// May be called repeatedly: the handle is cleared, so a second call does nothing. The null check
// also covers a chain that was never made, when the function pointer may still be null.
void VulkanSwapChain::destroySwapChain() {
    if (_swapChain != VK_NULL_HANDLE) {
        _destroySwapchain(_device->getDevice(), _swapChain, nullptr);
        _swapChain = VK_NULL_HANDLE;
    }
}

// Needs a chain from createSwapChain, which also stored the count. The images belong to the chain
// and become invalid with it, so they must be fetched again after each new chain.
void VulkanSwapChain::getSwapChainImages(std::vector<VkImage>& images) {
    std::uint32_t count = _swapChainImageCount;
    images.resize(count);
    _getSwapchainImages(_device->getDevice(), _swapChain, &count, images.data());
    images.resize(count);
}

// Waits without a time limit for an index. The image may be drawn to only once the semaphore is
// signalled. The result is passed on unchanged, so the caller sees VK_ERROR_OUT_OF_DATE_KHR and
// VK_SUBOPTIMAL_KHR and can rebuild the chain.
VkResult VulkanSwapChain::acquireNextImage(VkSemaphore semaphore, std::uint32_t* index) {
    return _acquireNextImage(_device->getDevice(), _swapChain, UINT64_MAX, semaphore,
                             VK_NULL_HANDLE, index);
}

// The index must come from acquireNextImage, and the rendering work must signal the semaphore, or
// presentation has nothing to wait for. As with acquiring, the raw result tells the caller when
// the chain no longer fits the surface.
VkResult VulkanSwapChain::present(VkQueue queue, std::uint32_t index, VkSemaphore wait) {
    VkPresentInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &wait;
    info.swapchainCount = 1;
    info.pSwapchains = &_swapChain;
    info.pImageIndices = &index;
    return _queuePresent(queue, &info);
}

}  // namespace orvex::graphics
