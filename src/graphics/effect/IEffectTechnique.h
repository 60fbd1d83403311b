#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/object/IObject.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"

namespace orvex::graphics::effect {

/// An off-screen target, and how the textures that it gets at each resize are to be sampled.
struct ScreenTarget {
    std::shared_ptr<device::IRenderTarget> target;
    SamplerType sampler;
};

using ScreenTargets = std::vector<ScreenTarget>;

/// How a view draws a frame: render passes in order, each a target and the operations that draw
/// into it. Owned by the view. Frame thread only; it may change only between frames.
class IEffectTechnique : public base::object::IObject {
public:
    using Passes = std::vector<std::shared_ptr<IEffectPass>>;
    using Operations = std::vector<std::shared_ptr<IGraphicsCommand>>;
    using OperationListener = std::function<void(const IGraphicsCommand& operation)>;

    /// The view is not owned.
    virtual void setRenderer(const IDrawableView* view) = 0;

    /// The off-screen targets that the technique was built for. They replace those of the view when
    /// it is installed. None on devices that keep a view's targets themselves.
    virtual const ScreenTargets& getScreenTargets() const = 0;

    virtual void addPass(std::shared_ptr<IEffectPass> pass, std::uint32_t renderPassIndex) = 0;
    virtual void addCommand(std::shared_ptr<IGraphicsCommand> command,
                            std::uint32_t renderPassIndex) = 0;

    /// Takes the operation out of every render pass and releases it.
    virtual void removePass(std::shared_ptr<IEffectPass> pass) = 0;
    virtual void removeCommand(std::shared_ptr<IGraphicsCommand> command) = 0;

    /// The passes of that name, in order of adding, from the first render pass that has any.
    virtual const Passes& getPasses(const std::string& passName) const = 0;

    /// Releases and removes the operations of every render pass.
    virtual void clearOperations() = 0;

    /// Throws `std::out_of_range` past the last render pass.
    virtual const Operations& getOperations(std::uint32_t renderPassIndex) const = 0;
    virtual std::uint32_t getRenderPassCount() const = 0;

    /// Draws the view. `first` is true for the first view of a frame on devices that leave clearing
    /// the surface to it.
    virtual void render(bool first) = 0;

    /// Has `listener` called in every `render`, before each operation runs, with no GPU work of the
    /// operation's begun. An empty one stops it. False, and nothing kept, where `render` cannot
    /// stop between operations.
    virtual bool setOperationListener(OperationListener listener) = 0;

    /// Only clears the view's part of the surface.
    virtual void renderEmpty(bool first) = 0;

    virtual void release() = 0;

    /// Has the operations sorted by z-order before the next frame.
    virtual void needSorting() = 0;
};

}  // namespace orvex::graphics::effect
