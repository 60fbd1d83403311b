#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "app/api/gui/GuiLayers.h"

namespace orvex::app::api::gui::animation {
class IInfoWindowAnimator;
class InfoWindowAnimatorBase;
class NullInfoWindowAnimator;
struct InfoWindowDropAnimationData;
}  // namespace orvex::app::api::gui::animation

namespace orvex::app::api {

/// A map view's GUI overlays: the layers of user sprites, of info windows, and of the compass,
/// scale bar and logo, and the animators of its info windows by id. A tap on a widget of theirs
/// reaches the application on the view's GUI events. Frame thread only.
class MapGuiManager final : public NamedApiManager<MapGuiManager> {
public:
    static constexpr std::string_view _Name = "map_gui_manager";
    using NamedApiManager::NamedApiManager;

    /// Empty before `initialize` and after `release`.
    std::shared_ptr<gui::ISpriteLayer> getSpriteLayer() const { return _spriteLayer; }
    std::shared_ptr<gui::IInfoWindowLayer> getInfoWindowLayer() const { return _infoWindowLayer; }
    std::shared_ptr<gui::ISystemGuiLayer> getSystemGuiLayer() const { return _systemGuiLayer; }

    /// Made, initialized and enabled; an id in use keeps its animator, whatever the data. Null
    /// before `initialize` and after `release`.
    std::shared_ptr<gui::animation::IInfoWindowAnimator> addInfoWindowDropAnimator(
        const gui::animation::InfoWindowDropAnimationData& data);
    /// For an unknown id, the one stand-in that never starts; null before `initialize` and after
    /// `release`.
    /// Whether an animator of its own holds the id: not the stand-in.
    bool holdsInfoWindowAnimator(const std::string& id) const {
        return _infoWindowAnimators.contains(id);
    }
    std::shared_ptr<gui::animation::IInfoWindowAnimator> getInfoWindowAnimator(
        const std::string& id) const;
    /// A running animator stops first, and calls back.
    void removeInfoWindowAnimator(const std::string& id);
    void clearAllInfoWindowAnimators();

    void onSpriteClick(const base::event::Event& event);
    void onInfoWindowClick(const base::event::Event& event);

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    /// Those that exist, in the order of their making.
    std::vector<IApiObject*> _layers() const;

    std::shared_ptr<gui::SpriteLayer> _spriteLayer;
    std::shared_ptr<gui::InfoWindowLayer> _infoWindowLayer;
    std::shared_ptr<gui::SystemGuiLayer> _systemGuiLayer;
    std::shared_ptr<base::event::EventDelegate> _spriteClickListener;
    std::shared_ptr<base::event::EventDelegate> _infoWindowClickListener;
    std::map<std::string, std::shared_ptr<gui::animation::InfoWindowAnimatorBase>>
        _infoWindowAnimators;
    std::shared_ptr<gui::animation::NullInfoWindowAnimator> _defaultAnimator;
};

/// Hands a widget's event to the application, on the view's GUI events.
void DispatchGuiEvent(IAppEngine* engine, view::IRenderView* renderView,
                      const base::event::Event& event);

}  // namespace orvex::app::api
