#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/api/label/ILabelGroupBase.h"
#include "app/api/label/LabelData.h"

namespace orvex::app::api::label {

class IPointLabel;
class IPolylineLabel;

/// One label layer of the host: point labels that compete for room by the layer's rules. The label
/// manager owns it. Frame thread only.
class ILabelGroup : public ILabelGroupBase {
public:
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

    // Texts along lines, which share the ids of the point labels.

    /// As `addLabel`. An id of a point label answers a text that changes nothing.
    virtual std::shared_ptr<IPolylineLabel> addPolylineLabel(const PolylineLabelData& data,
                                                             Completion completion) = 0;
    virtual std::shared_ptr<IPolylineLabel> getPolylineLabel(const std::string& id) = 0;
    /// The text goes at once, without an exit; `completion` runs at once, also for an unknown id.
    virtual void removePolylineLabel(const std::string& id, Completion completion) = 0;
    virtual void removePolylineLabels(const std::vector<std::string>& ids,
                                      Completion completion) = 0;
    virtual void showAllPolylineLabels() = 0;
    virtual void hideAllPolylineLabels() = 0;
};

}  // namespace orvex::app::api::label
