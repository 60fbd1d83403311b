/*
 * Moves the alpha and scale of one part of a label, a step at a time. A run begins with
 * initializeLabel, which puts the part at its start, and goes on with update until that returns
 * false. The animators store nothing but a speed, so progress is read back from the part itself.
 * The fade and scale entrances also keep a flag in the label that tells whether they have
 * finished, while exits judge by alpha or scale alone.
 */
#pragma once

#include <algorithm>

#include "base/object/ObjectBase.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/IText.h"
#include "geometry/label/transition/ILabelTransition.h"

// Each animation is written once, for a `Part`: `IconPart` or `TextPart`.
namespace orvex::geometry::label::transition {

// Of dereferences what the label returns without a test, so the label must have this part.
// TextPart has to offer the same functions, since the templates call them by name.
struct IconPart {
    static ILabelPart& Of(ILabel* label) { return *label->getIcon(); }
    static const ILabelPart& Of(const ILabel& label) { return *label.getConstIcon(); }
    static bool HasEntered(const ILabel* label) { return label->getCompleteIconEntrance(); }
    static void SetEntered(ILabel* label, bool entered) { label->setCompleteIconEntrance(entered); }
};

struct TextPart {
    static ILabelPart& Of(ILabel* label) { return *label->getText(); }
    static const ILabelPart& Of(const ILabel& label) { return *label.getConstText(); }
    static bool HasEntered(const ILabel* label) { return label->getCompleteTextEntrance(); }
    static void SetEntered(ILabel* label, bool entered) { label->setCompleteTextEntrance(entered); }
};

class LabelTransitionBase : public base::object::ObjectBase<ILabelTransition> {
public:
    void setDruation(std::uint32_t milliseconds) final {
        constexpr float kMillisecondsPerSecond = 1000.0f;
        // 400 ms gives a speed of 2.5 a second. As one animator serves many labels, a new speed
        // also holds for those already in motion, from their next update.
        if (milliseconds != 0) {
            _speed = kMillisecondsPerSecond / static_cast<float>(milliseconds);
        }
    }

protected:
    explicit LabelTransitionBase(float speed) : _speed(speed) {}

    float _speed;  ///< The change of alpha or scale in a second.
};

template <class Part>
class FadeInAnimator final : public LabelTransitionBase {
public:
    FadeInAnimator() : LabelTransitionBase(kSpeed) {}

    bool needAnimation(const ILabel& label) const override {
        return label.getData().alpha > Part::Of(label).getAlpha();
    }

    void initializeLabel(ILabel* target, const ILabel&) const override {
        // Without this, update would refuse a label that has entered before, and leave it at the
        // first alpha.
        Part::SetEntered(target, false);
        Part::Of(target).setAlpha(kFirstAlpha);
    }

    bool update(ILabel* label, float factor) const override {
        if (Part::HasEntered(label)) {
            return false;
        }
        ILabelPart& part = Part::Of(label);
        // The label's own alpha is both goal and cap: with factor 0.1 and the default speed, 0.4
        // becomes 0.55, but a goal of 0.5 stops it there. At the goal needAnimation turns false
        // and the flag is set, after which update leaves the alpha alone.
        part.setAlpha(std::min(part.getAlpha() + factor * _speed, label->getData().alpha));
        const bool running = needAnimation(*label);
        Part::SetEntered(label, !running);
        return running;
    }

private:
    static constexpr float kSpeed = 1.5f;
    static constexpr float kFirstAlpha = 0.4f;
};

template <class Part>
class FadeOutAnimator final : public LabelTransitionBase {
public:
    FadeOutAnimator() : LabelTransitionBase(kSpeed) {}

    bool needAnimation(const ILabel& label) const override {
        return Part::Of(label).getAlpha() > kInvisible;
    }

    void initializeLabel(ILabel* target, const ILabel& source) const override {
        // An exit that cuts an entrance short goes on from the alpha reached, without a jump.
        Part::Of(target).setAlpha(Part::Of(source).getAlpha());
    }

    bool update(ILabel* label, float factor) const override {
        ILabelPart& part = Part::Of(label);
        part.setAlpha(std::max(part.getAlpha() - factor * _speed, 0.0f));
        return needAnimation(*label);
    }

private:
    static constexpr float kSpeed = 2.5f;
    // From here down the part counts as gone, so the default speed needs about 0.4 seconds from
    // alpha 1.
    static constexpr float kInvisible = 0.01f;
};

/// Scale and alpha move together, between `kSmallest` and 1.
class ScaleAnimatorBase : public LabelTransitionBase {
protected:
    using LabelTransitionBase::LabelTransitionBase;

    static constexpr float kSmallest = 0.3f;

