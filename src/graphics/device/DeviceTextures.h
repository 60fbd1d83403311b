#pragma once

#include <memory>
#include <unordered_map>

#include "graphics/device/IGraphicsDevice.h"

namespace orvex::content::asset {
class AssetManager;
}

namespace orvex::graphics::device {

/// The texture that a device binds where none was given: the packaged grid, or plain white if the
/// bundle lacks it.
std::shared_ptr<texture::ITexture> MakeDefaultTexture(IGraphicsDevice& device,
                                                      content::asset::AssetManager& assets);

/// One texture per bitmap object. Keeps both alive until the entry is removed.
class TextureCache {
public:
    using Image = std::shared_ptr<image::ImageData>;

    /// Makes and fills the texture at the first request, held in `memory` as the device's
    /// `createTexture2D` has it. The reference lasts as long as the entry.
    const std::shared_ptr<texture::ITexture>& get(IGraphicsDevice& device, const Image& image,
                                                  const SamplerType& sampler, bool perFrameStaging,
                                                  base::concurrency::MemoryBudget* memory);

    void remove(const Image& image) { _textures.erase(image); }
    void clear() { _textures.clear(); }

private:
    std::unordered_map<Image, std::shared_ptr<texture::ITexture>> _textures;
};

}  // namespace orvex::graphics::device
