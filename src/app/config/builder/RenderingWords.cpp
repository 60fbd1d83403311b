/*
 * Translates the words of rendering documents into engine enums, one table per enum. Each method
 * hands LookUp the word, a fallback and the table, and keeps no state. As an unknown word yields
 * the fallback without a message, a misspelt word looks just like a missing one to the caller.
 */
#include "app/config/builder/RenderingWords.h"

#include "app/config/builder/Words.h"

namespace orvex::app::config::builder {

// "Nearest" is not in the table and arrives at Nearest through the fallback. Lower-case "linear"
// does so too, as case counts.
graphics::SamplerFilterType RenderingWords::GetSamplerFilterType(std::string_view word) {
    using enum graphics::SamplerFilterType;
    return LookUp(word, Nearest, {{"Linear", Linear}});
}

// "Repeat" is the one word that changes the result.
graphics::SamplerWrapType RenderingWords::GetSamplerWrapType(std::string_view word) {
    using enum graphics::SamplerWrapType;
    return LookUp(word, ClampToEdge, {{"Repeat", Repeat}});
}

// A screen quad without a "layout" key passes an empty word and so covers the full screen.
graphics::effect::ScreenLayout RenderingWords::GetScreenLayout(std::string_view word) {
    using enum graphics::effect::ScreenLayout;
    return LookUp(word, Full,
                  {{"left", Left},
                   {"right", Right},
                   {"top", Top},
                   {"bottom", Bottom},
                   {"top_left", TopLeft},
                   {"top_right", TopRight},
                   {"bottom_left", BottomLeft},
                   {"bottom_right", BottomRight}});
}

// This table serves both the depth test and the stencil test, so a change of the fallback alters
// both.
graphics::CompareMode RenderingWords::GetCompareMode(std::string_view word) {
    using enum graphics::CompareMode;
    return LookUp(word, LessEqual,
                  {{"always", Always},
                   {"equal", Equal},
                   {"greater", Greater},
                   {"greater_equal", GreaterEqual},
                   {"less", Less},
                   {"less_equal", LessEqual},
                   {"never", Never},
                   {"not_equal", NotEqual}});
}

graphics::StencilOperation RenderingWords::GetStencilOperation(std::string_view word) {
    using enum graphics::StencilOperation;
    return LookUp(word, Set,
                  {{"dcrement_saturate", DecrementSaturate},
                   {"decrement_wrap", DecrementWrap},
                   {"increment_saturate", IncrementSaturate},
                   {"increment_wrap", IncrementWrap},
                   {"invert", Invert},
                   {"keep", Keep},
                   {"set", Set},
                   {"zero", Zero}});
}

// A blend group that leaves out "source" or "dest" gets DestinationAlpha there, not One or Zero,
// so both are best written out.
graphics::BlendFactor RenderingWords::GetBlendFactor(std::string_view word) {
    using enum graphics::BlendFactor;
    return LookUp(word, DestinationAlpha,
                  {{"destination_alpha", DestinationAlpha},
                   {"destination_color", DestinationColor},
                   {"one", One},
                   {"one_minus_destination_alpha", OneMinusDestinationAlpha},
                   {"one_minus_destination_color", OneMinusDestinationColor},
                   {"one_minus_source_alpha", OneMinusSourceAlpha},
                   {"one_minus_source_color", OneMinusSourceColor},
                   {"source_alpha", SourceAlpha},
                   {"source_color", SourceColor},
                   {"zero", Zero}});
}

// "add" needs no entry, since the fallback already gives Add.
graphics::BlendMode RenderingWords::GetBlendMode(std::string_view word) {
    using enum graphics::BlendMode;
    return LookUp(word, Add,
                  {{"subtract", Subtract},
                   {"reverse_subtract", ReverseSubtract},
                   {"min", Min},
                   {"max", Max}});
}

// BindReadTargets looks up its layer names here. A name added to its list also needs an entry in
// this table, or its target is set on layer None.
graphics::texture::TextureLayer RenderingWords::GetTextureLayer(std::string_view word) {
    using enum graphics::texture::TextureLayer;
    return LookUp(word, None,
                  {{"screen", Screen},
                   {"decal", Decal},
                   {"depthTexture", Depth},
                   {"diffuse", Diffuse},
                   {"diffuse2", Diffuse2},
                   {"diffuse3", Diffuse3},
                   {"diffuse4", Diffuse4}});
}

// A missing "cull" culls back faces, so a two-sided pass has to say "none". "frontAndBack" stays a
// value of its own here, distinct from None.
graphics::CullFaceType RenderingWords::GetCullMode(std::string_view word) {
    using enum graphics::CullFaceType;
    return LookUp(word, Back, {{"none", None}, {"front", Front}, {"frontAndBack", FrontAndBack}});
}

}  // namespace orvex::app::config::builder
