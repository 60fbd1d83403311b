/*
 * Turns the layer's picks into presses, clicks and cancels, and changes the button's picture to
 * match. `ButtonBase` filters picks by panel state, chunk and debounce time, then calls the
 * `_do...` methods; `Button` answers them through `setButtonState` and dispatches the events. Two
 * subscriptions drive it: `_pick` brings the gestures, and `_update` ticks while a clicked look
 * has to end or a hidden panel is awaited. A click needs a press that counted and then an end on
 * the button's chunk.
 */
#include "app/api/gui/component/Button.h"

#include "app/IAppEngine.h"
#include "app/api/gui/GuiBase.h"
#include "app/input/touch/GestureType.h"
#include "common/Log.h"
#include "image/ImageData.h"
#include "physics/chunk/IChunk.h"
#include "physics/pick/ICollisions.h"
#include "physics/pick/IPicker.h"
#include "scene/layer/ILayer.h"

namespace orvex::app::api::gui::component {

using event::GuiApplicationEventType;

ButtonBase::ButtonBase(GuiBase* owner, std::string id, std::uint32_t buttonType)
    : NinePatchBitmap(owner, std::move(id)), _buttonType(buttonType) {
    _debounceTimer.start();
    // The base constructor has set nine; a plain button draws a single quad.
    _rectCount = buttonType == kNinePatchButton ? 9 : 1;
    _name = "ButtonBase";
    _collisionable = true;
    ButtonBase::_initializeEvents();
}

void ButtonBase::_initializeEvents() {
    GuiComponentBase::_initializeEvents();
    const std::pair<event::GuiApplicationEvent*, GuiApplicationEventType> events[] = {
        {&_cancelledEvent, GuiApplicationEventType::PressCancelled},
        {&_preparedEvent, static_cast<GuiApplicationEventType>(3)},
        {&_pressedEvent, GuiApplicationEventType::Pressed},
    };
    for (const auto& [event, type] : events) {
        event->sender = this;
        event->setType(type);
        event->setGui(_owner, _owner ? _owner->getName() : std::string());
        event->setRenderView(_owner ? _owner->getRenderView() : nullptr);
        event->setGuiComponentId(_id);
    }
}

void ButtonBase::setImage(const Image& image) {
    if (_buttonType == kNinePatchButton) {
        NinePatchBitmap::setImage(image);
    } else {
        Bitmap::setImage(image);
    }
}

void ButtonBase::_doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) {
    if (_buttonType == kNinePatchButton) {
        NinePatchBitmap::_doUpdatingVertex(vertices);
    } else {
        Bitmap::_doUpdatingVertex(vertices);
    }
    if (_chunk && _owner && _owner->getLayer()) {
        // The new listener takes the old one's place only once it is made: where memory is too
        // short for it, the button still hears the picks.
        _pick = _owner->getLayer()->subscribe(physics::pick::PickEventType::Pick, this,
                                              &ButtonBase::onPicked);
    }
}

void ButtonBase::_listenToPicks() {
    if (_pick || !_owner || !_owner->getLayer()) {
        return;
    }
    _pick = _owner->getLayer()->subscribe(physics::pick::PickEventType::Pick, this,
                                          &ButtonBase::onPicked);
}

void ButtonBase::_doShow() {
    _listenToPicks();
    _pressed = false;
    // Showing restarts the debounce, so a press within `_debounceInterval` of it is ignored.
    _debounceTimer.start();
    _doShowButton();
    // Only once the button listens and looks normal: where memory was too short for either, the
    // tick tries again at the next frame.
    _waitingForPanel = false;
}

// Unlike `_waitForPanel`, this drops the tick too, so the button no longer watches for the panel's
// return.
void ButtonBase::_doHide() {
    _stopUpdateTick();
    _removeListner();
    _doHideButton();
    _pressed = false;
}

void ButtonBase::_waitForPanel() {
    // The tick sees the panel shown again, and gives the button back its normal state. It comes
    // first, and the tick of a click showing is kept for it: where memory is too short for it,
    // the button has not changed and the next pick tries again.
    _startUpdateTick();
    _waitingForPanel = true;
    _removeListner();
    _doHideButton();
    _pressed = false;
}

bool ButtonBase::_isLive() const {
    return _owner && _owner->isShow() && _enabled;
}

