#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "geometry/style/IStyle.h"

namespace orvex::graphics::device {
class IGraphicsDevice;
}
namespace orvex::graphics::texture {
class ITexture;
}

namespace orvex::geometry::style {

/// A named collection of styles that share one texture. It takes no lock: fill it, build it (adding
/// it to a set does that), and only read it afterwards.
class IStyles : public base::object::IObject {
public:
    /// An id that is already present keeps its first style.
    virtual void addStyle(std::uint32_t id, std::shared_ptr<IStyle> style) = 0;
    /// Keeps `pattern` alive with the collection.
    virtual void addPattern(std::shared_ptr<pattern::IPattern> pattern) = 0;

    /// Bakes every style into the image. Only the first call does anything.
    virtual void build() = 0;

    /// The size of one texel in texture coordinates.
    virtual const math::Vector2f& getPixelUv() const = 0;
    virtual const std::string& getName() const = 0;

    /// The style under `id`, else the one with the lowest id; empty if the collection has none.
    virtual const std::shared_ptr<IStyle>& getStyle(std::uint32_t id) const = 0;

    /// The widest line body of a palette, or the widest image of an atlas. Valid once built.
    virtual float getMaxWidth() const = 0;

    /// The baked image; empty until built.
    virtual const std::shared_ptr<image::ImageData>& getImage() const = 0;

    /// The device's cached texture of the baked image, made on first use. Frame thread only.
    virtual std::shared_ptr<graphics::texture::ITexture> getTexture(
        graphics::device::IGraphicsDevice* device) const = 0;
    /// Drops that texture from the device's cache. Frame thread only.
    virtual void removeTexture(graphics::device::IGraphicsDevice* device) const = 0;
};

}  // namespace orvex::geometry::style
