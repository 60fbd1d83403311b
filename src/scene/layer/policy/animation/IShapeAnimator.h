#pragma once

#include <cstdint>
#include <memory>

#include "base/object/IObject.h"
#include "scene/SceneFwd.h"

namespace orvex::scene::layer::policy::animation {

enum class ShapeAnimatorType : std::uint32_t { None = 0, FadeIn = 1, GrowUp = 2, ScaleUp = 3 };

struct ShapeAnimatorOption {
    ShapeAnimatorType type = ShapeAnimatorType::None;
    std::int32_t duration = 0;  ///< In milliseconds. Less than 1 counts as 1.
    float startAlpha = 0.0f;    ///< For fading in only, as is `endAlpha`.
    float endAlpha = 0.0f;
};

/// Eases newly loaded tiles into the picture. Owned by a layer's policy. Frame thread only.
class IShapeAnimator : public base::object::IObject {
public:
    /// Shapes move only while the animator is enabled, which at first it is not.
    virtual void enable() = 0;
    virtual void disable() = 0;

    /// Puts `shape` at the start of the animation, unless it is under way already.
    virtual void addShape(const std::shared_ptr<IShape>& shape) = 0;

    /// Puts a shape that is under way at the end, as it must be when it returns from a cache.
    virtual void removeShape(const std::shared_ptr<IShape>& shape) = 0;
    virtual const ShapeAnimatorOption& getOption() const = 0;

    /// A new animator of the same kind and option: disabled, and without shapes.
    virtual std::shared_ptr<IShapeAnimator> clone() const = 0;
};

}  // namespace orvex::scene::layer::policy::animation
