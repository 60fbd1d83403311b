/*
 * Builds a plain command from a view, whose graphics device must already exist because the
 * constructor asks it for the default render target; cloning throws unless a subclass overrides
 * it.
 */
#include "graphics/effect/GraphicsCommandBase.h"

#include <stdexcept>
#include <utility>

#include "graphics/IDrawableView.h"
#include "graphics/device/IGraphicsDevice.h"

namespace orvex::graphics::effect {

GraphicsCommandBase::GraphicsCommandBase(const IDrawableView& view, std::string name)
    : _view(view),
      _renderTarget(view.getGraphicsDevice()->getDefaultRenderTarget()),
      _name(std::move(name)) {}

std::shared_ptr<base::object::IObject> GraphicsCommandBase::memberwiseClone() const {
    throw std::logic_error("not implemented.");
}

}  // namespace orvex::graphics::effect
