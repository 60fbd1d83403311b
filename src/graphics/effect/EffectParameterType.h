#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace orvex::graphics::effect {

/// The shader uniforms that the engine feeds; `PaletteInfo` is "u_palette_info" in a shader. The
/// range in which a value lies says where it comes from. Ranges include their ends.
enum class EffectParameterType : std::uint32_t {
    // Textures, fed from the material's texture of the layer with the same value.
    TextureBegin = 0,
    ScreenTexture = 0,
    DecalTexture = 1,
    DepthTexture = 2,
    DiffuseTexture = 3,
    DiffuseTexture2 = 4,
    DiffuseTexture3 = 5,
    DiffuseTexture4 = 6,
    TextureEnd = 6,

    // Computed by the pass from the view and the model transform.
    ReservedParameterBegin = 10,
    Mvp = 10,
    PureM = 11,
    M = 12,
    P = 13,
    V = 14,
    Mv = 15,
    Vp = 16,
    Translation = 17,
    Scale = 18,
    RefCenter = 20,
    InvP = 21,
    InvV = 22,
    DecalRefZAndClipScale = 23,
    ExtrudeWeight = 30,
    TexelIncrement = 31,
    Viewport = 32,
    CameraLense = 34,
    ViewDirection = 35,
    LightDirection = 36,
    IndexVec = 37,
    Index1 = 38,
    Index2 = 39,
    ReservedParameterEnd = 100,

    // Samplers, on devices that bind them apart from their textures.
    SamplerBegin = 200,
    ScreenSampler = 200,
    DecalSampler = 201,
    DepthSampler = 202,
    DiffuseSampler = 203,
    DiffuseSampler2 = 204,
    DiffuseSampler3 = 205,
    DiffuseSampler4 = 206,
    SamplerEnd = 206,

    // Colours of the renderable's material.
    MaterialBegin = 1001,
    DiffuseColor = 1001,
    AmbientColor = 1002,
    SpecularColor = 1003,
    MaterialEnd = 2000,

    // Vectors of the renderable.
    VectorParameterBegin = 2001,
    PixelRotation = 2001,
    PixelTranslationScale = 2002,
    PixelAnchor = 2003,
    PaletteInfo = 2004,
    SpriteSpace = 2005,
    VectorParameterEnd = 3000,

    // Matrices of the renderable.
    MatrixParameterBegin = 3001,
    PixelMatrix = 3001,
    RMatrix = 3002,
    SpriteMatrix = 3003,
    MatrixParameterEnd = 4000,

    // Vectors of the view.
    ViewVectorParameterBegin = 4001,
    ViewDiffuse = 4001,
    ViewScale = 4002,
    ViewInfo = 4003,
    ViewLevel = 4004,
    DimmedColor = 4005,
    ViewVectorParameterEnd = 5000,

    /// A single float: the first component of the renderable's vector of this type.
    DistanceMax = 5001,
};

/// The effect parameters that a view holds for everything it draws.
enum class ViewEffectParameterType : std::uint32_t {
    ViewDiffuse = 4001,
    ViewScale = 4002,
    ViewInfo = 4003,
    ViewLevel = 4004,
    DimmedColor = 4005,
};

enum class SpecializationConstantType : std::uint32_t { MaxTextureDescriptors };

/// Who supplies the value of an effect parameter.
enum class ParameterSource {
    None,
    Texture,
    Reserved,
    Sampler,
    Material,
    RenderableVector,
    RenderableMatrix,
    RenderableScalar,
    View,
};

constexpr ParameterSource GetParameterSource(EffectParameterType type) {
    using Type = EffectParameterType;
    const auto within = [type](Type begin, Type end) { return begin <= type && type <= end; };
    if (within(Type::TextureBegin, Type::TextureEnd)) {
        return ParameterSource::Texture;
    }
    if (within(Type::ReservedParameterBegin, Type::ReservedParameterEnd)) {
        return ParameterSource::Reserved;
    }
    if (within(Type::SamplerBegin, Type::SamplerEnd)) {
        return ParameterSource::Sampler;
    }
    if (within(Type::MaterialBegin, Type::MaterialEnd)) {
        return ParameterSource::Material;
    }
    if (within(Type::VectorParameterBegin, Type::VectorParameterEnd)) {
        return ParameterSource::RenderableVector;
    }
    if (within(Type::MatrixParameterBegin, Type::MatrixParameterEnd)) {
        return ParameterSource::RenderableMatrix;
    }
    if (within(Type::ViewVectorParameterBegin, Type::ViewVectorParameterEnd)) {
        return ParameterSource::View;
    }
    return type == Type::DistanceMax ? ParameterSource::RenderableScalar : ParameterSource::None;
}

/// Where a value has two names, this table holds the first: 3001 is "MATRIX_PARAMETER_BEGIN".
extern const std::map<EffectParameterType, std::string> EffectParameterTypeToString;
extern const std::map<std::string, EffectParameterType, std::less<>> StringToEffectParameterType;
extern const std::map<std::string, SpecializationConstantType, std::less<>>
    StringToSpecializationConstantType;

/// The type's entry in `EffectParameterTypeToString`; empty for an unassigned value.
const std::string& GetParameterName(EffectParameterType type);

}  // namespace orvex::graphics::effect
