#pragma once

#include <cstdint>
#include <memory>

#include "base/object/IObject.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::graphics::texture {

/// A two-dimensional texture. Texture coordinate v = 0 is the first row of the uploaded image.
/// Frame thread only, the last release included.
class ITexture : public base::object::IObject {
public:
    /// Replaces the content. The image must fit the texture and have its pixel format.
    virtual void upload(const std::shared_ptr<image::ImageData>& image) = 0;

    /// Writes the image with its first pixel at texel (x, y). Throws `std::logic_error` for an
    /// image of another pixel format.
    virtual void uploadPartially(const std::shared_ptr<image::ImageData>& image, int x, int y) = 0;

    /// The device's name for the texture; 0 if it has none.
    virtual std::uint32_t getHandle() const = 0;

    virtual std::uint32_t getWidth() const = 0;
    virtual std::uint32_t getHeight() const = 0;
    virtual void setUseMipmap(bool useMipmap) = 0;
    virtual bool getUseMipmap() const = 0;
};

}  // namespace orvex::graphics::texture
