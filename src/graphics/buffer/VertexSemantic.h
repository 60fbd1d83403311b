#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace orvex::graphics::buffer {

/// The meaning of a vertex attribute. The value is also the attribute's location in every shader.
enum class VertexSemantic : std::uint32_t {
    Position,
    Normal,
    Uv,
    Uv2,
    Line,
    Pattern,
    Binormal,
    Color,
    PositionS,
    NormalB,
    NormalS,
    UvS,
    UvB,
    LineS,
    ColorB,
    Flag,
    Unset,  ///< Marks a slot that a layout does not use.
};

inline constexpr std::uint32_t kVertexSemanticCount = 16;

/// The names that shader sources give the attributes: "a_position" and so on.
extern const std::map<VertexSemantic, std::string> VertexSemanticToString;
extern const std::map<std::string, VertexSemantic, std::less<>> StringToVertexSemantic;

}  // namespace orvex::graphics::buffer
