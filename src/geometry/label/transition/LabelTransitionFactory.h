#pragma once

#include <memory>

#include "geometry/label/transition/ILabelTransition.h"
#include "geometry/style/LabelStyleData.h"

namespace orvex::geometry::label::transition {

/// Makes animators. Any kind but a fade or a scale gives one that does nothing.
struct LabelTransitionFactory {
    static std::shared_ptr<ILabelTransition> CreateEntranceIcon(style::TransitionType type);
    static std::shared_ptr<ILabelTransition> CreateEntranceText(style::TransitionType type);
    static std::shared_ptr<ILabelTransition> CreateExitIcon(style::TransitionType type);
    static std::shared_ptr<ILabelTransition> CreateExitText(style::TransitionType type);
};

}  // namespace orvex::geometry::label::transition
