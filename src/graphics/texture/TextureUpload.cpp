/*
 * Makes a device texture to the size and pixel format of an image and fills it at once. The
 * overload that takes a filter turns it into a sampler and goes through the full one.
 */
#include "graphics/texture/TextureUpload.h"

#include "graphics/device/IGraphicsDevice.h"
#include "graphics/texture/ITexture.h"
#include "image/ImageData.h"

namespace orvex::graphics::texture {

std::shared_ptr<ITexture> uploadTexture(device::IGraphicsDevice& device,
                                        const std::shared_ptr<image::ImageData>& image,
                                        const SamplerType& sampler, bool perFrameStaging,
                                        base::concurrency::MemoryBudget* memory) {
    // Width, height and format come from the image itself, so the upload below meets the texture's
    // contract. The image is dereferenced first and must not be null.
    auto texture = device.createTexture2D(
        static_cast<int>(image->getWidth()), static_cast<int>(image->getHeight()),
        image->getPixelFormat(), sampler, perFrameStaging, memory);
    texture->upload(image);
    return texture;
}

std::shared_ptr<ITexture> uploadTexture(device::IGraphicsDevice& device,
                                        const std::shared_ptr<image::ImageData>& image,
                                        SamplerFilterType filter) {
    return uploadTexture(device, image, SamplerType::Uniform(filter));
}

}  // namespace orvex::graphics::texture
