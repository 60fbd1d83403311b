#pragma once

#include <string_view>

#include "graphics/GraphicsTypes.h"

namespace orvex::app::config::builder {

/// The words of technique and effect documents. A word must match exactly, case included; any other
/// word, and a missing one, gives the value named with each table.
class RenderingWords {
public:
    /// Otherwise `Nearest`.
    static graphics::SamplerFilterType GetSamplerFilterType(std::string_view word);
    /// Otherwise `ClampToEdge`.
    static graphics::SamplerWrapType GetSamplerWrapType(std::string_view word);
    /// Otherwise `Full`.
    static graphics::effect::ScreenLayout GetScreenLayout(std::string_view word);
    /// Otherwise `LessEqual`.
    static graphics::CompareMode GetCompareMode(std::string_view word);
    /// Otherwise `Set`.
    static graphics::StencilOperation GetStencilOperation(std::string_view word);
    /// Otherwise `DestinationAlpha`.
    static graphics::BlendFactor GetBlendFactor(std::string_view word);
    /// Otherwise `Add`.
    static graphics::BlendMode GetBlendMode(std::string_view word);
    /// Otherwise `None`.
    static graphics::texture::TextureLayer GetTextureLayer(std::string_view word);
    /// Otherwise `Back`.
    static graphics::CullFaceType GetCullMode(std::string_view word);
};

}  // namespace orvex::app::config::builder
