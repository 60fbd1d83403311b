#pragma once

#include <cstdint>

#include "app/api/IApiObject.h"
#include "base/command/ICommand.h"

namespace orvex::app::api::label {

/// What a label layer of either kind offers beside its labels. The label manager owns it. Frame
/// thread only.
class ILabelGroupBase : public IApiObject {
public:
    /// Runs once, on the frame thread, where an operation says so. Empty for none.
    using Completion = base::command::Task;

    virtual void showAllLabels() = 0;
    virtual void hideAllLabels() = 0;

    /// Whether the layer's labels are placed at all. Their own shown states stay.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;

    /// A greater one is placed first.
    virtual void setZOrder(std::int32_t zOrder) = 0;
    virtual std::int32_t getZOrder() const = 0;

    /// Drops every label, and the builds under way without their completions.
    virtual void clearAllLabels() = 0;
    /// Drops the labels that are still playing their exits.
    virtual void clearAllExitTransitionLabels() = 0;

    /// Whether taps on the layer's labels are reported.
    virtual void setClickable(bool clickable) = 0;
};

}  // namespace orvex::app::api::label
