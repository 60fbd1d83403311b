/*
 * Keeps one renderer for each thread that asks, copied from the main one, and drops the copies
 * when the main one is replaced.
 */
#include "geometry/font/FontRendererInfo.h"

namespace orvex::geometry::font {

void FontRendererInfo::setMainRenderer(std::shared_ptr<IFontRenderer> renderer) {
    _mainRenderer = std::move(renderer);
    // Ends the references that `getFontRenderer` has returned.
    _renderers.clear();
}

const std::shared_ptr<IFontRenderer>& FontRendererInfo::getFontRenderer(std::thread::id thread) {
    auto& renderer = _renderers[thread];
    if (!renderer && _mainRenderer) {
        renderer = _mainRenderer->copyRenderer();
    }
    return renderer;
}

}  // namespace orvex::geometry::font
