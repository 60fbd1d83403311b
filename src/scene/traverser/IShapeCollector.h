#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/object/IObject.h"
#include "scene/SceneFwd.h"

namespace orvex::graphics::renderable {
class IRenderable;
}

namespace orvex::scene::traverser {

/// What one layer draws in one frame, in drawing order. It keeps its contents alive until the
/// next frame, so that picks between frames see what is on the screen. Frame thread only.
class IShapeCollector : public base::object::IObject {
public:
    virtual void addRenderable(
        const std::shared_ptr<graphics::renderable::IRenderable>& renderable) = 0;
    virtual void addShapes(const std::shared_ptr<IShape>& shape) = 0;

    /// Valid until the next addition or `reset`.
    virtual std::span<const std::shared_ptr<IShape>> getShapes() const = 0;
    virtual std::uint32_t getShapeCount() const = 0;
    virtual std::span<const std::shared_ptr<graphics::renderable::IRenderable>> getRenderables()
        const = 0;
    virtual std::uint32_t getRenderableCount() const = 0;

    /// Whether `mesh` is to be collected: it is in the camera's frustum, or that check is off.
    virtual bool enterMesh(const IMesh& mesh) const = 0;

    /// Whether renderables added here are kept. A collector that only records which shapes a
    /// layer chose says no, and shapes that it takes whatever they draw are not asked for them.
    virtual bool takesRenderables() const = 0;
    virtual void reset() = 0;
    /// Lets go of all that it keeps, as for a layer that draws no more: what the last frame showed
    /// holds its room until the next frame otherwise, and a view that rests draws none.
    virtual void clear() = 0;
    virtual void setCamera(const std::shared_ptr<const ICamera>& camera) = 0;
    virtual void checkFrustum(bool check) = 0;
};

}  // namespace orvex::scene::traverser
