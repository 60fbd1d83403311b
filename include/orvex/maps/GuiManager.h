#pragma once

#include <orvex/maps/Animation.h>
#include <orvex/maps/Animator.h>
#include <orvex/maps/Gui.h>
#include <orvex/maps/GuiComponents.h>
#include <orvex/maps/InfoWindow.h>
#include <orvex/maps/Types.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace orvex::bridge {
class EngineInterfaceProtocol;
class MapGuiManagerProtocol;
}  // namespace orvex::bridge

namespace orvex::maps {

class ViewBase;

/// A map's screen overlays: its layers of sprite GUIs and of info windows, the animators of its
/// info windows, and its scale bar, compass and logo. Get it from `OrvexMap::getGuiManager`. UI
/// thread only.
///
/// Positions of the scale bar, compass and logo are an origin, a point of the map's screen, and an
/// offset from it in points: one pixel on a screen of scale 1, two on a screen of scale 2. Every
/// call here is sent to the map, even one that repeats the last.
/// Once the map has gone, nothing is sent.
class GuiManager : public std::enable_shared_from_this<GuiManager> {
public:
    /// For the framework's own use.
    GuiManager(const std::shared_ptr<ViewBase>& view,
               const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface);

    /// Null once the map has let the manager go.
    const std::shared_ptr<SpriteGuiLayer>& spriteGuiLayer() const { return _spriteGuiLayer; }
    const std::shared_ptr<InfoWindowLayer>& infoWindowLayer() const { return _infoWindowLayer; }

    /// The GUI that the engine knows by that name: "sg_" and a sprite GUI's name, or "iw_" and an
    /// info window's. Null for any other.
    std::shared_ptr<GuiBase> getGui(const std::string& guiName) const;

    /// Made from a drop effect, the one kind that info windows take, with copies of its values. An
    /// id in use answers its animator, whatever the effect, and sends nothing. Null for an effect
    /// of another kind, or once the map has gone. Where the engine could not make it (memory ran
    /// short), it leaves the manager in a later frame: `getInfoWindowAnimator` no longer answers
    /// it, what is called on it reaches no map, and its id is free again, so that adding it again
    /// makes it.
    std::shared_ptr<InfoWindowAnimator> addInfoWindowAnimator(
        const std::string& animatorID, const InfoWindowAnimationEffect& effect);
    /// A running animator stops, and calls back in a later frame. The animator lives on for
    /// whoever holds it, without its map. An unknown id does nothing.
    void removeInfoWindowAnimator(const std::string& animatorID);
    /// Removes each as above. Told to the map even when the manager holds none.
    void clearAllInfoWindowAnimators();
    /// Null for an unknown id.
    std::shared_ptr<InfoWindowAnimator> getInfoWindowAnimator(const std::string& animatorID) const;

    /// Shows the scale bar afresh, even if it is shown.
    void showScaleBar();
    void hideScaleBar();
    void setScaleBarPosition(const GuiAlignment& origin, const Point& position);
    /// Whether the scale bar shows only for a while after a zoom, as it does at first.
    void setScaleBarAutoDisappear(bool autoDisappear);
    void setScaleBarFadeInOutOptions(const FadeInOutOptions& options);
    void showCompass();
    void hideCompass();
    void setCompassPosition(const GuiAlignment& origin, const Point& position);
    void setLogoPosition(const GuiAlignment& origin, const Point& position);

    // For the framework's own use.

    /// The map's bridge manager, and the view's name while the map exists.
    const std::shared_ptr<bridge::MapGuiManagerProtocol>& manager() const { return _manager; }
    std::optional<std::string> viewName() const;

    /// Lets every GUI go, telling the map nothing, and then the layers and the animators, which
    /// keep their map.
    void dispose();

private:
    /// Calls `send` with the manager and the view's name, while the map exists.
    template <class Send>
    bool _send(const char* what, Send send) const;

    std::weak_ptr<ViewBase> _view;
    const std::shared_ptr<bridge::MapGuiManagerProtocol> _manager;
    std::shared_ptr<SpriteGuiLayer> _spriteGuiLayer;
    std::shared_ptr<InfoWindowLayer> _infoWindowLayer;
    std::unordered_map<std::string, std::shared_ptr<InfoWindowAnimator>> _animators;
};

}  // namespace orvex::maps
