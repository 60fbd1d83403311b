#pragma once

#include <memory>
#include <vector>

#include "base/object/IObject.h"
#include "geometry/label/HeightParam.h"
#include "geometry/label/LabelFwd.h"
#include "geometry/label/policy/Candidate.h"
#include "math/algebra/Vector2.h"

namespace orvex::geometry::label::policy::collection {

struct CollectorParam {
    /// The corners of the screen with a margin around it, in the viewport's pixels.
    math::Vector2f minimum;
    math::Vector2f maximum;
    HeightParam height;
    /// The factor of competition bounds in this view.
    float competitionScale = 1.0f;
};

/// Projects a policy's labels, and keeps those that are on the screen as candidates, their icons
/// laid out for competition. Its pointers are only good within the frame.
class ILabelCollector : public base::object::IObject {
public:
    virtual void collect(const std::vector<ILabel*>& labels, const CollectorParam& param) = 0;
    /// Collectors start afresh in every frame, so none has anything to forget.
    virtual void invalidate() {}

    virtual void sort() = 0;
    virtual std::vector<Candidate>& getLabels() = 0;
    virtual void clear() = 0;
};

struct LabelCollectorFactory {
    /// A collector by the rules in `data`, for `policy` to own. Null for an unknown kind.
    static std::shared_ptr<ILabelCollector> CreateLabelCollector(const ILabelPolicy& policy,
                                                                 const PolicyData& data);
};

}  // namespace orvex::geometry::label::policy::collection
