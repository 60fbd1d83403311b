#pragma once

#include <memory>
#include <vector>

#include "graphics/GraphicsFwd.h"

namespace orvex::content::asset {
class AssetManager;
}

namespace orvex::graphics::factory {

#ifdef ORVEX_WITH_VULKAN
/// What the Vulkan device is made with: no layers, the surface extensions of this platform, and
/// the swap chain.
extern const std::vector<const char*> instanceExtensionNames;
extern const std::vector<const char*> deviceExtensionNames;
extern const std::vector<const char*> layerIds;
#endif

/// The device that `info` asks for, not yet initialised. `info` must outlive it.
///
/// Device type 3 is the Metal device, over the GPU device and layer that `info` names. Type 2 is
/// the Vulkan device, where the build has it; every other type is OpenGL ES,
/// whose `initialize` refuses the types that it is not.
std::shared_ptr<device::IGraphicsDevice> CreateGraphicsDevice(
    const device::GraphicsDeviceInfo& info,
    std::shared_ptr<content::asset::AssetManager> assetManager);

}  // namespace orvex::graphics::factory
