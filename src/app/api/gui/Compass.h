#pragma once

#include <memory>

#include "app/api/gui/GuiBase.h"
#include "app/api/gui/SpriteBase.h"
#include "app/api/gui/SystemSprite.h"
#include "base/event/Subscription.h"

namespace orvex::app::api::gui {

namespace component {
class Button;
}

/// Which way north lies. A tap turns the map back to north, unless switched off, and reaches the
/// application as a click.
class ICompass : public ISpriteItem {
public:
    virtual void setBackToNorthOnClick(bool enable) = 0;
};

/// The compass's panel: one button whose picture turns against the heading.
class CompassGui final : public SpriteGuiBase {
public:
    struct Option {
        std::shared_ptr<image::ImageData> image;
        std::shared_ptr<base::event::EventDelegate> clickListener;
    };

    using SpriteGuiBase::SpriteGuiBase;

    /// Before `initialize`.
    void setOption(const Option& option) { _option = option; }

    /// Radians; asks for a frame only when the heading has changed.
    void updateDirection(float heading);

    /// Places the button; its turn belongs to `updateDirection`.
    void updateViewTransform() override;

protected:
    void _doInitialize() override;
    void _doRelease() override {}
    void _doShow() override {}
    void _doHide() override {}
    void _doClickable() override;
    void _doUnclickable() override;

private:
    std::shared_ptr<component::Button> _button;
    float _direction = 0.0f;
    Option _option;
};

/// The system GUI layer's compass: 25 points from the top and right edges by default. Frame thread
/// only.
class Compass final : public SystemSprite<ICompass, CompassGui> {
public:
    static constexpr char kId[] = "system_compass";

    Compass(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer);

    void setBackToNorthOnClick(bool enable) override { _backToNorthOnClick = enable; }

    void onCameraUpdated(const base::event::Event& event);
    void onClick(const base::event::Event& event);

protected:
    void _doInitialize() override;
    void _doRelease() override;
    void _doShow() override;
    void _doHide() override;
    void _updateRoll() override {}
    void _makePanel() override;

private:
    float _heading() const;

    base::event::Subscription _cameraUpdated;
    std::shared_ptr<base::event::EventDelegate> _clickListener;
    bool _backToNorthOnClick = true;
};

}  // namespace orvex::app::api::gui
