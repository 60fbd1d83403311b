#pragma once

#include <vulkan/vulkan.h>
#include <xcb/xcb.h>

namespace orvex::graphics {

/// What a host hands the Vulkan device as its native surface: an X window and its connection.
/// Point the device information's native layer at one; it must outlive the surface.
struct VulkanXcbSurface {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
};

/// The instance extension that this platform's surfaces need, after "VK_KHR_surface".
inline constexpr char kPlatformSurfaceExtensionName[] = "VK_KHR_xcb_surface";

/// A surface on the window that `nativeSurface` (a `VulkanXcbSurface`) names.
VkResult CreatePlatformSurface(VkInstance instance, const void* nativeSurface,
                               VkSurfaceKHR* surface);

}  // namespace orvex::graphics
