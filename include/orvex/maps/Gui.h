#pragma once

// Screen overlays that a host builds from components: sprite GUIs, fixed to the screen. A GUI is a
// description until it is added to its layer of a map's `GuiManager`; from then on its placement
// setters reach the map at once, while what changes inside its components appears with
// `updateGui`. UI thread only. Where memory runs short, every call here answers as `ViewBase.h`
// says: a `make` answers null, a GUI that could not be added stays in no layer and one that could
// not be removed stays in its layer, and a setter whose change could not be sent keeps its value.
// A GUI's images, as drawn, are packed together in one picture of at most 4,096 pixels a side: a
// GUI whose images pass it is drawn without them, with one line, until its images change.

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/Event.h>
#include <orvex/maps/GuiComponents.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex::bridge {
class MapGuiManagerProtocol;
}

namespace orvex::maps {

class GuiBase;
class ViewBase;
struct GuiDescription;
struct SpriteGuiDescription;

/// A component of a GUI was tapped.
struct GuiInteractionEventParam {
    std::shared_ptr<GuiBase> gui;
    /// The component's ID.
    std::string guiComponentName;
};

/// An animated image of a GUI started, stopped, paused or resumed.
struct GuiAnimationEventParam {
    std::shared_ptr<GuiBase> gui;
    AnimationState state = AnimationState::Unknown;
    /// The animated image's ID.
    std::string guiComponentName;
};

/// A GUI has come to rest after a move.
struct GuiMoveEventParam {
    std::shared_ptr<GuiBase> gui;
    MapPoint position;
};

/// Hears what happens to a GUI, after its event handlers. Override what is of use.
class GuiEventDelegate {
public:
    virtual ~GuiEventDelegate() = default;

    virtual void guiDidTapped(GuiBase& /*gui*/, const std::string& /*componentName*/) {}
    virtual void guiAnimationStateDidChanged(GuiBase& /*gui*/, const std::string& /*componentName*/,
                                             AnimationState /*state*/) {}
    virtual void guiMoveDidStopped(GuiBase& /*gui*/, const MapPoint& /*position*/) {}
};

/// What sprite GUIs and info windows share: a name, a z-order, and their events.
///
/// While a GUI is in no layer, `show`, `hide`, `updateGui` and the placement setters send nothing,
/// and `isShow` is false. Once its map has gone, the same holds.
class GuiBase : public GuiRoot, public std::enable_shared_from_this<GuiBase> {
public:
    GuiBase(const GuiBase&) = delete;
    GuiBase& operator=(const GuiBase&) = delete;
    ~GuiBase() override;

    /// The key in its layer.
    const std::string& name() const override;

    /// These take effect in a later frame, not at the call.
    void show();
    void hide();
    /// Sends the whole GUI again, components included, and shows it. Where memory is too short to
    /// build the new one, the map keeps the old one; where the map could make neither (the old one
    /// taken away, memory too short for the new), the GUI leaves its layer in that frame, as an
    /// addition that the map could not make does: adding it again makes it. An update sent before
    /// the GUI's adding was known to fail makes nothing that stays on the map once the GUI has left
    /// its layer.
    void updateGui();
    /// Asks the map as it is now: false while the GUI is in no layer, and until a frame has run
    /// its adding or its `show`; true until a frame has run a `hide`.
    bool isShow() const;

    /// The order among GUIs of its kind; higher ones are drawn over lower ones. Kept across
    /// `updateGui`.
    std::int64_t zOrder() const;
    void setZOrder(std::int64_t zOrder);

    /// The component of that ID in the GUI's tree, or null.
    virtual GuiComponentPtr getChild(const std::string& componentId) const;

    /// Held weakly. It hears each event after the handlers.
    std::shared_ptr<GuiEventDelegate> delegate() const { return _eventDelegate.lock(); }
    void setDelegate(const std::shared_ptr<GuiEventDelegate>& delegate) {
        _eventDelegate = delegate;
    }

    /// A button of the GUI was tapped.
    template <class Target, EventHandler<Target, GuiInteractionEventParam> Handler>
    DisposableEventHandler addTapEventHandler(const std::shared_ptr<Target>& target,
                                              Handler handler) {
        return _guiTappedEvent.addHandler(target, std::move(handler));
    }

