#pragma once

#include <cstdint>

#include "base/object/IObject.h"
#include "geometry/label/LabelFwd.h"

namespace orvex::geometry::label::transition {

/// Animates the entrance or the exit of one part of a label. All state lives in the label, so one
/// animator serves every label of a view, on whichever thread that label is.
class ILabelTransition : public base::object::IObject {
public:
    /// Whether the animation has anything to do, from the state that `label` is in.
    virtual bool needAnimation(const ILabel& label) const = 0;

    /// Puts `target` at the start. For an exit, `source` is the label that leaves and `target` its
    /// stand-in; for an entrance they are the same.
    virtual void initializeLabel(ILabel* target, const ILabel& source) const = 0;

    /// Advances by `factor`, which is about a time in seconds. True while there is more to do.
    virtual bool update(ILabel* label, float factor) const = 0;

    /// Sets the time in which alpha or scale changes by 1. Zero is ignored.
    virtual void setDruation(std::uint32_t milliseconds) = 0;
};

/// The animators of one part. The label manager owns them.
struct Transition {
    ILabelTransition* entrance = nullptr;
    ILabelTransition* exit = nullptr;
};

}  // namespace orvex::geometry::label::transition
