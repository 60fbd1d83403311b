#pragma once

#include <memory>
#include <vector>

#include "base/object/IObject.h"
#include "geometry/label/LabelFwd.h"
#include "geometry/label/policy/Candidate.h"

namespace orvex::geometry::label::policy::sort {

/// Puts labels in the order in which they compete. Equals keep their order, so that the same one
/// wins in every frame.
class ILabelSorter : public base::object::IObject {
public:
    virtual void sort(std::vector<Candidate>* candidates) = 0;
};

struct LabelSorterFactory {
    /// By the policy's sort type: from the bottom left of the screen, or else by score.
    static std::shared_ptr<ILabelSorter> CreateLabelSorter(const PolicyData& policy);
};

}  // namespace orvex::geometry::label::policy::sort
