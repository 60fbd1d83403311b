/*
 * Holds the attribute names used in shaders as two maps, one for each direction, with the second
 * derived from the first.
 */
#include "graphics/buffer/VertexSemantic.h"

namespace orvex::graphics::buffer {

const std::map<VertexSemantic, std::string> VertexSemanticToString = {
    {VertexSemantic::Position, "a_position"},
    {VertexSemantic::Normal, "a_normal"},
    {VertexSemantic::Uv, "a_uv"},
    {VertexSemantic::Uv2, "a_uv2"},
    {VertexSemantic::Line, "a_line"},
    {VertexSemantic::Pattern, "a_pattern"},
    {VertexSemantic::Binormal, "a_binormal"},
    {VertexSemantic::Color, "a_color"},
    {VertexSemantic::PositionS, "a_position_s"},
    {VertexSemantic::NormalB, "a_normal_b"},
    {VertexSemantic::NormalS, "a_normal_s"},
    {VertexSemantic::UvS, "a_uv_s"},
    {VertexSemantic::UvB, "a_uv_b"},
    {VertexSemantic::LineS, "a_line_s"},
    {VertexSemantic::ColorB, "a_color_b"},
    {VertexSemantic::Flag, "a_flag"},
};

// Must stay below `VertexSemanticToString`: statics of one source file are initialised in order,
// and this one reads the other. `Unset` has no name, so neither map contains it.
const std::map<std::string, VertexSemantic, std::less<>> StringToVertexSemantic = [] {
    std::map<std::string, VertexSemantic, std::less<>> table;
    for (const auto& [semantic, name] : VertexSemanticToString) {
        table.emplace(name, semantic);
    }
    return table;
}();

}  // namespace orvex::graphics::buffer
