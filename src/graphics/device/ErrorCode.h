/*
 * Names missing depth-texture capabilities and gives each a fixed message, available at compile
 * time; any code but the first yields the cube map text.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace orvex::graphics::device {

/// Capabilities that a driver may lack.
enum class ErrorCode : std::uint32_t { DepthTextureUnsupported, DepthCubeMapUnsupported };

constexpr std::string_view GetErrorMessage(ErrorCode code) {
    return code == ErrorCode::DepthTextureUnsupported ? "OES_depth_texture is failed"
                                                      : "OES_depth_texture_cube_map is failed";
}

}  // namespace orvex::graphics::device
