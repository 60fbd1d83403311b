#pragma once

#include "app/input/touch/TapGestureRecognizerBase.h"

namespace orvex::app::input::touch {

/// Recognizes single and double taps of one or two fingers.
class TapGestureRecognizer final : public TapGestureRecognizerBase {
public:
    /// With `reportAtOnce` the tap is published at its last lift. Without, it waits to see that no
    /// further tap follows. Throws `std::logic_error` for `TapType::LongTap`.
    TapGestureRecognizer(const std::shared_ptr<GestureRecognizerManager>& manager, TapType kind,
                         float ppi, bool reportAtOnce = false);

    /// A single tap stands back while the matching double tap has had its first.
    bool canRecognize() override;
    bool isRecognizing() const override;
    void update(const TouchEvent& event) override;
    void updateTimer() override;

private:
    static Description _describe(TapType kind);

    bool _isSingleTap() const { return _requiredTapCount == 1; }

    void _onBegan(const TouchEvent& event);
    void _onFurtherTouch(const TouchEvent& event);
    void _watchFinger(const TouchEvent& event);
    void _onLifted(const TouchEvent& event);
    void _onTapFinished();
    void _onWaitOver();

    /// Publishes the tap, and is ready for the next.
    void _doGestureRecognized();

    const bool _reportAtOnce;
    base::toolkit::MillisecondTimer _sinceBegan;
};

}  // namespace orvex::app::input::touch