void ButtonBase::_clearPress() {
    _pressed = false;
    // A finished click keeps its pressed look here; `_doUpdate` ends it when its time is up.
    if (_buttonState == ButtonState::Pressed && !_clickShowing) {
        setButtonState(ButtonState::Normal);
    }
}

void ButtonBase::onPicked(const base::event::Event& event,
                          const std::shared_ptr<base::object::IObject>& picked) {
    if (!_isLive()) {
        // An enabled button waits for its panel with the tick running; a disabled one gives up the
        // tick as well.
        _enabled ? _waitForPanel() : _doHide();
        return;
    }
    const auto collisions = std::dynamic_pointer_cast<physics::ICollisions>(picked);
    // Picks of other things arrive here too, so only a first collision with this button's own
    // chunk counts. The count is tested before `getCollision(0)` is asked for. Any other pick ends
    // a press begun here.
    if (!collisions || collisions->getCollisionCount() == 0 ||
        collisions->getCollision(0)->chunk.get() != _chunk) {
        _clearPress();
        return;
    }
    switch (static_cast<input::touch::GestureType>(event.detail)) {
        case input::touch::GestureType::Press:
            if (_debounceTimer.getElapsedTime() > _debounceInterval) {
                // Set before the call: a listener of the pressed event may hide the button, and
                // the false that `_doHide` writes must not be overwritten.
                _pressed = true;
                _doPressButton();
            }
            break;
        case input::touch::GestureType::End:
            // An end without a press that counted does nothing, so a finger that went down
            // elsewhere makes no click by lifting here.
            if (_pressed) {
                _doClickButton();
                _pressed = false;
                _debounceTimer.start();
            }
            break;
        case input::touch::GestureType::Cancel:
            if (_pressed) {
                _doCancelClickButton();
                _pressed = false;
            }
            break;
        default:
            common::log2Error(common::kCoreTag, "undefined button action type");
            break;
    }
}

void ButtonBase::onUpdate() {
    if (!_owner || !_owner->isShow()) {
        if (!_waitingForPanel) {
            _waitForPanel();
        }
        return;
    }
    if (!_enabled) {
        _doHide();
        return;
    }
    if (_waitingForPanel) {
        // The tick is stopped only after `_doShow` is through, so that it is still there to try
        // again if that fails. `_doHideButton` has already ended any click showing, which leaves
        // the tick no other work.
        _doShow();
        _stopUpdateTick();
        return;
    }
    _doUpdate();
}

void ButtonBase::_startUpdateTick() {
    if (!_update && _owner && _owner->getEngine()) {
        _update =
            _owner->getEngine()->subscribe(AppEngineEventType::Update, this, &ButtonBase::onUpdate);
    }
}

void ButtonBase::_stopUpdateTick() {
    _update.reset();
}

void ButtonBase::release() {
    NinePatchBitmap::release();
    _update.reset();
    _pick.reset();
    for (event::GuiApplicationEvent* event : {&_cancelledEvent, &_preparedEvent, &_pressedEvent}) {
        event->sender = nullptr;
    }
}

Button::Button(GuiBase* owner, std::string id, std::uint32_t buttonType)
    : ButtonBase(owner, std::move(id), buttonType) {
    _name = "Button";
}

void Button::setImage(const Image& image) {
    if (!image) {
        return;
    }
    ButtonBase::setImage(image);
    // The other states take the normal picture too, so a picture meant for a single state must be
    // set after this call or it is lost.
    _clickImage = image;
    _onImage = image;
    _onClickImage = image;
    _disableImage = image;
    _statePicture.reset();
}

bool Button::_isDebouncing() const {
    return _debounceTimer.getElapsedTime() < _debounceInterval;
}

void Button::_doPressButton() {
    if (_clickShowing || _isDebouncing()) {
        return;
    }
    setButtonState(ButtonState::Pressed);
    dispatch(_pressedEvent);
}

void Button::_doPickMove() {
    if (_buttonState == ButtonState::Pressed) {
        return;
    }
    _doPressButton();
}

