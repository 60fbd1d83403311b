/*
 * Supplies the name, z-order and render target handling of a plain command, so that a subclass has
 * little more to write than `execute`.
 */
#pragma once

#include <memory>
#include <string>

#include "base/object/ObjectBase.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/effect/IGraphicsCommand.h"

namespace orvex::graphics::effect {

/// Everything of a plain command but `execute`.
class GraphicsCommandBase : public base::object::ObjectBase<IGraphicsCommand> {
public:
    /// Throws `std::logic_error`; a command that can be cloned overrides it.
    std::shared_ptr<base::object::IObject> memberwiseClone() const override;

    const std::string& getName() const final { return _name; }
    std::int32_t getZOrder() const final { return _zOrder; }
    void setZOrder(std::int32_t zOrder) final { _zOrder = zOrder; }
    // With 0 here, and final, a frame has no cause to call `prepareExecute`; setup belongs in
    // `execute`.
    std::int32_t getRenderableCount() const final { return 0; }
    void prepareExecute() override {}
    void release() override { _renderTarget.reset(); }
    bool isCommand() const final { return true; }

protected:
    GraphicsCommandBase(const IDrawableView& view, std::string name);

    // Held by reference, so the view must outlive the command.
    const IDrawableView& _view;

private:
    // Shared ownership lasts until `release`, which may run again on the empty pointer without
    // effect.
    std::shared_ptr<device::IRenderTarget> _renderTarget;
    std::string _name;
    std::int32_t _zOrder = 0;
};

}  // namespace orvex::graphics::effect
