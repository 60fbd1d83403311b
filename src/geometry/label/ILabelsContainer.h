#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/concurrency/MemoryBudget.h"
#include "scene/TileKey.h"

namespace orvex::geometry::label {

class ILabel;
namespace policy {
class ILabelPolicy;
}

/// A view's label policies, by name.
using PolicyTable = std::map<std::string, std::shared_ptr<policy::ILabelPolicy>>;

/// The labels of one tile, grouped by the policy that places them.
struct Labels {
    struct PolicyRange {
        std::string policyName;
        int first = 0;
        int count = 0;
    };

    std::vector<std::shared_ptr<ILabel>> labels;
    std::vector<PolicyRange> ranges;
    /// What the labels of a payload take, as counted while it was read (`LabelMemory`); 0 for
    /// labels that came from elsewhere.
    std::uint64_t bytes = 0;
    /// Their room among the labels of the process, once it is reserved; given back when they go.
    base::concurrency::MemoryBudget::Share room;
};

/// A shape or mesh that carries labels. Labels whose policy is not in the table are passed over.
class ILabelsContainer {
public:
    virtual ~ILabelsContainer() = default;

    /// Offers the labels to their policies, for this frame's placement.
    virtual void extractVisibleLables(const PolicyTable& policies) const = 0;

    /// Tells the policies that the labels are leaving, so that they can fade out.
    virtual void extractExitLables(const PolicyTable& policies) const = 0;
    virtual void updateTerrainHeight(const scene::TileKey& key) = 0;
    virtual const std::shared_ptr<Labels>& getLabels() const = 0;
};

}  // namespace orvex::geometry::label
