/*
 * Builds the concrete view and hands it out as its interface.
 */
#include "view/factory/RenderViewFactory.h"

#include "view/RenderView.h"

namespace orvex::view::factory {

std::shared_ptr<IRenderView> CreateRenderView(
    std::string name, graphics::device::IGraphicsDevice* device,
    const content::ContentManagerOption& option,
    std::shared_ptr<geometry::font::IFontManager> fontManager,
    std::shared_ptr<content::asset::AssetManager> assetManager) {
    // The name and both managers are moved into the call; the device goes on as a plain pointer,
    // without a share in its ownership.
    return std::make_shared<RenderView>(std::move(name), device, option, std::move(fontManager),
                                        std::move(assetManager));
}

}  // namespace orvex::view::factory