    /// An animated image of the GUI changed its state.
    template <class Target, EventHandler<Target, GuiAnimationEventParam> Handler>
    DisposableEventHandler addAnimationEventHandler(const std::shared_ptr<Target>& target,
                                                    Handler handler) {
        return _guiAnimationEvent.addHandler(target, std::move(handler));
    }

    /// The GUI has come to rest after a move.
    template <class Target, EventHandler<Target, GuiMoveEventParam> Handler>
    DisposableEventHandler addMoveEndEventHandler(const std::shared_ptr<Target>& target,
                                                  Handler handler) {
        return _guiMoveEvent.addHandler(target, std::move(handler));
    }

    // For the framework's own use.

    std::optional<std::string> viewName() const override { return _viewName; }
    std::shared_ptr<bridge::MapGuiManagerProtocol> guiManager() const override;
    std::shared_ptr<ViewBase> view() const { return _view.lock(); }

    /// The layer sets these when it takes the GUI, and clears them when it lets it go.
    void setManager(const std::shared_ptr<bridge::MapGuiManagerProtocol>& manager) {
        _manager = manager;
    }
    void setViewName(std::optional<std::string> viewName) { _viewName = std::move(viewName); }
    void setView(const std::shared_ptr<ViewBase>& view) { _view = view; }
    /// The layer sets this when it takes the GUI, and clears it when it lets it go: what hears,
    /// in the frame that ran an update, whether the map still holds the GUI.
    void setUpdateMade(std::function<void(bool made)> made) { _updateMade = std::move(made); }

    /// The map tells of its events through these.
    void onGuiClicked(const std::string& componentId);
    void onGuiAnimationStateChanged(const std::string& componentId, AnimationState state);
    void onGuiMoveEvent(const MapPoint& position);

protected:
    explicit GuiBase(std::shared_ptr<GuiDescription> description);

    /// The bridge manager and view name, while the GUI is in a layer and its map exists.
    struct Link {
        bridge::MapGuiManagerProtocol& manager;
        const std::string& viewName;
        /// What an update hands the bridge, to hear whether the map still holds the GUI.
        const std::function<void(bool)>& updateMade;
    };
    /// Calls `send` with the link, if there is one.
    template <class Send>
    void _whenLinked(Send send) const {
        if (const auto manager = _linkedManager()) {
            send(Link{*manager, *_viewName, _updateMade});
        }
    }

    /// What each kind sends for these.
    virtual void doShow(const Link& link) = 0;
    virtual void doHide(const Link& link) = 0;
    virtual void update(const Link& link) = 0;
    virtual void _sendZOrder(const Link& link) = 0;
    virtual bool _askIsShow(const Link& link) const = 0;

private:
    std::shared_ptr<bridge::MapGuiManagerProtocol> _linkedManager() const;

    /// Calls the delegate's method, if there is a delegate.
    template <class Method, class... Arguments>
    void _tellDelegate(Method method, const Arguments&... arguments);

    std::weak_ptr<bridge::MapGuiManagerProtocol> _manager;
    std::optional<std::string> _viewName;
    const std::shared_ptr<GuiDescription> _description;
    std::weak_ptr<ViewBase> _view;
    std::function<void(bool)> _updateMade;
    std::weak_ptr<GuiEventDelegate> _eventDelegate;
    OXEvent<GuiInteractionEventParam> _guiTappedEvent;
    OXEvent<GuiAnimationEventParam> _guiAnimationEvent;
    OXEvent<GuiMoveEventParam> _guiMoveEvent;
};

/// A panel of components fixed to the screen. Its components hang below `main`, a vertical layout,
/// and are sized in half-points (`GuiComponents.h`). `origin` names a point of the map's screen
/// inside its margins, and `position` moves the panel from there in points: one pixel on a screen
/// of scale 1, two on a screen of scale 2. On each axis the origin also says which point of the
/// panel is placed, and which way `position` counts:
///  - left (or top): the panel's left (top) edge, `position.x` right of the screen's left edge
///    (`position.y` below its top edge);
///  - centre: the panel's centre, `position` right of and below the screen's centre;
///  - right (or bottom): the panel's right (bottom) edge, `position.x` left of the screen's right
///    edge (`position.y` above its bottom edge).
/// So at the origin (2, 2) and the position (10, 20), the panel's bottom right corner stands 10
/// points left of the screen's bottom right corner and 20 points above it.
class SpriteGui final : public GuiBase {
public:
    /// A GUI of that name, in no layer.
    static std::shared_ptr<SpriteGui> make(std::string name);

