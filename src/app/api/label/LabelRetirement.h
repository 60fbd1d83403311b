#pragma once

#include <memory>
#include <vector>

#include "base/event/Subscription.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::geometry::label {
class ILabel;
}

namespace orvex::app::api::label {

/// Keeps the placement labels that the host's labels let go until the view has drawn a frame
/// without them: placement and picking still point at what the last frame saw. Frame thread only.
class LabelRetirement {
public:
    explicit LabelRetirement(view::IRenderView& view);

    void retire(std::shared_ptr<geometry::label::ILabel> label);

private:
    void _onDrawn();

    std::vector<std::shared_ptr<geometry::label::ILabel>> _sinceLastFrame;
    std::vector<std::shared_ptr<geometry::label::ILabel>> _inLastFrame;
    base::event::Subscription _drawn;
};

}  // namespace orvex::app::api::label
