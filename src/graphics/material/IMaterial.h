#pragma once

#include <cstdint>
#include <memory>

#include "base/object/IObject.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/SmallMap.h"
#include "math/algebra/Vector4.h"

namespace orvex::graphics::material {

/// The colours of a material, numbered as the effect parameters that they feed.
enum class MaterialType : std::uint32_t {
    DiffuseColor = 1001,
    AmbientColor = 1002,
    SpecularColor = 1003,
};

/// The textures and colours that a renderable draws with. Must not change while a frame draws it.
class IMaterial : public base::object::IObject {
public:
    using Textures = SmallMap<texture::TextureLayer, std::shared_ptr<texture::ITexture>>;
    using ParameterValues = SmallMap<MaterialType, math::Vector4f>;

    /// Throws `std::runtime_error` if the layer has a texture already.
    virtual void addTexture(texture::TextureLayer layer,
                            std::shared_ptr<texture::ITexture> texture) = 0;

    /// Empty if the layer has none.
    virtual const std::shared_ptr<texture::ITexture>& getTexture(
        texture::TextureLayer layer) const = 0;
    virtual void removeTexture(texture::TextureLayer layer) = 0;

    /// Makes `texture` the layer's texture, whether or not it had one.
    void replaceTexture(texture::TextureLayer layer,
                        const std::shared_ptr<texture::ITexture>& texture) {
        if (getTexture(layer) != texture) {
            removeTexture(layer);
            addTexture(layer, texture);
        }
    }

    virtual void setParameter(MaterialType type, const math::Vector4f& value) = 0;

    /// Zero for a colour that was never set. The diffuse colour starts as opaque white.
    virtual math::Vector4f getParameter(MaterialType type) const = 0;

    virtual const Textures& getTextures() const = 0;
    virtual const ParameterValues& getParameterValues() const = 0;

    /// Removes the textures; the colours stay.
    virtual void reset() = 0;
};

}  // namespace orvex::graphics::material
