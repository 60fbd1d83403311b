/*
 * Creates the fallback texture and caches uploaded textures by bitmap, both through
 * `uploadTexture`.
 */
#include "graphics/device/DeviceTextures.h"

#include "content/asset/AssetManager.h"
#include "graphics/texture/TextureUpload.h"
#include "image/ImageData.h"

namespace orvex::graphics::device {

using texture::uploadTexture;

namespace {

constexpr char kDefaultTexturePath[] = "svc/images/grid_32x32.png";
constexpr std::uint32_t kWhiteTextureSide = 2;

}  // namespace

std::shared_ptr<texture::ITexture> MakeDefaultTexture(IGraphicsDevice& device,
                                                      content::asset::AssetManager& assets) {
    const auto grid = assets.getImageDataResource(kDefaultTexturePath, false);
    // Without the packaged image a 2 by 2 bitmap is filled in memory, so the fallback does not
    // depend on the bundle.
    if (!assets.isNullData(grid)) {
        return uploadTexture(
            device, grid,
            SamplerType::Uniform(SamplerFilterType::Nearest, SamplerWrapType::Repeat));
    }
    const auto white = std::make_shared<image::ImageData>(kWhiteTextureSide, kWhiteTextureSide,
                                                          image::PixelFormat::RGB);
    white->fillColor(image::Color());
    return uploadTexture(device, white, SamplerType::Uniform(SamplerFilterType::Linear));
}

const std::shared_ptr<texture::ITexture>& TextureCache::get(
    IGraphicsDevice& device, const Image& image, const SamplerType& sampler, bool perFrameStaging,
    base::concurrency::MemoryBudget* memory) {
    // The key is the pointer, not the pixels: two equal bitmaps get two textures. On a hit the
    // sampler, staging and memory arguments are ignored, so the first request decides them.
    auto entry = _textures.find(image);
    if (entry == _textures.end()) {
        // The upload runs before the insertion, so an exception from it leaves no entry behind.
        entry =
            _textures.emplace(image, uploadTexture(device, image, sampler, perFrameStaging, memory))
                .first;
    }
    return entry->second;
}

}  // namespace orvex::graphics::device
