/*
 * Turns a transition type into a new animator for one part and one direction. The four public
 * functions differ only in the classes that they pass to create, which picks one of them by type.
 */
#include "geometry/label/transition/LabelTransitionFactory.h"

#include "geometry/label/transition/LabelAnimators.h"

namespace orvex::geometry::label::transition {

namespace {

using style::TransitionType;
using Animator = std::shared_ptr<ILabelTransition>;

// The order of the arguments matters: with Fade and Scale swapped the code would still compile.
// Each class needs a default constructor and must derive from ILabelTransition.
template <class Fade, class Scale, class Empty>
Animator create(TransitionType type) {
    switch (type) {
        case TransitionType::Fade:
            return std::make_shared<Fade>();
        case TransitionType::Scale:
            return std::make_shared<Scale>();
        default:
            return std::make_shared<Empty>();
    }
}

}  // namespace

Animator LabelTransitionFactory::CreateEntranceIcon(TransitionType type) {
    return create<FadeInIconAnimator, ScaleUpIconAnimator, EmptyIconAnimator>(type);
}

Animator LabelTransitionFactory::CreateEntranceText(TransitionType type) {
    return create<FadeInTextAnimator, ScaleUpTextAnimator, EmptyTextAnimator>(type);
}

Animator LabelTransitionFactory::CreateExitIcon(TransitionType type) {
    return create<FadeOutIconAnimator, ScaleDownIconAnimator, EmptyIconAnimator>(type);
}

Animator LabelTransitionFactory::CreateExitText(TransitionType type) {
    return create<FadeOutTextAnimator, ScaleDownTextAnimator, EmptyTextAnimator>(type);
}

}  // namespace orvex::geometry::label::transition
