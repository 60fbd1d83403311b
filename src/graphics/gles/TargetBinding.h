#pragma once

#include <cstdint>
#include <memory>

#include "graphics/GraphicsFwd.h"

namespace orvex::graphics::device {
class RenderingContextGLES2;
}

namespace orvex::graphics::effect {

/// The context of the view's device; empty if that is not the OpenGL ES device.
std::shared_ptr<device::RenderingContextGLES2> GetContext(const IDrawableView& view);

/// Directs drawing to the view's rectangle of the screen. Clears are confined to it as well, since
/// other views share the screen.
void BindScreen(device::RenderingContextGLES2& context, const IDrawableView& view);

/// Directs drawing to the whole of one of the view's off-screen targets, counted from 0. If the
/// view has no such target, it logs that once and answers false.
bool BindOffScreenTarget(device::RenderingContextGLES2& context, const IDrawableView& view,
                         std::uint32_t index);

}  // namespace orvex::graphics::effect
