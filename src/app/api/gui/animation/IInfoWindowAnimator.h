#pragma once

#include <memory>

#include "app/api/animation/IAnimator.h"

namespace orvex::app::api::gui {
class IInfoWindow;
}

namespace orvex::app::api::gui::animation {

/// An animator of info windows. Frame thread only.
class IInfoWindowAnimator : public api::animation::IAnimator {
public:
    /// Records what the animation needs of the window now. Ignored while it runs; a window added
    /// twice is animated twice.
    virtual void addInfoWindow(const std::shared_ptr<IInfoWindow>& window) = 0;
    /// Ignored while it runs.
    virtual void clearInfoWindows() = 0;
};

}  // namespace orvex::app::api::gui::animation
