#pragma once

#include <vector>

#include "base/object/IObject.h"
#include "geometry/label/LabelFwd.h"
#include "geometry/label/policy/Candidate.h"

namespace orvex::geometry::label::policy::deployment {

/// Decides which of a policy's labels are shown. Its pointers are only good within the frame.
class ILabelDeployer : public base::object::IObject {
public:
    /// `candidates` are sorted, best first.
    virtual void deploy(const std::vector<Candidate>& candidates, view::IRenderView* view,
                        CompetitionInformation* competition) = 0;

    /// The labels that are shown, and those of them whose text is shown too.
    virtual const std::vector<ILabel*>& getIconRenderableLabels() const = 0;
    virtual const std::vector<ILabel*>& getTextRenderableLabels() const = 0;

    virtual void clear() = 0;
};

}  // namespace orvex::geometry::label::policy::deployment
