#pragma once

#include <cstdint>
#include <memory>

#include "app/api/gui/component/Bitmap.h"
#include "base/event/Subscription.h"
#include "base/toolkit/Timer.h"

namespace orvex::app::api::gui::component {

enum class ButtonState : std::uint32_t {
    Normal = 0,
    Pressed = 1,  ///< Also the clicked look.
    On = 2,
    Disabled = 5,
    None = 6,  ///< Before the first state is set.
};

/// Turns the touches on its panel's layer into press, click and cancel steps. A button of type 1
/// is a nine-patch; any other type is a plain picture. Frame thread only.
///
/// Every button of a layer hears every pick there, and keeps those whose first hit is its chunk.
class ButtonBase : public NinePatchBitmap {
public:
    static constexpr std::uint32_t kNinePatchButton = 1;

    ButtonBase(GuiBase* owner, std::string id, std::uint32_t buttonType);

    void setImage(const Image& image) override;

    virtual void setButtonState(ButtonState state) = 0;
    virtual ButtonState getButtonState() const { return _buttonState; }

    void setFocus(bool focus) { _focus = focus; }
    bool isFocused() const { return _focus; }
    void setClickTintColor(const image::Color& color) { _clickTintColor = color; }
    void setDisableTintColor(const image::Color& color) { _disableTintColor = color; }

    void onPicked(const base::event::Event& event,
                  const std::shared_ptr<base::object::IObject>& picked);
    void onUpdate();

    void release() override;

protected:
    virtual void _doDragMove() = 0;
    virtual void _doPickMove() = 0;
    virtual void _doClickButton() = 0;
    virtual void _doPressButton() = 0;
    virtual void _doCancelClickButton() = 0;
    virtual void _doUpdate() = 0;
    virtual void _doShowButton() = 0;
    virtual void _doHideButton() = 0;

    void _doShow() override;
    void _doHide() override;
    void _doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) override;
    void _initializeEvents() override;

    void _startUpdateTick();
    void _stopUpdateTick();
    void _removeListner() { _pick.reset(); }
    void _listenToPicks();

    /// Whether the panel is shown and the button enabled.
    bool _isLive() const;

    /// Like `_doHide` while the panel is hidden; the button comes back once it is shown.
    void _waitForPanel();

    /// Ends a press that did not become a click.
    void _clearPress();

    std::uint32_t _buttonType;
    base::event::Subscription _update;
    base::event::Subscription _pick;
    event::GuiApplicationEvent _cancelledEvent;
    event::GuiApplicationEvent _preparedEvent;
    event::GuiApplicationEvent _pressedEvent;
    base::toolkit::MillisecondTimer _clickTimer;
    std::uint32_t _clickImageDuration = 1;
    std::uint32_t _debounceInterval = 0;
    base::toolkit::MillisecondTimer _debounceTimer;
    ButtonState _buttonState = ButtonState::None;
    bool _focus = false;
    bool _clickShowing = false;
    bool _pressed = false;
    /// Hidden with its panel, and waiting for the panel to be shown.
    bool _waitingForPanel = false;
    image::Color _clickTintColor{0u};
    image::Color _disableTintColor{0u};
};

/// A button with a picture and nine-patch margins for each state. It raises `Pressed`, `Clicked`
/// and `PressCancelled`.
class Button final : public ButtonBase {
public:
    Button(GuiBase* owner, std::string id, std::uint32_t buttonType = 0);

    /// Also the picture of every other state.
    void setImage(const Image& image) override;

    void setClickImage(const Image& image) { _clickImage = image; }
    const Image& getClickImage() const { return _clickImage; }
    void setOnImage(const Image& image) { _onImage = image; }
    const Image& getOnImage() const { return _onImage; }
    void setOnClickImage(const Image& image) { _onClickImage = image; }
    const Image& getOnClickImage() const { return _onClickImage; }
    void setDisableImage(const Image& image) { _disableImage = image; }
    const Image& getDisableImage() const { return _disableImage; }

    /// In image pixels: x left, y top, width right, height bottom.
    void setClickImageStaticRectangle(const base::toolkit::RectangleI& r) { _clickRect = r; }
    void setOnClickImageStaticRectangle(const base::toolkit::RectangleI& r) { _onClickRect = r; }
    void setDisableImageStaticRectangle(const base::toolkit::RectangleI& r) { _disableRect = r; }

    void setClickImageDuration(std::uint32_t milliseconds) { _clickImageDuration = milliseconds; }
    bool isSelected() const { return _selected; }

    void setButtonState(ButtonState state) override;

    void release() override;

protected:
    Image _getDisableImage() override { return _disableImage ? _disableImage : _bitmap; }
    Image _getEnabledImage() override { return _statePicture ? _statePicture : _bitmap; }

    void _doDragMove() override;
    void _doPickMove() override;
    void _doClickButton() override;
    void _doPressButton() override;
    void _doCancelClickButton() override;
    void _doUpdate() override;
    void _doShowButton() override { setButtonState(ButtonState::Normal); }
    void _doHideButton() override;

private:
    bool _isDebouncing() const;

    Image _disableImage;
    Image _clickImage;
    Image _onImage;
    Image _onClickImage;
    base::toolkit::RectangleI _clickRect{0, 0, 0, 0};
    base::toolkit::RectangleI _onClickRect{0, 0, 0, 0};
    base::toolkit::RectangleI _disableRect{0, 0, 0, 0};
    bool _selected = false;
    /// What the button shows while enabled.
    Image _statePicture;
};

}  // namespace orvex::app::api::gui::component
