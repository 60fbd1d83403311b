#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/api/label/ILabelGroupBase.h"
#include "app/api/label/LabelData.h"

namespace orvex::app::api::label {

class ILodPointLabel;

/// A label layer of the host that holds more labels than can be shown: for each level up to 17 it
/// keeps, in each tile, the best ranked of them that lie far enough apart, and offers placement
/// only those of the tiles in view. The label manager owns it. Frame thread only.
class ILodLabelGroup : public ILabelGroupBase {
public:
    /// Builds the label and finds its tiles off the frame thread; `completion` runs when both are
    /// done. An id that the layer holds keeps its label, which is answered, and `completion` never
    /// runs.
    virtual std::shared_ptr<ILodPointLabel> addLabel(const PointLabelData& data,
                                                     Completion completion) = 0;

    /// The same for many, in one build with one completion, which runs also when none was new.
    /// Into an empty layer, only labels far enough from better ranked ones rise to coarser levels.
    virtual std::vector<std::shared_ptr<ILodPointLabel>> addLabels(
        std::vector<PointLabelData> datas, Completion completion) = 0;

    /// For an id that the layer lacks, a label that changes nothing on the map.
    virtual std::shared_ptr<ILodPointLabel> getLabel(const std::string& id) = 0;

    /// The label leaves by its exit at once, and its tiles in a later frame, when `completion`
    /// runs. An unknown id does nothing, and `completion` never runs.
    virtual void removeLabel(const std::string& id, Completion completion) = 0;
    /// The same for many; `completion` runs only when the layer held one of them.
    virtual void removeLabels(const std::vector<std::string>& ids, Completion completion) = 0;
};

}  // namespace orvex::app::api::label