    std::int64_t guiType() const override { return 0; }

    /// The root of the components. It stays the same object.
    const std::shared_ptr<GuiLayout>& main() const;
    /// The same as `main()->addChild`.
    void addChild(const GuiComponentPtr& component);
    GuiComponentPtr getChild(const std::string& componentId) const override;

    // These are `main`'s, and reach the map with `updateGui`.

    LayoutArrangement arrangement() const;
    void setArrangement(LayoutArrangement arrangement);
    bool showSplitLine() const;
    void setShowSplitLine(bool show);
    platform::Color splitLineColor() const;
    void setSplitLineColor(const platform::Color& color);
    /// Kept, but a dividing line is drawn as thin as the screen allows.
    std::int64_t splitLineWidth() const;
    void setSplitLineWidth(std::int64_t width);
    platform::Color bgColor() const;
    void setBgColor(const platform::Color& color);

    // These reach the map at once, each time they are set.

    /// Vertical 0 top, 1 centre, 2 bottom; horizontal 0 left, 1 centre, 2 right. At first the
    /// centre of the screen, on which the panel is then centred.
    const GuiAlignment& origin() const;
    void setOrigin(const GuiAlignment& origin);
    /// In points from the origin: inwards from an edge, right and down from the centre.
    const Point& position() const;
    void setPosition(const Point& position);
    /// Radians, about the screen's normal.
    double orientation() const;
    void setOrientation(double orientation);

private:
    struct Key {};

public:
    SpriteGui(Key, std::shared_ptr<SpriteGuiDescription> description);

private:
    void doShow(const Link& link) override;
    void doHide(const Link& link) override;
    void update(const Link& link) override;
    void _sendZOrder(const Link& link) override;
    bool _askIsShow(const Link& link) const override;

    const std::shared_ptr<SpriteGuiDescription> _description;

    friend class SpriteGuiLayer;
};

/// The sprite GUIs of a map, by name. Get it from `GuiManager::spriteGuiLayer`.
class SpriteGuiLayer : public std::enable_shared_from_this<SpriteGuiLayer> {
public:
    /// For the framework's own use.
    SpriteGuiLayer(std::shared_ptr<bridge::MapGuiManagerProtocol> manager,
                   const std::shared_ptr<ViewBase>& view);

    /// Whether the layer's GUIs are drawn. It asks the map; false once the map has gone.
    bool visible() const;
    /// Each GUI keeps its own showing.
    void setVisible(bool visible);

    /// Sends it to the map, which draws it from a later frame on: it needs no `show`. A GUI whose
    /// name the layer holds already is not added, and stays as it was. Where the map could not
    /// make it (memory ran short), the GUI leaves the layer in that frame: the layer no longer
    /// holds it, its calls reach no map, and adding it again makes it.
    void addSpriteGui(const std::shared_ptr<SpriteGui>& gui);
    /// Removes the GUI that the layer holds under that GUI's name, whichever object it is.
    void removeSpriteGui(const std::shared_ptr<SpriteGui>& gui);
    void removeSpriteGui(const std::string& guiName);
    /// Null for a name that it does not hold.
    std::shared_ptr<SpriteGui> getSpriteGui(const std::string& guiName) const;
    bool isSpriteGuiExist(const std::string& guiName) const;
    /// In no particular order.
    std::vector<std::shared_ptr<SpriteGui>> getAllSpriteGuis() const;

    /// Removes them all, here and from the map.
    void clear();
    /// Lets them all go here, and tells the map nothing.
    void removeAllItems();

private:
    /// The view's name while the map exists.
    std::optional<std::string> _viewName() const;
    static void _detach(SpriteGui& gui);
    /// Takes the sprite GUI of that name off the map, which holds it while this layer does not.
    void _removeFromMap(const std::string& name) const;

    std::map<std::string, std::shared_ptr<SpriteGui>> _guiItems;
    const std::shared_ptr<bridge::MapGuiManagerProtocol> _manager;
    const std::weak_ptr<ViewBase> _view;
};

}  // namespace orvex::maps
