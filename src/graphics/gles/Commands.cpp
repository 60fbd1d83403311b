/*
 * Carries out clears and polygon offsets on the rendering context of a view's device. The clear
 * classes differ in which optional values they fill in, and one shared `execute` turns the values
 * present into a single clear. Clones are built anew from the stored values and refer to the same
 * view.
 */
#include "graphics/gles/Commands.h"

#include <utility>

#include "graphics/IDrawableView.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/device/IRenderingContext.h"

namespace orvex::graphics::effect {

using base::object::IObject;

ClearCommand::ClearCommand(const IDrawableView& view, std::string name, const Values& values)
    : GraphicsCommandBase(view, std::move(name)), _values(values) {}

std::int32_t ClearCommand::execute() {
    // The context is fetched on each run and not kept in the command.
    const auto context = _view.getGraphicsDevice()->getRenderingContext();
    ClearMaskType buffers = ClearMaskType::None;
    // The test is for presence, not for the value, so a depth or stencil of 0 is still cleared.
    if (_values.color) {
        // OpenGL ES clears with the values that are current at the time, so each value must be set
        // before `clearBuffers`.
        context->setColorBuffer(_values.color->getNRGBAColor());
        buffers = buffers | ClearMaskType::Color;
    }
    if (_values.depth) {
        context->setDepthBuffer(*_values.depth);
        buffers = buffers | ClearMaskType::Depth;
    }
    if (_values.stencil) {
        context->setStencilBuffer(*_values.stencil);
        buffers = buffers | ClearMaskType::Stencil;
    }
    // With a depth and a stencil but no colour, the mask is Depth | Stencil, and the colour buffer
    // keeps its contents.
    context->clearBuffers(buffers);
    return 0;
}

// Naming the one member leaves the others empty, so the shared `execute` skips them.
ClearColorBufferCommand::ClearColorBufferCommand(const IDrawableView& view, image::Color color)
    : ClearCommand(view, "clear_color", {.color = color}) {}

std::shared_ptr<IObject> ClearColorBufferCommand::memberwiseClone() const {
    // The dereference needs no test: the constructor has set the colour and `_values` is const.
    return std::make_shared<ClearColorBufferCommand>(_view, *_values.color);
}

ClearDepthBufferCommand::ClearDepthBufferCommand(const IDrawableView& view, float depth)
    : ClearCommand(view, "clear_depth", {.depth = depth}) {}

std::shared_ptr<IObject> ClearDepthBufferCommand::memberwiseClone() const {
    return std::make_shared<ClearDepthBufferCommand>(_view, *_values.depth);
}

ClearStencilBufferCommand::ClearStencilBufferCommand(const IDrawableView& view,
                                                     std::uint32_t stencil)
    : ClearCommand(view, "clear_stencil", {.stencil = stencil}) {}

std::shared_ptr<IObject> ClearStencilBufferCommand::memberwiseClone() const {
    return std::make_shared<ClearStencilBufferCommand>(_view, *_values.stencil);
}

ClearDepthStencilBufferCommand::ClearDepthStencilBufferCommand(const IDrawableView& view,
                                                               float depth, std::uint32_t stencil)
    : ClearCommand(view, "clear_depth_stencil", {.depth = depth, .stencil = stencil}) {}

std::shared_ptr<IObject> ClearDepthStencilBufferCommand::memberwiseClone() const {
    return std::make_shared<ClearDepthStencilBufferCommand>(_view, *_values.depth,
                                                            *_values.stencil);
}

// The values are given by position here, so they depend on the member order of `Values`: colour,
// depth, stencil.
ClearAllBufferCommand::ClearAllBufferCommand(const IDrawableView& view, image::Color color,
                                             float depth, std::uint32_t stencil)
    : ClearCommand(view, "clear_all_buffer", {color, depth, stencil}) {}

std::shared_ptr<IObject> ClearAllBufferCommand::memberwiseClone() const {
    return std::make_shared<ClearAllBufferCommand>(_view, *_values.color, *_values.depth,
                                                   *_values.stencil);
}

PolygonOffsetCommand::PolygonOffsetCommand(const IDrawableView& view, float factor, float units)
    : GraphicsCommandBase(view, "polygon_offset"), _factor(factor), _units(units) {}

std::shared_ptr<IObject> PolygonOffsetCommand::memberwiseClone() const {
    // The name is not passed on, since the constructor supplies it again.
    return std::make_shared<PolygonOffsetCommand>(_view, _factor, _units);
}

std::int32_t PolygonOffsetCommand::execute() {
    // This changes context state and draws nothing, so the command must run before the draws it is
    // meant for.
    _view.getGraphicsDevice()->getRenderingContext()->setPolygonOffset(_factor, _units);
    return 0;
}

}  // namespace orvex::graphics::effect
