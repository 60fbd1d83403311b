#pragma once

#include <cstdint>

#include "app/api/ApiObjectBase.h"
#include "base/event/Subscription.h"
#include "base/toolkit/TimeInterpolator.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api::gui {
class InfoWindow;
}

namespace orvex::app::api::gui::animation {

/// Carries out an info window's `moveAt`: a timed straight glide to a map position, advanced on the
/// engine's update event. Made, enabled and released with its window. Frame thread only.
class InfoWindowMoveAt final : public ApiObjectBase<IApiObject> {
public:
    InfoWindowMoveAt(IAppEngine* engine, view::IRenderView* renderView, InfoWindow* window);

    /// A call during a glide starts again from where the window is.
    void moveAt(const math::Vector3d& target, std::uint32_t milliseconds);

    /// Ends a glide where it is.
    void stop();

    bool isRunning() const { return _running; }

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _listen();
    void _onUpdate();

    base::toolkit::TimeInterpolatorT<float> _clock;
    InfoWindow* _window;
    math::Vector3d _start;
    math::Vector3d _direction;
    double _length = 0.0;
    base::event::Subscription _update;
    bool _running = false;
};

}  // namespace orvex::app::api::gui::animation