    // Reading x is enough while both axes are equal, and _setScaleAndAlpha keeps them so.
    static float _getScale(const ILabelPart& part) { return part.getTransformData().scale.x; }

    static void _setScaleAndAlpha(ILabelPart& part, float scale, float alpha) {
        part.getTransform()->setScale({scale, scale});
        part.setAlpha(alpha);
    }

    // Selects TransformType::S with the orientation of source for as long as the scale changes.
    static void _borrowTransform(ILabelPart& target, const ILabelPart& source) {
        target.getTransform()->selectTransform(
            {TransformType::S, source.getTransformData().info.orientation});
    }
};

template <class Part>
class ScaleUpAnimator final : public ScaleAnimatorBase {
public:
    ScaleUpAnimator() : ScaleAnimatorBase(kSpeed) {}

    bool needAnimation(const ILabel& label) const override {
        // Looks at scale alone. Scale and alpha both start at 0.3 and take equal steps, so they
        // reach 1 together, by default after 0.2 seconds.
        return _getScale(Part::Of(label)) < 1.0f;
    }

    void initializeLabel(ILabel* target, const ILabel& source) const override {
        Part::SetEntered(target, false);
        _borrowTransform(Part::Of(target), Part::Of(source));
        _setScaleAndAlpha(Part::Of(target), kSmallest, kSmallest);
    }

    bool update(ILabel* label, float factor) const override {
        if (Part::HasEntered(label)) {
            return false;
        }
        ILabelPart& part = Part::Of(label);
        const float step = factor * _speed;
        _setScaleAndAlpha(part, std::min(_getScale(part) + step, 1.0f),
                          std::min(part.getAlpha() + step, 1.0f));
        if (needAnimation(*label)) {
            return true;
        }
        // Only at full size does the part go to the transform that its info names, in place of the
        // one selected at the start.
        part.getTransform()->selectTransform(part.getTransformData().info);
        Part::SetEntered(label, true);
        return false;
    }

private:
    static constexpr float kSpeed = 3.5f;
};

template <class Part>
class ScaleDownAnimator final : public ScaleAnimatorBase {
public:
    ScaleDownAnimator() : ScaleAnimatorBase(kSpeed) {}

    bool needAnimation(const ILabel& label) const override {
        return _getScale(Part::Of(label)) > kGone;
    }

    void initializeLabel(ILabel* target, const ILabel& source) const override {
        ILabelPart& part = Part::Of(target);
        const ILabelPart& leaving = Part::Of(source);
        _borrowTransform(part, leaving);
        part.getTransform()->setScale(leaving.getTransformData().scale);
        part.setAlpha(leaving.getAlpha());
    }

    bool update(ILabel* label, float factor) const override {
        ILabelPart& part = Part::Of(label);
        // When the other part starts its exit, the stand-in is copied anew and loses the choice.
        _borrowTransform(part, part);
        const float step = factor * _speed;
        _setScaleAndAlpha(part, std::max(_getScale(part) - step, kSmallest),
                          std::max(part.getAlpha() - step, kSmallest));
        return needAnimation(*label);
    }

private:
    static constexpr float kSpeed = 3.0f;
    // Must not fall below kSmallest: update stops the scale at 0.3, so with a lower limit
    // needAnimation would stay true.
    static constexpr float kGone = 0.301f;
};

/// The part appears whole, and leaves at once.
template <class Part>
class EmptyAnimator final : public LabelTransitionBase {
public:
    EmptyAnimator() : LabelTransitionBase(0.0f) {}

    bool needAnimation(const ILabel&) const override { return false; }

    void initializeLabel(ILabel* target, const ILabel&) const override {
        // Set although nothing moves, so that a part left small or half transparent by an earlier
        // animation shows whole.
        Part::Of(target).setAlpha(1.0f);
        Part::Of(target).getTransform()->setScale(math::Vector2f::UnitScale());
    }

    bool update(ILabel*, float) const override { return false; }
};

using FadeInIconAnimator = FadeInAnimator<IconPart>;
using FadeInTextAnimator = FadeInAnimator<TextPart>;
using FadeOutIconAnimator = FadeOutAnimator<IconPart>;
using FadeOutTextAnimator = FadeOutAnimator<TextPart>;
using ScaleUpIconAnimator = ScaleUpAnimator<IconPart>;
using ScaleUpTextAnimator = ScaleUpAnimator<TextPart>;
using ScaleDownIconAnimator = ScaleDownAnimator<IconPart>;
using ScaleDownTextAnimator = ScaleDownAnimator<TextPart>;
using EmptyIconAnimator = EmptyAnimator<IconPart>;
using EmptyTextAnimator = EmptyAnimator<TextPart>;

}  // namespace orvex::geometry::label::transition
