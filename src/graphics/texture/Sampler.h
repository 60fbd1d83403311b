#pragma once

#include <cstdint>

#include "graphics/GraphicsTypes.h"
#include "graphics/effect/EffectParameterType.h"

namespace orvex::graphics::texture {

/// A sampler uniform of a linked shader program.
struct Sampler {
    TextureTargetType target = TextureTargetType::None;
    effect::EffectParameterType type{};  ///< Its value is the texture unit that the sampler reads.
    std::int32_t location = 0;
};

}  // namespace orvex::graphics::texture
