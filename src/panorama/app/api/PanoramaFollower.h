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
/// each panorama update of the view, by its code, and each frame's pre-draw. Both end with the
/// object. Frame thread only.
class PanoramaFollower {
public:
    PanoramaFollower() = default;
    /// A view without panorama events gives only the pre-draw.
    PanoramaFollower(IAppEngine& engine, view::IRenderView& renderView,
                     std::function<void(std::int32_t)> onUpdate, std::function<void()> preDraw);

private:
    base::event::Subscription _updated;
    base::event::Subscription _preDraw;
};

}  // namespace orvex::app::api
