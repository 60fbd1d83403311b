#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <string>

#include "app/config/builder/RenderingWords.h"
#include "app/config/builder/TechniqueBuilder.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::app::config::builder {

/// Turns technique and effect documents into the objects of the Metal device: each draw pass names
/// one shader source under "metal", whose states go into a pipeline made for it. Frame thread only.
class MetalRenderingInfoMaker : public RenderingWords {
public:
    /// The technique of that name, with the view's off-screen targets made afresh. Null if the
    /// document is unusable, which is logged, and on a device of another kind.
    static TechniqueBuilder::Technique MakeTechnique(
        const view::IRenderView& view, const std::string& techniqueName,
        ClearValueScope scope = ClearValueScope::RenderPass);

    /// A screen-quad pass for "screen_quad_pass", else a screen pass. Nothing else is read here.
    static TechniqueBuilder::Pass MakePass(const view::IRenderView& view, const Json::Value& entry,
                                           const std::string& type, const std::string& name,
                                           std::uint32_t renderPassIndex);

    /// Null for an unknown "command", "clear_all_buffer" among them, and for a clear without its
    /// shader.
    static TechniqueBuilder::Command MakeGraphicsCommand(const view::IRenderView& view,
                                                         const Json::Value& entry,
                                                         std::uint32_t renderPassIndex);

    /// "none" and "frontAndBack" draw both sides, "front" culls the front, anything else the back.
    static std::uint64_t GetCullMode(std::string_view word);
};

/// Engine compare modes, blend factors and blend modes as the Metal device numbers them.
extern const std::uint64_t METAL_CONSTANT_COMPARE_OP[8];
extern const std::uint64_t METAL_CONSTANT_BLEND_FACTOR[14];
extern const std::uint64_t METAL_CONSTANT_BLEND_OP[6];

}  // namespace orvex::app::config::builder
