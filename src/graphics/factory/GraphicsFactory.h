#pragma once

#include <memory>

#include "graphics/GraphicsFwd.h"

namespace orvex::content::asset {
class AssetManager;
}

namespace orvex::graphics::factory {

/// The device that `info` asks for, not yet initialised. `info` must outlive it.
///
/// OpenGL ES is the only kind that this build can make; its `initialize` refuses the others.
std::shared_ptr<device::IGraphicsDevice> CreateGraphicsDevice(
    const device::GraphicsDeviceInfo& info,
    std::shared_ptr<content::asset::AssetManager> assetManager);

}  // namespace orvex::graphics::factory
