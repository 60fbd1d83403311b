#pragma once

#include <optional>
#include <unordered_map>

#include "base/event/Subscription.h"
#include "base/object/ObjectBase.h"
#include "math/interpolation/InterpolationMethod.h"
#include "scene/layer/policy/animation/IShapeAnimator.h"

namespace orvex::scene::layer::policy::animation {

/// Leaves shapes as they are.
class EmptyShapeAnimator final : public base::object::ObjectBase<IShapeAnimator> {
public:
    void enable() override {}
    void disable() override {}
    void addShape(const std::shared_ptr<IShape>&) override {}
    void removeShape(const std::shared_ptr<IShape>&) override {}
    const ShapeAnimatorOption& getOption() const override { return _option; }
    std::shared_ptr<IShapeAnimator> clone() const override;

    void animate() {}
    void setDuration(std::uint32_t) {}

private:
    ShapeAnimatorOption _option;
};

/// Moves one property of each of its shapes from a start to an end value, by the view's ticks, and
/// keeps the view drawing meanwhile. Each kind says which property, and between which values.
class ShapeAnimatorBase : public base::object::ObjectBase<IShapeAnimator> {
public:
    void enable() override;
    void disable() override;
    void addShape(const std::shared_ptr<IShape>& shape) override;
    void removeShape(const std::shared_ptr<IShape>& shape) override;
    const ShapeAnimatorOption& getOption() const override { return _option; }

protected:
    struct Range {
        double start;
        double end;
    };

    ShapeAnimatorBase(view::IRenderView& view, const ShapeAnimatorOption& option,
                      math::interpolation::InterpolationMethod easing);

    /// Empty for a shape that this kind cannot animate.
    virtual std::optional<Range> _findRange(const IShape& shape) const = 0;
    virtual void _apply(IShape& shape, double value) const = 0;

    void _finishAll();

    view::IRenderView& _view;

private:
    struct AnimatorSet {
        Range range;
        double elapsedMilliseconds = 0.0;
    };

    void onUpdate();

    const ShapeAnimatorOption _option;
    const math::interpolation::InterpolationMethod _easing;
    std::unordered_map<std::shared_ptr<IShape>, AnimatorSet> _shapes;
    base::event::Subscription _update;
};

/// Moves the alpha of the diffuse colour of each mesh's first renderable, evenly.
class FadeInShapeAnimator final : public ShapeAnimatorBase {
public:
    FadeInShapeAnimator(view::IRenderView& view, const ShapeAnimatorOption& option);
    ~FadeInShapeAnimator() override;

    std::shared_ptr<IShapeAnimator> clone() const override;

private:
    std::optional<Range> _findRange(const IShape& shape) const override;
    void _apply(IShape& shape, double alpha) const override;
};

/// Lifts a shape out of the ground, from where its top is level with it.
class GrowUpShapeAnimator final : public ShapeAnimatorBase {
public:
    GrowUpShapeAnimator(view::IRenderView& view, const ShapeAnimatorOption& option);

    std::shared_ptr<IShapeAnimator> clone() const override;

private:
    std::optional<Range> _findRange(const IShape& shape) const override;
    void _apply(IShape& shape, double height) const override;
};

/// Stretches a shape from almost flat to its full height.
class ScaleUpShapeAnimator final : public ShapeAnimatorBase {
public:
    ScaleUpShapeAnimator(view::IRenderView& view, const ShapeAnimatorOption& option);

    std::shared_ptr<IShapeAnimator> clone() const override;

private:
    std::optional<Range> _findRange(const IShape& shape) const override;
    void _apply(IShape& shape, double scale) const override;
};

}  // namespace orvex::scene::layer::policy::animation
