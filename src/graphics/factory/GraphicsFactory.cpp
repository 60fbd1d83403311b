/*
 * Chooses the device class from the type in `info` and constructs it. Metal is tested first, then
 * Vulkan where it is compiled in, and whatever is left becomes the OpenGL ES device.
 */
#include "graphics/factory/GraphicsFactory.h"

#include <utility>

#include "graphics/device/GraphicsDeviceInfo.h"
#include "graphics/gles/GraphicsDevice.h"
#include "graphics/metal/MetalGraphicsDevice.h"
#ifdef ORVEX_WITH_VULKAN
#include "graphics/vulkan/VulkanGraphicsDevice.h"
#include "graphics/vulkan/VulkanPlatform.h"
#endif

namespace orvex::graphics::factory {

#ifdef ORVEX_WITH_VULKAN
// The platform's own surface extension stands where a host of another platform names its own.
const std::vector<const char*> instanceExtensionNames = {"VK_KHR_surface",
                                                         kPlatformSurfaceExtensionName};
// These lists are filled during static initialisation, so static initialisers in other source
// files must not rely on them or create a Vulkan device.
const std::vector<const char*> deviceExtensionNames = {"VK_KHR_swapchain", "VK_KHR_maintenance1"};
const std::vector<const char*> layerIds = {};
#endif

std::shared_ptr<device::IGraphicsDevice> CreateGraphicsDevice(
    const device::GraphicsDeviceInfo& info,
    std::shared_ptr<content::asset::AssetManager> assetManager) {
    // Each branch returns at once, so `assetManager` is moved from a single time.
    if (info.renderer.deviceType == device::GraphicsDeviceType::Metal) {
        return std::make_shared<MetalGraphicsDevice>(info, std::move(assetManager));
    }
#ifdef ORVEX_WITH_VULKAN
    if (info.renderer.deviceType == device::GraphicsDeviceType::Vulkan) {
        return std::make_shared<VulkanGraphicsDevice>(
            layerIds, instanceExtensionNames, deviceExtensionNames, info, std::move(assetManager));
    }
#endif
    return std::make_shared<device::GraphicsDevice>(info, std::move(assetManager));
}

}  // namespace orvex::graphics::factory
