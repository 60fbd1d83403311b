#include "graphics/factory/GraphicsFactory.h"

#include <utility>

#include "graphics/gles/GraphicsDevice.h"

namespace orvex::graphics::factory {

std::shared_ptr<device::IGraphicsDevice> CreateGraphicsDevice(
    const device::GraphicsDeviceInfo& info,
    std::shared_ptr<content::asset::AssetManager> assetManager) {
    return std::make_shared<device::GraphicsDevice>(info, std::move(assetManager));
}

}  // namespace orvex::graphics::factory
