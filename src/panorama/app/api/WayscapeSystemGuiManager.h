#pragma once

#include <memory>

#include "app/api/ApiManagerBase.h"
#include "base/event/Subscription.h"
#include "panorama/app/api/OwedWork.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api {

namespace gui {
class LogoGui;
}

/// Owns the logo of a panorama view, in a layer of its own, view name + "_logo_layer", and keeps
/// it placed when the viewport changes. It is hidden until the view's configuration asks for it.
/// Frame thread only.
class WayscapeSystemGuiManager final : public NamedApiManager<WayscapeSystemGuiManager> {
public:
    static constexpr std::string_view _Name = "wayscape_system_gui_manager";
    static constexpr int kLayerZOrder = 10000;

    using NamedApiManager::NamedApiManager;
    ~WayscapeSystemGuiManager() override;

    /// Null before `initialize` and after `release`.
    const std::shared_ptr<gui::LogoGui>& getLogoGui() const { return _logo; }

    void onResizeViewport();

    /// Shows the logo, as the view's configuration asks; where memory is too short for that, it is
    /// shown at a later frame.
    void showLogo();

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _onFrame() noexcept;

    std::shared_ptr<scene::ILayer> _layer;
    std::shared_ptr<gui::LogoGui> _logo;
    base::event::Subscription _resized;
    base::event::Subscription _frame;
    OwedWork _owed;
};

}  // namespace orvex::app::api
