/*
 * Turns an XCB window and its connection into a Vulkan surface, reporting missing input or a
 * missing extension as an error code.
 */
#include "graphics/vulkan/VulkanPlatform.h"

#include <vulkan/vulkan_xcb.h>

namespace orvex::graphics {

VkResult CreatePlatformSurface(VkInstance instance, const void* nativeSurface,
                               VkSurfaceKHR* surface) {
    const auto* native = static_cast<const VulkanXcbSurface*>(nativeSurface);
    if (!native || !native->connection) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    // Extension functions are looked up at run time; the result is null when the instance was
    // created without the surface extension.
    const auto create = reinterpret_cast<PFN_vkCreateXcbSurfaceKHR>(
        vkGetInstanceProcAddr(instance, "vkCreateXcbSurfaceKHR"));
    if (!create) {
        return VK_ERROR_EXTENSION_NOT_PRESENT;
    }
    VkXcbSurfaceCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_XCB_SURFACE_CREATE_INFO_KHR;
    info.connection = native->connection;
    info.window = native->window;
    return create(instance, &info, nullptr, surface);
}

}  // namespace orvex::graphics
