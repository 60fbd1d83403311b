#pragma once

#include <memory>

#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::graphics::texture {

/// A new texture that shows `image`. Frame thread only.
std::shared_ptr<ITexture> uploadTexture(device::IGraphicsDevice& device,
                                        const std::shared_ptr<image::ImageData>& image,
                                        const SamplerType& sampler, bool perFrameStaging = false);

/// The same, clamped at its edges and without mipmaps.
std::shared_ptr<ITexture> uploadTexture(device::IGraphicsDevice& device,
                                        const std::shared_ptr<image::ImageData>& image,
                                        SamplerFilterType filter = SamplerFilterType::Linear);

}  // namespace orvex::graphics::texture
