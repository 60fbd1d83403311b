#pragma once

#include "app/input/touch/GestureRecognizerBase.h"

namespace orvex::app::input::touch {

/// Recognizes one finger that is held still (`Started`) and then dragged (`Changed`).
class LongTapAndDragGestureRecognizer final : public GestureRecognizerBase {
public:
    LongTapAndDragGestureRecognizer(const std::shared_ptr<GestureRecognizerManager>& manager,
                                    float ppi);

    /// Leaves the state, so that a cancelled hold stays cancelled until the next touch.
    void reset() override { _stopTimer(); }
    void update(const TouchEvent& event) override;
    void updateTimer() override;

private:
    void _onBegan(const TouchEvent& event);
    void _onMoved(const math::Vector2f& position);

    const float _beginThreshold;
    const float _moveThreshold;

    /// Where the finger came down, and then where the last step ended.
    math::Vector2f _dragStart;
};

}  // namespace orvex::app::input::touch
