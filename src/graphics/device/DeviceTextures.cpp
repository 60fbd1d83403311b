#include "graphics/device/DeviceTextures.h"

#include <utility>

#include "content/asset/AssetManager.h"
#include "graphics/texture/ITexture.h"
#include "image/ImageData.h"

namespace orvex::graphics::device {

namespace {

constexpr char kDefaultTexturePath[] = "svc/images/grid_32x32.png";
constexpr std::uint32_t kWhiteTextureSide = 2;

std::shared_ptr<texture::ITexture> MakeTexture(IGraphicsDevice& device,
                                               const std::shared_ptr<image::ImageData>& image,
                                               const SamplerType& sampler,
                                               bool perFrameStaging = false) {
    auto texture = device.createTexture2D(static_cast<int>(image->getWidth()),
                                          static_cast<int>(image->getHeight()),
                                          image->getPixelFormat(), sampler, perFrameStaging);
    texture->upload(image);
    return texture;
}

}  // namespace

std::shared_ptr<texture::ITexture> MakeDefaultTexture(IGraphicsDevice& device,
                                                      content::asset::AssetManager& assets) {
    const auto grid = assets.getImageDataResource(kDefaultTexturePath, false);
    if (!assets.isNullData(grid)) {
        return MakeTexture(
            device, grid,
            SamplerType::Uniform(SamplerFilterType::Nearest, SamplerWrapType::Repeat));
    }
    const auto white = std::make_shared<image::ImageData>(kWhiteTextureSide, kWhiteTextureSide,
                                                          image::PixelFormat::RGB);
    white->fillColor(image::Color());
    return MakeTexture(device, white, SamplerType::Uniform(SamplerFilterType::Linear));
}

const std::shared_ptr<texture::ITexture>& TextureCache::get(IGraphicsDevice& device,
                                                            const Image& image,
                                                            const SamplerType& sampler,
                                                            bool perFrameStaging) {
    auto entry = _textures.find(image);
    if (entry == _textures.end()) {
        entry =
            _textures.emplace(image, MakeTexture(device, image, sampler, perFrameStaging)).first;
    }
    return entry->second;
}

}  // namespace orvex::graphics::device
