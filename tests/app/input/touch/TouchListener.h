/*
 * Lets a test act as a listening UI by plugging in functions: touches go to onTouch, whose result
 * says whether they were consumed, and resets go to onReset.
 */
#pragma once

#include <functional>
#include <string>

#include "app/ITouchEventListeningUi.h"
#include "base/event/EventDispatcherBase.h"

namespace orvex::test {

/// Hands what the touch event receiver offers to two functions.
class TouchListener final
    : public base::event::EventDispatcherBase<app::api::ITouchEventListeningUi> {
public:
    using Phase = app::input::touch::TouchEventPhase;
    using Id = app::input::touch::TouchId;
    using Points = app::input::touch::TouchPoints;

    bool onTouchEvent(Phase phase, Id id, const Points& points) override {
        return onTouch(phase, id, points);
    }
    void resetTouchEvents() override { onReset(); }

    void initialize() override {}
    void release() override {}
    void enable() override {}
    void disable() override {}
    bool isEnable() const override { return true; }
    const std::string& getName() const override { return _name; }

    // Has to be set before the first touch arrives, since calling an empty std::function throws.
    // onReset does nothing unless it is replaced.
    std::function<bool(Phase, Id, const Points&)> onTouch;
    std::function<void()> onReset = [] {};

private:
    std::string _name = "touch_listener";
};

}  // namespace orvex::test
