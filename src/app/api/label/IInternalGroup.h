#pragma once

#include <cstdint>
#include <memory>

namespace orvex::geometry::label {
class ILabel;
namespace policy {
class ILabelPolicy;
}
}  // namespace orvex::geometry::label

namespace orvex::app::api::label {

namespace animation {
class MotionTicker;
}

/// What a layer offers the labels that it owns. Frame thread only.
class IInternalGroup {
public:
    virtual ~IInternalGroup() = default;

    /// Where labels are placed, and hand their exits to.
    virtual geometry::label::policy::ILabelPolicy* getInternalPolicy() = 0;

    /// The view's current tile level.
    virtual std::int32_t getCurrentLevel() const = 0;

    /// Keeps a placement label that its owner lets go until placement and picking have done with
    /// what they saw of it.
    virtual void retire(std::shared_ptr<geometry::label::ILabel> label) = 0;

    /// What advances the view's labels' timed changes.
    virtual const std::shared_ptr<animation::MotionTicker>& getMotionTicker() const = 0;
};

}  // namespace orvex::app::api::label
