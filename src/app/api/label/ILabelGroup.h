#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/api/IApiObject.h"
#include "app/api/label/LabelData.h"
#include "base/command/ICommand.h"

namespace orvex::app::api::label {

class IPointLabel;

/// One label layer of the host: point labels that compete for room by the layer's rules. The label
/// manager owns it. Frame thread only.
class ILabelGroup : public IApiObject {
public:
    /// Runs once, on the frame thread, where an operation says so. Empty for none.
    using Completion = base::command::Task;

    /// Builds the label off the frame thread; `completion` runs when it is built. An id that the
    /// layer holds already keeps its label, which is answered, and `completion` never runs.
    virtual std::shared_ptr<IPointLabel> addLabel(const PointLabelData& data,
                                                  Completion completion) = 0;

    /// The same for many, in one build with one completion, which runs also when none was new. An
    /// id taken already, by the layer or earlier in the list, adds nothing.
    virtual std::vector<std::shared_ptr<IPointLabel>> addLabels(std::vector<PointLabelData> datas,
                                                                Completion completion) = 0;

    /// For an id that the layer lacks, a label that changes nothing on the map.
    virtual std::shared_ptr<IPointLabel> getLabel(const std::string& id) = 0;

    /// The label leaves by its exit. `completion` runs at once, also for an unknown id.
    virtual void removeLabel(const std::string& id, Completion completion) = 0;
    virtual void removeLabels(const std::vector<std::string>& ids, Completion completion) = 0;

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
