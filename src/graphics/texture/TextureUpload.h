#pragma once

#include <memory>

#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::graphics::texture {

/// A new texture that shows `image`, clamped at its edges and without mipmaps. Frame thread only.
std::shared_ptr<ITexture> uploadTexture(device::IGraphicsDevice& device,
                                        const std::shared_ptr<image::ImageData>& image,
                                        SamplerFilterType filter = SamplerFilterType::Linear);

}  // namespace orvex::graphics::texture
