#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/object/IObject.h"
#include "geometry/label/LabelFwd.h"
#include "geometry/label/policy/PolicyData.h"
#include "geometry/style/LabelStyleData.h"

namespace orvex::geometry::label::policy {

namespace collection {
class ILabelCollector;
struct CollectorParam;
}  // namespace collection

/// What the label manager shares with its policies. It owns all of it.
struct ReferenceData {
    CompetitionInformation* competition = nullptr;
};

/// One class of labels that are placed by one rule. It does not own its labels: their layers add
/// them anew in every frame. It does own the stand-ins of those that are leaving.
///
/// The manager drives a frame: `reset`, the layers' `addLabel`, `collect`, the collector's `sort`,
/// `deploy`, `extractVisibleLabels`. Always held by a `shared_ptr`. Frame thread only.
class ILabelPolicy : public base::object::IObject,
                     public std::enable_shared_from_this<ILabelPolicy> {
public:
    virtual void enable() = 0;
    /// Drops the running exits.
    virtual void disable() = 0;
    /// Drops the running exits and the labels.
    virtual void release() = 0;

    /// Advances the transitions by `factor` and writes what is visible. True while anything moves.
    /// Into one component the best label is written last, on top; into several, first.
    virtual bool extractVisibleLabels(ILabelShapeDataComponent* component, float factor) = 0;
    virtual bool extractVisibleLabels(ShapeDataComponents* components, float factor) = 0;

    /// Adds candidates for this frame.
    virtual void addLabel(const std::shared_ptr<ILabel>& label) = 0;
    virtual void addLabels(std::span<const std::shared_ptr<ILabel>> labels) = 0;
    virtual void addLabels(std::span<ILabel* const> labels) = 0;

    /// Withdraws a candidate, which plays its exit if it is on the screen.
    virtual void removeLabel(const std::shared_ptr<ILabel>& label) = 0;
    virtual void clearAllLabels() = 0;

    /// Forgets the previous frame. Running exits go on.
    virtual void reset() = 0;
    /// Places the collected labels.
    virtual void deploy() = 0;
    /// Keeps the candidates that are on the screen.
    virtual void collect(const collection::CollectorParam& param) = 0;

    /// Starts the exit of a label that is on the screen. It then waits for its next entrance.
    virtual void addExitLabel(ILabel* label) = 0;
    void addExitLabel(const std::shared_ptr<ILabel>& label) { addExitLabel(label.get()); }

    /// Start the exit of one part, and leave the label as it is. The text leaves from `layout`.
    virtual void addExitIcon(ILabel* label) = 0;
    virtual void addExitText(ILabel* label, style::LayoutType layout) = 0;

    /// Drops the running exits.
    virtual void clearTransitionLabels() = 0;

    virtual void setReferenceData(const ReferenceData& data) = 0;

    /// An unknown competition or collection type throws `std::out_of_range`, and changes nothing.
    virtual void setPolicyData(const PolicyData& data) = 0;
    virtual const PolicyData& getPolicyData() const = 0;
    const std::string& getName() const { return getPolicyData().name; }

    /// Hiding starts the exit of every label that is on the screen.
    virtual void setVisible(bool visible) = 0;
    virtual bool getVisible() const = 0;

    /// Takes effect after the manager's `needSortingPolicy`.
    virtual void setZOrder(std::int32_t zOrder) = 0;

    /// Without text, only icons are placed.
    virtual void setVisibleText(bool visible) = 0;
    virtual bool getVisibleText() const = 0;

    /// Whether there is anything to place, or any exit to play.
    virtual bool isValid() const = 0;

    virtual const std::shared_ptr<collection::ILabelCollector>& getCollector() const = 0;

    /// How many quads to reserve for this frame. Known after `deploy`.
    virtual std::uint32_t getLength() const = 0;
};

}  // namespace orvex::geometry::label::policy
