#pragma once

#include "content/ContentManagerOption.h"
#include "view/IRenderView.h"

namespace orvex::view::factory {

/// A view that is yet to be initialized. `device` must outlive it.
std::shared_ptr<IRenderView> CreateRenderView(
    std::string name, graphics::device::IGraphicsDevice* device,
    const content::ContentManagerOption& option,
    std::shared_ptr<geometry::font::IFontManager> fontManager,
    std::shared_ptr<content::asset::AssetManager> assetManager);

}  // namespace orvex::view::factory
