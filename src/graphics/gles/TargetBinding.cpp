/*
 * Points the OpenGL ES context at what a view draws to, either its rectangle of the screen or a
 * whole off-screen target. Each binding sets target, scissor and viewport together, so nothing of
 * the previous one carries over.
 */
#include "graphics/gles/TargetBinding.h"

#include <string>

#include "common/Log.h"
#include "graphics/IDrawableView.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/device/IRenderTarget.h"
#include "graphics/gles/RenderingContextGLES2.h"

namespace orvex::graphics::effect {

using device::RenderingContextGLES2;

std::shared_ptr<RenderingContextGLES2> GetContext(const IDrawableView& view) {
    return std::dynamic_pointer_cast<RenderingContextGLES2>(
        view.getGraphicsDevice()->getRenderingContext());
}

// The scissor is what confines clears, as `glClear` ignores the viewport.
void BindScreen(RenderingContextGLES2& context, const IDrawableView& view) {
    const device::IGraphicsDevice& device = *view.getGraphicsDevice();
    context.bindRenderTarget(*device.getDefaultRenderTarget());
    context.setScissor(device.getViewSize(), view.getViewportRectangle());
    context.setViewport(device.getViewSize(), view.getViewportRectangle());
}

bool BindOffScreenTarget(RenderingContextGLES2& context, const IDrawableView& view,
                         std::uint32_t index) {
    const auto target = view.getScreenRenderTarget(index);
    // Returns before touching the context, so the earlier binding stays in force and the caller
    // must not draw on.
    if (!target) {
        common::logErrorOnce(view.getName() +
                             " view, missing screen render target: " + std::to_string(index));
        return false;
    }
    const int width = target->getWidth();
    const int height = target->getHeight();
    context.bindRenderTarget(*target);
    // A rectangle left by `BindScreen` would otherwise cut off draws and clears here.
    context.disableScissor();
    context.setViewport({width, height}, {0, 0, width, height});
    return true;
}

}  // namespace orvex::graphics::effect
