#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/device/StencilState.h"
#include "graphics/effect/IGraphicsCommand.h"
#include "math/algebra/Vector4.h"

namespace orvex::graphics::effect {

/// Draws what a view collected for a list of layers, with one shader program and one set of states.
class IEffectPass : public IGraphicsCommand {
public:
    struct ColorMask {
        bool red = true;
        bool green = true;
        bool blue = true;
        bool alpha = true;
    };

    /// The default replaces the destination, which is blending switched off.
    struct BlendState {
        BlendFactor sourceColor = BlendFactor::One;
        BlendFactor destinationColor = BlendFactor::Zero;
        BlendFactor sourceAlpha = BlendFactor::One;
        BlendFactor destinationAlpha = BlendFactor::Zero;
        BlendMode colorMode = BlendMode::Add;
        BlendMode alphaMode = BlendMode::Add;

        bool operator==(const BlendState&) const = default;
    };

    struct DepthTest {
        CompareMode compare = CompareMode::Always;
        bool write = false;
    };

    struct LayerInfo {
        std::string name;
        std::int32_t order = 0;  ///< Layers are drawn in ascending order.
        /// For a category of a map's style, where its layer stands among the map's layers, the
        /// maps made later after those made before: of layers of equal order, those with a place
        /// are drawn in the order of their places, whenever their styles came.
        std::optional<std::uint64_t> place = {};

        bool operator==(std::string_view layerName) const { return name == layerName; }
    };

    virtual void setColorMasks(const ColorMask& mask) = 0;
    virtual void setCulling(CullFaceType faces) = 0;
    virtual void setBlendState(const BlendState& state) = 0;
    virtual void setBlendColor(const math::Vector4f& color) = 0;
    virtual void setDepthTest(const DepthTest& test) = 0;
    virtual void setStencilState(const device::StencilState& state) = 0;

    /// A name that is listed already is logged and refused. A layer with a place goes before the
    /// first listed of equal order whose place comes after its own; the rest go last.
    virtual void addLayerInfo(const LayerInfo& layer) = 0;
    virtual void removeLayerInfo(const std::string& layerName) = 0;

    /// In drawing order as of the last frame, with the layers added since where they went.
    virtual const std::vector<LayerInfo>& getLayerInfos() const = 0;

    /// What everything in the pass samples in a layer: a target's colour texture, or a texture.
    /// Either replaces the other.
    virtual void setReadRenderTarget(texture::TextureLayer layer,
                                     std::shared_ptr<device::IRenderTarget> target) = 0;
    virtual void setTexture(texture::TextureLayer layer,
                            std::shared_ptr<texture::ITexture> texture) = 0;
    virtual std::shared_ptr<device::IRenderTarget> getReadRenderTarget(
        texture::TextureLayer layer) const = 0;
};

}  // namespace orvex::graphics::effect
