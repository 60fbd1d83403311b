#pragma once

#include <memory>

#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"

namespace orvex::base::concurrency {
class MemoryBudget;
}

namespace orvex::image {
class ImageData;
}

namespace orvex::graphics::texture {

/// A new texture that shows `image`, held in `memory` as the device's `createTexture2D` has it.
/// Frame thread only.
std::shared_ptr<ITexture> uploadTexture(device::IGraphicsDevice& device,
                                        const std::shared_ptr<image::ImageData>& image,
                                        const SamplerType& sampler, bool perFrameStaging = false,
                                        base::concurrency::MemoryBudget* memory = nullptr);

/// The same, clamped at its edges and without mipmaps.
std::shared_ptr<ITexture> uploadTexture(device::IGraphicsDevice& device,
                                        const std::shared_ptr<image::ImageData>& image,
                                        SamplerFilterType filter = SamplerFilterType::Linear);

}  // namespace orvex::graphics::texture
