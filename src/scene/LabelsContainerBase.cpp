/*
 * Deals the labels of one record out to label policies. The record lists ranges, each with a
 * policy's name; `forEachRange` looks the name up in the caller's table and passes the matching
 * slice on, to be added whole as visible labels or one by one as exit labels. Terrain updates go
 * to all labels, whatever their policy.
 */
#include "scene/LabelsContainerBase.h"

#include <algorithm>
#include <span>

#include "geometry/label/ILabel.h"
#include "geometry/label/policy/ILabelPolicy.h"

namespace orvex::scene {

using geometry::label::ILabel;
using geometry::label::Labels;
using geometry::label::PolicyTable;
namespace policy = geometry::label::policy;

namespace {

using LabelSpan = std::span<const std::shared_ptr<ILabel>>;

/// Calls `visit` with the policy and the labels of each range whose policy is in `policies`.
void forEachRange(const Labels* labels, const PolicyTable& policies, auto visit) {
    if (!labels) {
        return;
    }
    const int size = static_cast<int>(labels->labels.size());
    for (const Labels::PolicyRange& range : labels->ranges) {
        const auto policy = policies.find(range.policyName);
        // A range whose policy the table lacks is skipped, so a caller can extract for some
        // policies only.
        if (policy == policies.end()) {
            continue;
        }
        // Keeps the slice within the list: with 10 labels, first 8 and count 5 give the last 2,
        // and first 12 gives an empty slice.
        const int first = std::clamp(range.first, 0, size);
        const int count = std::clamp(range.count, 0, size - first);
        visit(*policy->second, LabelSpan(labels->labels).subspan(first, count));
    }
}

}  // namespace

void LabelsContainerBase::extractVisibleLables(const PolicyTable& policies) const {
    forEachRange(_labels.get(), policies,
                 [](policy::ILabelPolicy& policy, LabelSpan labels) { policy.addLabels(labels); });
}

void LabelsContainerBase::extractExitLables(const PolicyTable& policies) const {
    forEachRange(_labels.get(), policies, [](policy::ILabelPolicy& policy, LabelSpan labels) {
        if (!policy.isValid()) {
            return;
        }
        for (const auto& label : labels) {
            policy.addExitLabel(label);
        }
    });
}

void LabelsContainerBase::updateTerrainHeight(const TileKey& key) {
    if (!_labels) {
        return;
    }
    for (const auto& label : _labels->labels) {
        label->updateTerrainHeight(key);
    }
}

}  // namespace orvex::scene
