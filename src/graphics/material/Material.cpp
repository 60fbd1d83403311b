/*
 * Keeps a material's textures by layer and its colours by type. Looking up an absent entry is no
 * error: it gives an empty pointer or a zero vector.
 */
#include "graphics/material/Material.h"

#include <stdexcept>
#include <utility>

namespace orvex::graphics::material {

using texture::ITexture;
using texture::TextureLayer;

Material::Material() {
    _parameterValues.set(MaterialType::DiffuseColor, {1.0f, 1.0f, 1.0f, 1.0f});
}

void Material::addTexture(TextureLayer layer, std::shared_ptr<ITexture> texture) {
    if (getTexture(layer)) {
        throw std::runtime_error("exist texture already");
    }
    // An empty texture is not stored, so replacing a layer's texture with null simply clears the
    // layer.
    if (texture) {
        _textures.set(layer, std::move(texture));
    }
}

const std::shared_ptr<ITexture>& Material::getTexture(TextureLayer layer) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::shared_ptr<ITexture> none;
    const auto* texture = _textures.find(layer);
    return texture ? *texture : none;
}

void Material::setParameter(MaterialType type, const math::Vector4f& value) {
    _parameterValues.set(type, value);
}

math::Vector4f Material::getParameter(MaterialType type) const {
    const auto* value = _parameterValues.find(type);
    return value ? *value : math::Vector4f::Zero();
}

}  // namespace orvex::graphics::material
