#pragma once

#include <cstdint>
#include <functional>

#include "base/event/Subscription.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::app {
class IAppEngine;
}

namespace orvex::app::api {

/// What keeps a manager's billboards in step with a panorama view while the manager is enabled:
/// each panorama update of the view, by its code, each frame's pre-draw, and each frame of the
/// engine, drawn or not, where what memory was short for is tried again. All end with the object.
/// Frame thread only.
class PanoramaFollower {
public:
    PanoramaFollower() = default;
    /// A view without panorama events gives only the pre-draw.
    PanoramaFollower(IAppEngine& engine, view::IRenderView& renderView,
                     std::function<void(std::int32_t)> onUpdate, std::function<void()> preDraw,
                     std::function<void()> onFrame);

private:
    base::event::Subscription _updated;
    base::event::Subscription _preDraw;
    base::event::Subscription _frame;
};

}  // namespace orvex::app::api
