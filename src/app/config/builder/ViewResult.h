#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/config/ConfigData.h"
#include "app/config/uri/UriData.h"
#include "base/object/ObjectBase.h"
#include "graphics/GraphicsFwd.h"
#include "scene/SceneFwd.h"

namespace orvex::app::config::builder {

/// All that a view document describes. The terrain is not initialized, and nothing is installed.
struct ViewResult final : base::object::ObjectBase<base::object::IObject> {
    /// Null for any other object.
    static std::shared_ptr<ViewResult> ToViewResult(const std::shared_ptr<IObject>& object) {
        return std::dynamic_pointer_cast<ViewResult>(object);
    }

    std::shared_ptr<scene::ITerrain> terrain;
    std::shared_ptr<graphics::effect::IEffectTechnique> technique;
    ConfigData baseConfig;
    std::vector<ConfigData> overlayConfigs;
    std::set<std::string> languages;
    bool clickable = true;
    bool displayLogo = false;
};

/// All that a panorama view document describes. The terrain is not initialized, and nothing is
/// installed.
struct PanoramaViewResult final : base::object::ObjectBase<base::object::IObject> {
    /// Null for any other object.
    static std::shared_ptr<PanoramaViewResult> ToViewResult(
        const std::shared_ptr<IObject>& object) {
        return std::dynamic_pointer_cast<PanoramaViewResult>(object);
    }

    std::shared_ptr<scene::ITerrain> terrain;
    std::shared_ptr<graphics::effect::IEffectTechnique> technique;
    ConfigData baseConfig;
    /// By role: "wayscape_info", "wayscape_search", "depthmap".
    std::map<std::string, uri::UriData> uris;
    std::vector<ConfigData> overlayConfigs;
    std::int32_t defaultSearchRange = 100;   ///< Metres.
    std::int32_t extendedSearchRange = 400;  ///< Metres: when the first finds nothing.
    bool clickable = true;
    bool displayLogo = false;
};

}  // namespace orvex::app::config::builder
