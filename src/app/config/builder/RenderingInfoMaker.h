#pragma once

#include <json/forwards.h>

#include <string>

#include "app/config/builder/RenderingWords.h"
#include "app/config/builder/TechniqueBuilder.h"
#include "graphics/effect/IEffectTechnique.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::app::config::builder {

/// Turns technique and effect documents into the objects of the OpenGL ES device. Frame thread
/// only.
class RenderingInfoMaker : public RenderingWords {
public:
    /// The technique of that name, with its own off-screen targets. The view does not change until
    /// the technique is given to its `setEffectTechnique`.
    ///
    /// Null if the document is unusable, which is logged, and on a device of another kind.
    static TechniqueBuilder::Technique MakeTechnique(
        const view::IRenderView& view, const std::string& techniqueName,
        ClearValueScope scope = ClearValueScope::RenderPass);

    /// The pass of one entry of an effect document. It registers the entry's shaders with the
    /// device, and reads "read_render_targets" as numbers among `targets`.
    static TechniqueBuilder::Pass MakePass(const graphics::IDrawableView& view,
                                           const Json::Value& entry,
                                           const std::string& operationName,
                                           const graphics::effect::ScreenTargets& targets);

    /// Null for an unknown "command".
    static TechniqueBuilder::Command MakeGraphicsCommand(const graphics::IDrawableView& view,
                                                         const Json::Value& entry);
};

}  // namespace orvex::app::config::builder
