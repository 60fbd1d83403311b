/*
 * Translates between the engine's parameter types and the names that shaders use for them. One
 * constant table of pairs feeds two maps, one for each direction, so a new parameter needs a
 * single row here to be found both ways. The maps are filled during static initialisation and are
 * constant afterwards; `GetParameterName` reads the first of them.
 */
#include "graphics/effect/EffectParameterType.h"

#include <iterator>
#include <utility>

namespace orvex::graphics::effect {

namespace {

using enum EffectParameterType;

// The order of rows matters where two enumerators share a value, because the first row then
// supplies the name. `DiffuseTexture4` stands before `TextureEnd`, so 6 is named
// "u_diffuse_texture4", while `MatrixParameterBegin` stands before `PixelMatrix` and names 3001.
constexpr std::pair<EffectParameterType, const char*> kParameterNames[] = {
    {ScreenTexture, "u_screen_texture"},
    {DecalTexture, "u_decal_texture"},
    {DepthTexture, "u_depth_texture"},
    {DiffuseTexture, "u_diffuse_texture"},
    {DiffuseTexture2, "u_diffuse_texture2"},
    {DiffuseTexture3, "u_diffuse_texture3"},
    {DiffuseTexture4, "u_diffuse_texture4"},
    {TextureEnd, "TEXTURE_END"},

    {Mvp, "u_mvp"},
    {PureM, "u_pure_m"},
    {M, "u_m"},
    {P, "u_p"},
    {V, "u_v"},
    {Mv, "u_mv"},
    {Vp, "u_vp"},
    {Translation, "u_translation"},
    {Scale, "u_scale"},
    {RefCenter, "u_ref_center"},
    {InvP, "u_inv_p"},
    {InvV, "u_inv_v"},
    {DecalRefZAndClipScale, "u_decal_ref_z_and_clip_scale"},
    {ExtrudeWeight, "u_extrude_weight"},
    {TexelIncrement, "u_texel_increment"},
    {Viewport, "u_viewport"},
    {CameraLense, "u_camera_lense"},
    {ViewDirection, "u_view_direction"},
    {LightDirection, "u_light_direction"},
    {IndexVec, "u_index_vec"},
    {Index1, "u_index1"},
    {Index2, "u_index2"},
    {ReservedParameterEnd, "RESERVED_PARAMETER_END"},

    {ScreenSampler, "u_screen_sampler"},
    {DecalSampler, "u_decal_sampler"},
    {DepthSampler, "u_depth_sampler"},
    {DiffuseSampler, "u_diffuse_sampler"},
    {DiffuseSampler2, "u_diffuse_sampler2"},
    {DiffuseSampler3, "u_diffuse_sampler3"},
    {DiffuseSampler4, "u_diffuse_sampler4"},
    {SamplerEnd, "SAMPLER_END"},

    {DiffuseColor, "u_diffuse_color"},
    {AmbientColor, "u_ambient_color"},
    {SpecularColor, "u_specular_color"},
    {MaterialEnd, "MATERIAL_END"},

    {PixelRotation, "u_pixel_rotation"},
    {PixelTranslationScale, "u_pixel_translation_scale"},
    {PixelAnchor, "u_pixel_anchor"},
    {PaletteInfo, "u_palette_info"},
    {SpriteSpace, "u_sprite_space"},
    {VectorParameterEnd, "VECTOR_PARAMETER_END"},

    {MatrixParameterBegin, "MATRIX_PARAMETER_BEGIN"},
    {PixelMatrix, "u_pixel_matrix"},
    {RMatrix, "u_r_matrix"},
    {SpriteMatrix, "u_sprite_matrix"},
    {MatrixParameterEnd, "MATRIX_PARAMETER_END"},

    {ViewDiffuse, "u_view_diffuse"},
    {ViewScale, "u_view_scale"},
    {ViewInfo, "u_view_info"},
    {ViewLevel, "u_view_level"},
    {DimmedColor, "u_dimmed_color"},
    {ViewVectorParameterEnd, "VIEW_VECTOR_PARAMETER_END"},

    {DistanceMax, "u_distance_max"},
};

}  // namespace

const std::map<EffectParameterType, std::string> EffectParameterTypeToString = [] {
    std::map<EffectParameterType, std::string> table;
    for (const auto& [type, name] : kParameterNames) {
        // `try_emplace` leaves an existing entry alone, which is what lets the first row win;
        // assigning through `operator[]` would let the last one win.
        table.try_emplace(type, name);
    }
    return table;
}();

const std::map<std::string, EffectParameterType, std::less<>> StringToEffectParameterType = [] {
    std::map<std::string, EffectParameterType, std::less<>> table;
    for (const auto& [type, name] : kParameterNames) {
        // Names that share a value stay separate keys here: "MATRIX_PARAMETER_BEGIN" and
        // "u_pixel_matrix" both lead to 3001. Range markers can be looked up like uniforms.
        table.try_emplace(name, type);
    }
    return table;
}();

// Keys match exactly, including case.
const std::map<std::string, SpecializationConstantType, std::less<>>
    StringToSpecializationConstantType = {
        {"MAX_TEXTURE_DESCRIPTORS", SpecializationConstantType::MaxTextureDescriptors},
};

// Finds the name without adding an entry. A value with no row, such as 19, gives the empty string.
const std::string& GetParameterName(EffectParameterType type) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::string unnamed;
    const auto found = EffectParameterTypeToString.find(type);
    return found != EffectParameterTypeToString.end() ? found->second : unnamed;
}

}  // namespace orvex::graphics::effect
