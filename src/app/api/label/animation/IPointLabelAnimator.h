#pragma once

#include <memory>

#include "app/api/animation/IAnimator.h"

namespace orvex::app::api::label {
class IPointLabel;
}

namespace orvex::app::api::label::animation {

/// An animator of point labels. Frame thread only.
class IPointLabelAnimator : public api::animation::IAnimator {
public:
    /// Records what the animation needs of the label now. Ignored while it runs; a label added
    /// twice is animated twice.
    virtual void addPointLabel(const std::shared_ptr<IPointLabel>& label) = 0;
    /// Ignored while it runs.
    virtual void clearPointLabels() = 0;
};

}  // namespace orvex::app::api::label::animation
