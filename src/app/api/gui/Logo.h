#pragma once

#include <memory>

#include "app/api/gui/GuiBase.h"
#include "app/api/gui/SpriteBase.h"
#include "app/api/gui/SystemSprite.h"
#include "base/event/Subscription.h"

namespace orvex::app::api::gui {

namespace component {
class Bitmap;
}

/// The map provider's mark, kept inside the viewport wherever the application puts it.
class ILogo : public ISpriteItem {};

/// The logo's panel: one picture, whose reference point never leaves the viewport.
class LogoGui final : public SpriteGuiBase {
public:
    using SpriteGuiBase::SpriteGuiBase;

    /// Places the logo again, for a new viewport.
    void updateLogo();

protected:
    void _doInitialize() override;
    void _doRelease() override {}
    void _doShow() override { updateLogo(); }
    void _doHide() override {}
    math::Vector2f _getViewPositionFromOrigin(const math::Vector2f& position,
                                              const LayoutInfo& origin,
                                              const math::Vector2f& size) override;

private:
    std::shared_ptr<component::Bitmap> _logo;
};

/// The system GUI layer's logo: 25 points from the bottom and right edges by default. It carries
/// the scale bar's id. Frame thread only.
class Logo final : public SystemSprite<ILogo, LogoGui> {
public:
    static constexpr char kId[] = "system_scale_bar";

    Logo(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer);

    void onResizeViewport();

protected:
    void _doInitialize() override;
    void _doRelease() override;
    void _doShow() override;
    void _doHide() override;
    void _updateRoll() override {}
    void _makePanel() override;

private:
    base::event::Subscription _resize;
};

}  // namespace orvex::app::api::gui
