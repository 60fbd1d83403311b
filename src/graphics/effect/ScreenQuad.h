#pragma once

#include <memory>

#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"

namespace orvex::graphics::effect {

/// A quad of "PT" vertices, in normalised device coordinates, over that part of the view. Its
/// texture coordinates show the same part of a texture that was drawn at the view's size. An
/// unassigned layout gives a quad without area.
std::shared_ptr<renderable::IRenderable> MakeScreenQuad(device::IGraphicsDevice& device,
                                                        ScreenLayout layout);

}  // namespace orvex::graphics::effect
