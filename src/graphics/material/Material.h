/*
 * Implements the material interface on two small maps, one for textures and one for colours, which
 * the getters expose by reference without copying.
 */
#pragma once

#include "base/object/ObjectBase.h"
#include "graphics/material/IMaterial.h"

namespace orvex::graphics::material {

class Material final : public base::object::ObjectBase<IMaterial> {
public:
    Material();

    void addTexture(texture::TextureLayer layer,
                    std::shared_ptr<texture::ITexture> texture) override;
    const std::shared_ptr<texture::ITexture>& getTexture(
        texture::TextureLayer layer) const override;
    void removeTexture(texture::TextureLayer layer) override { _textures.erase(layer); }
    void setParameter(MaterialType type, const math::Vector4f& value) override;
    math::Vector4f getParameter(MaterialType type) const override;
    const Textures& getTextures() const override { return _textures; }
    const ParameterValues& getParameterValues() const override { return _parameterValues; }
    void reset() override { _textures.clear(); }

private:
    // Holds no empty pointers, as `addTexture` skips them, so code that walks the map need not
    // test for them.
    Textures _textures;
    // Contains the diffuse colour from construction on; `reset` does not touch it.
    ParameterValues _parameterValues;
};

}  // namespace orvex::graphics::material
