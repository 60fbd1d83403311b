/*
 * Moves newly loaded shapes from a start to an end value. The base maps each shape under way to
 * its range and elapsed time, and advances the entries on the view's scene updates. A kind
 * supplies _findRange, which measures a shape once as it is added, and _apply, which writes one
 * value to it. When its time is up or it is removed, a shape gets its end value and leaves the
 * map, which until then shares ownership of it.
 */
#include "scene/layer/policy/animation/ShapeAnimators.h"

#include <algorithm>

#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "math/algebra/Vector3.h"
#include "math/interpolation/Interpolator.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "view/IRenderView.h"

namespace orvex::scene::layer::policy::animation {

namespace {

using math::interpolation::InterpolationMethod;

/// The share of its height at which a shape starts to scale up. At 0 its transform would collapse.
constexpr double kFlatScale = 0.01;

}  // namespace

std::shared_ptr<IShapeAnimator> EmptyShapeAnimator::clone() const {
    return std::make_shared<EmptyShapeAnimator>();
}

ShapeAnimatorBase::ShapeAnimatorBase(view::IRenderView& view, const ShapeAnimatorOption& option,
                                     InterpolationMethod easing)
    : _view(view), _option(option), _easing(easing) {}

void ShapeAnimatorBase::enable() {
    if (!_update) {
        _update = _view.subscribe(view::RenderViewEventType::SceneUpdated, this,
                                  &ShapeAnimatorBase::onUpdate);
    }
}

// Keeps the shapes at the values they have reached. Time counts only in onUpdate, so after the
// next enable they go on from there.
void ShapeAnimatorBase::disable() {
    _update.reset();
}

void ShapeAnimatorBase::addShape(const std::shared_ptr<IShape>& shape) {
    // A second call must not reach _apply: it would throw a shape under way back to a start, and
    // for scaling up to one measured from its present, partial scale.
    if (_shapes.contains(shape)) {
        return;
    }
    // Measure before applying the start, since scaling up takes the current scale as its end. A
    // shape without a range is not held and stays as it is.
    if (const std::optional<Range> range = _findRange(*shape)) {
        _shapes.emplace(shape, AnimatorSet{*range});
        _apply(*shape, range->start);
    }
}

void ShapeAnimatorBase::removeShape(const std::shared_ptr<IShape>& shape) {
    // For a shape that is unknown or has finished, the handle is empty and nothing is applied.
    if (const auto held = _shapes.extract(shape)) {
        _apply(*held.key(), held.mapped().range.end);
    }
}

void ShapeAnimatorBase::_finishAll() {
    for (const auto& [shape, set] : std::exchange(_shapes, {})) {
        _apply(*shape, set.range.end);
    }
}

void ShapeAnimatorBase::onUpdate() {
    if (_shapes.empty()) {
        return;
    }
    // Also asked for on the update that finishes the last shape, so that a frame follows the end
    // values.
    _view.needDrawingAtNextFrame();

    math::interpolation::InterpolatorT<double> interpolator;
    interpolator.setMethod(_easing);
    interpolator.setDuration(_option.duration);
    for (auto held = _shapes.begin(); held != _shapes.end();) {
        auto& [shape, set] = *held;
        // Each shape has its own clock, so shapes added at different times run side by side.
        set.elapsedMilliseconds += _view.getTickMilliseconds();
        interpolator.setStartValue(set.range.start);
        interpolator.setEndValue(set.range.end);
        const bool finished = interpolator.interpolate(set.elapsedMilliseconds);
        _apply(*shape, finished ? set.range.end : interpolator.getCurrentValue());
        // Erasing destroys the entry that `shape` and `set` refer to, so it must come after their
        // last use.
        held = finished ? _shapes.erase(held) : std::next(held);
    }
}

FadeInShapeAnimator::FadeInShapeAnimator(view::IRenderView& view, const ShapeAnimatorOption& option)
    : ShapeAnimatorBase(view, option, InterpolationMethod::Linear) {}

// The call belongs in this destructor: by the time the base's runs, this kind's _apply can no
// longer be reached.
FadeInShapeAnimator::~FadeInShapeAnimator() {
    _finishAll();
}

std::shared_ptr<IShapeAnimator> FadeInShapeAnimator::clone() const {
    return std::make_shared<FadeInShapeAnimator>(_view, getOption());
}

auto FadeInShapeAnimator::_findRange(const IShape&) const -> std::optional<Range> {
    return Range{getOption().startAlpha, getOption().endAlpha};
}

void FadeInShapeAnimator::_apply(IShape& shape, double alpha) const {
    using graphics::material::MaterialType;
    for (const auto& mesh : shape.getMeshes()) {
        // Label containers among the meshes have no renderables, and front() needs one.
        if (mesh->getRenderables().empty()) {
            continue;
        }
        if (const auto& material = mesh->getRenderables().front()->getMaterial()) {
            math::Vector4f color = material->getParameter(MaterialType::DiffuseColor);
            color.w = static_cast<float>(alpha);
            material->setParameter(MaterialType::DiffuseColor, color);
        }
    }
}

// CubicOut starts fast and slows down: at half the duration, 87.5% of the way is done.
GrowUpShapeAnimator::GrowUpShapeAnimator(view::IRenderView& view, const ShapeAnimatorOption& option)
    : ShapeAnimatorBase(view, option, InterpolationMethod::CubicOut) {}

std::shared_ptr<IShapeAnimator> GrowUpShapeAnimator::clone() const {
    return std::make_shared<GrowUpShapeAnimator>(_view, getOption());
}

auto GrowUpShapeAnimator::_findRange(const IShape& shape) const -> std::optional<Range> {
    for (const auto& mesh : shape.getMeshes()) {
        if (const auto& model = mesh->getPhysicsModel()) {
            // The top of an empty bound is far below the ground.
            const double top = std::max(model->getBound()->getMax().z, 0.0);
            const double heightScale =
                _view.getEffectParameter(graphics::effect::ViewEffectParameterType::ViewScale).z;
            // The first mesh with a model decides. With a top of 30 and a height scale of 2, the
            // shape rises from -60 to 0.
            return Range{-heightScale * top, 0.0};
        }
    }
    return std::nullopt;
}

void GrowUpShapeAnimator::_apply(IShape& shape, double height) const {
    shape.setPosition({shape.getAbsolutePosition().xy(), height});
    shape.updateTransform();
}

ScaleUpShapeAnimator::ScaleUpShapeAnimator(view::IRenderView& view,
                                           const ShapeAnimatorOption& option)
    : ShapeAnimatorBase(view, option, InterpolationMethod::CubicOut) {}

std::shared_ptr<IShapeAnimator> ScaleUpShapeAnimator::clone() const {
    return std::make_shared<ScaleUpShapeAnimator>(_view, getOption());
}

auto ScaleUpShapeAnimator::_findRange(const IShape& shape) const -> std::optional<Range> {
    if (shape.getMeshes().empty()) {
        return std::nullopt;
    }
    const double fullScale = shape.getAbsoluteScale().z;
    // A full scale of 2 gives a start of 0.02.
    return Range{kFlatScale * fullScale, fullScale};
}

void ScaleUpShapeAnimator::_apply(IShape& shape, double scale) const {
    shape.setScale({shape.getAbsoluteScale().xy(), scale});
    shape.updateTransform();
}

}  // namespace orvex::scene::layer::policy::animation
