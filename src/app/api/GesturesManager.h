#pragma once

#include <memory>

#include "app/api/ApiManagerBase.h"
#include "app/input/touch/GestureType.h"

namespace orvex::app::input::touch {
class GestureRecognizerManager;
class TouchEventManager;
}  // namespace orvex::app::input::touch

namespace orvex::app::api {

/// Runs a view's touches through the gesture recognizers, which leave what they find in its touch
/// event manager. It keeps no touch from the listeners after it.
class GesturesManager final : public NamedApiManager<GesturesManager, ITouchEventListeningUi> {
public:
    static constexpr std::string_view _Name = "gestures";

    /// Without a touch event manager it recognizes nothing.
    GesturesManager(IAppEngine* engine, view::IRenderView* renderView,
                    std::shared_ptr<input::touch::TouchEventManager> touchEventManager);

    bool onTouchEvent(input::touch::TouchEventPhase phase, input::touch::TouchId id,
                      const input::touch::TouchPoints& points) override;
    void resetTouchEvents() override;

    /// These switch recognizers, and `Rotate`, `Zoom` and `Tilt` share one. To keep a single
    /// gesture from moving the camera, ask the navigation manager.
    void enableGesture(GestureType type);
    void disableGesture(GestureType type);
    bool isEnabled(GestureType type) const;

    /// Lets the recognizers see time pass. Runs at the start of each frame.
    void updateTimer();

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    std::shared_ptr<input::touch::TouchEventManager> _touchEventManager;
    std::shared_ptr<input::touch::GestureRecognizerManager> _recognizers;
    base::event::Subscription _inputUpdate;
};

}  // namespace orvex::app::api
