#pragma once

#include "scene/ISceneManager.h"

namespace orvex::scene::factory {

/// A scene with a camera and a terrain without tiles. `contentManager` may be null.
std::shared_ptr<ISceneManager> CreateDefaultSceneManager(
    view::IRenderView* view, const std::shared_ptr<content::IContentManager>& contentManager);

}  // namespace orvex::scene::factory