void Button::_doClickButton() {
    if (_clickShowing || _isDebouncing()) {
        return;
    }
    // The tick that ends the clicked look first: where memory is too short for it, nothing has
    // changed, and the next tap clicks.
    _startUpdateTick();
    // After a press the state is already `Pressed` and this call returns at once. The two timers
    // then measure separate spans: with a `_clickImageDuration` of 100 and a `_debounceInterval`
    // of 300, the look ends at the first tick at 100 or later, while a new press counts only after
    // 300.
    setButtonState(ButtonState::Pressed);
    _clickShowing = true;
    _clickTimer.start();
    _debounceTimer.start();
    // Last, since a listener may hide the panel or release the button.
    dispatch(_clickEvent);
}

void Button::_doCancelClickButton() {
    if (_buttonState == ButtonState::Normal) {
        return;
    }
    setButtonState(ButtonState::Normal);
    dispatch(_cancelledEvent);
}

void Button::_doDragMove() {
    if (_clickShowing || _buttonState == ButtonState::Pressed) {
        return;
    }
    // Only the look changes; unlike `_doPickMove`, this raises no pressed event.
    setButtonState(ButtonState::Pressed);
}

void Button::_doUpdate() {
    if (!_clickShowing) {
        _stopUpdateTick();
        return;
    }
    if (_clickTimer.getElapsedTime() < _clickImageDuration) {
        return;
    }
    if (_buttonState != ButtonState::Normal) {
        setButtonState(ButtonState::Normal);
    } else {
        common::log2Info(common::kCoreTag, "unreachable code. button_doUpdate");
    }
    _clickShowing = false;
    _stopUpdateTick();
}

void Button::_doHideButton() {
    // `_doPressButton` and `_doClickButton` return while this is set, and `_doHide` has stopped
    // the tick that would clear it, so leaving it set would block later taps.
    _clickShowing = false;
    setButtonState(ButtonState::Disabled);
}

void Button::setButtonState(ButtonState state) {
    if (state == _buttonState) {
        return;
    }
    _buttonState = state;
    // The rectangle serves as four margins, not as a place: x is the left, width the right, y the
    // top and height the bottom. One with x 8, y 6, width 12 and height 4 gives left 8, right 12,
    // top 6 and bottom 4.
    const auto marginOf = [](const base::toolkit::RectangleI& r) {
        return Margin(static_cast<float>(r.x), static_cast<float>(r.width), static_cast<float>(r.y),
                      static_cast<float>(r.height));
    };
    Image picture;
    Margin margin = _staticMargin;
    switch (state) {
        case ButtonState::Normal:
            picture = _bitmap;
            break;
        case ButtonState::Pressed:
            picture = _clickImage;
            margin = marginOf(_clickRect);
            break;
        case ButtonState::On:
            picture = _onImage;
            margin = marginOf(_onClickRect);
            break;
        case ButtonState::Disabled:
            picture = _disableImage;
            margin = marginOf(_disableRect);
            break;
        default:
            return;
    }
    // A state that shows the normal picture shows it as it is, margins and all.
    if (!picture || picture == _bitmap) {
        picture = _bitmap;
        margin = _staticMargin;
    }
    // Compared before `_geometryMargin` is overwritten below, while it still holds the margin in
    // use.
    const bool marginChanged = !(margin == _geometryMargin);
    const Image before = _drawnPicture;
    _statePicture = picture;
    _geometryMargin = margin;
    _staticWidth = margin.left + margin.right;
    _staticHeight = margin.top + margin.bottom;
    if (!_owner || !_owner->isInitialized() || !_visible) {
        return;
    }
    const Image after = _enabled ? _getEnabledImage() : _getDisableImage();
    // New margins move the quads and a new size needs different room in the atlas, so either one
    // invalidates the panel. Going from one 64 by 32 picture to another with equal margins,
    // writing the pixels is enough.
    if (marginChanged || !before || before->getSize() != after->getSize()) {
        _owner->invalidate();
    } else if (after != before) {
        // Same room, same quads: only the picture's own pixels change.
        _updateTexture(after);
        _drawnPicture = after;
    }
}

void Button::release() {
    // The base goes first and drops both subscriptions, so that no pick or tick finds the button
    // without its pictures.
    ButtonBase::release();
    _clickEvent.sender = nullptr;
    _disableImage.reset();
    _clickImage.reset();
    _onImage.reset();
    _onClickImage.reset();
    _statePicture.reset();
}

}  // namespace orvex::app::api::gui::component
