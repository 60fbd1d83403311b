#pragma once

#include "base/object/ObjectBase.h"
#include "scene/traverser/FrameList.h"
#include "scene/traverser/IShapeCollector.h"

namespace orvex::scene::traverser {

class ShapeCollector : public base::object::ObjectBase<IShapeCollector> {
public:
    /// The lists grow to what a frame needs and stay that large, so no capacity is set aside.
    explicit ShapeCollector([[maybe_unused]] int capacityHint = 0) {}

    void addRenderable(
        const std::shared_ptr<graphics::renderable::IRenderable>& renderable) override {
        _renderables.add(renderable);
    }
    void addShapes(const std::shared_ptr<IShape>& shape) override { _shapes.add(shape); }
    std::span<const std::shared_ptr<IShape>> getShapes() const override { return _shapes.items(); }
    std::uint32_t getShapeCount() const override;
    std::span<const std::shared_ptr<graphics::renderable::IRenderable>> getRenderables()
        const override {
        return _renderables.items();
    }
    std::uint32_t getRenderableCount() const override;
    bool enterMesh(const IMesh& mesh) const override;
    bool takesRenderables() const override { return true; }
    void reset() override;
    void clear() override;
    void setCamera(const std::shared_ptr<const ICamera>& camera) override { _camera = camera; }
    void checkFrustum(bool check) override { _checkFrustum = check; }

protected:
    FrameList<IShape> _shapes;
    FrameList<graphics::renderable::IRenderable> _renderables;

private:
    std::shared_ptr<const ICamera> _camera;
    bool _checkFrustum = true;
};

/// Records the shapes that a layer's policy chose and drops what they would draw: the collector of
/// a layer that leaves the drawing of its shapes to others. Frustum tests run as in any collector,
/// so a policy that keeps only shapes in view chooses the same ones.
class ChosenShapeCollector final : public ShapeCollector {
public:
    void addRenderable(const std::shared_ptr<graphics::renderable::IRenderable>&) override {}
    bool takesRenderables() const override { return false; }
};

}  // namespace orvex::scene::traverser
