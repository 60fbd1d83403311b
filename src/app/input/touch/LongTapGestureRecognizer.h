#pragma once

#include "app/input/touch/TapGestureRecognizerBase.h"

namespace orvex::app::input::touch {

/// Recognizes one finger that is held still. It is `Finished` from the moment at which it
/// publishes the tap until the finger lifts.
class LongTapGestureRecognizer final : public TapGestureRecognizerBase {
public:
    /// With any `kind` but `TapType::LongTap` it has no type and never starts.
    LongTapGestureRecognizer(const std::shared_ptr<GestureRecognizerManager>& manager, TapType kind,
                             float ppi);

    /// Not while the camera is being turned, tilted or zoomed.
    bool canRecognize() override;
    void update(const TouchEvent& event) override;
    void updateTimer() override;

private:
    static Description _describe(TapType kind);

    void _onBegan(const TouchEvent& event);
    void _onMoved(const TouchEvent& event);
    void _onLifted(const TouchEvent& event);
    void _giveUp();
};

}  // namespace orvex::app::input::touch
