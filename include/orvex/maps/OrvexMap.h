#pragma once

#include <orvex/maps/Camera.h>
#include <orvex/maps/DimScreen.h>
#include <orvex/maps/Event.h>
#include <orvex/maps/EventParams.h>
#include <orvex/maps/GuiManager.h>
#include <orvex/maps/LabelManager.h>
#include <orvex/maps/OrvexMapEventDelegate.h>
#include <orvex/maps/Route.h>
#include <orvex/maps/ShapeLayer.h>
#include <orvex/maps/TrackingManager.h>
#include <orvex/maps/ViewBase.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex::bridge {
class MapCameraManagerProtocol;
class MapGlobalAttributeManagerProtocol;
class MapGuiManagerProtocol;
class MapMultitouchNavigationManagerProtocol;
class MapSystemLayerManagerProtocol;
class MapViewInfoManagerProtocol;
}  // namespace orvex::bridge

namespace orvex::maps {

/// One map. Get it from `OXController::getView<OrvexMap>`.
///
/// UI thread only, and changes take effect in a later frame: see `ViewBase`. Angles are in radians,
/// heights in Web Mercator metres, and places on the screen in points: one pixel on a screen of
/// scale 1, two on a screen of scale 2. What its styles draw is sized in half-points, half a point
/// each (`<orvex/maps.h>`).
class OrvexMap final : public ViewBase {
public:
    /// For the framework's own use. The map must be owned by a `std::shared_ptr`.
    OrvexMap(std::string viewName, const Rect& viewRect,
             const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface);
    ~OrvexMap() override;

    // Moving the camera. Callbacks run in the order of the requests that carried them.

    /// Jumps, and stops any animation.
    void moveCamera(const CameraUpdate& cameraUpdate, CameraCallback callback = {});

    /// Moves smoothly.
    void animateCamera(const CameraUpdate& cameraUpdate, const CameraAnimationOptions& options = {},
                       CameraCallback callback = {});

    /// Turns smoothly until north is up and the camera looks straight down.
    void resetCameraOrientation(const CameraAnimationOptions& options = {},
                                CameraCallback callback = {});

    /// Whether an animation with `autoElevation` turns to north while it is high up. It still ends
    /// with the angles that were asked for.
    void setBackToNorthDuringAutoElevation(bool enable);

    /// While it is off, animations to another place jump. It is on at first.
    bool cameraAnimationEnabled() const { return _cameraAnimation; }
    void setCameraAnimationEnabled(bool enabled);

    // Where the camera is.

    /// Higher levels are closer; each halves the height.
    std::int64_t zoomLevel() const;

    /// The levels that the map has.
    std::int64_t minLevel() const;
    std::int64_t maxLevel() const;

    /// The lowest level that the camera can go to.
    std::int64_t cameraMinLevel() const;

    /// In Web Mercator metres above the map, half-way in height between where the map enters the
    /// level and where it enters the next: three quarters of the height at which it enters the
    /// level. The map is drawn there 4/3 as large as where it enters the level, and so is what
    /// grows with it through a level, such as the distance between the centres of a route
    /// pattern's images. The level is brought into range first.
    double heightAtLevel(std::int64_t level) const;

    /// In Web Mercator metres above the map.
    double cameraHeight() const;

    /// In radians, from 0 to 2 pi; 0 has north up.
    double rotationAngle() const;

    /// In radians; 0 is straight down.
    double tiltAngle() const;

    /// The place under a point, counted from the map's top left corner and cut to whole points.
    /// Outside the map it equals `MapPoint()`.
    MapPoint getPosition(const Point& point) const;

    /// Whether the points, turned by `rotationAngle` (radians) and with their extent multiplied by
    /// `weight`, fit into `viewRect` (points) at that level. Without one, the map's own is meant.
    bool canShow(const std::vector<MapPoint>& mapPoints, std::int64_t level,
                 const std::optional<Rect>& viewRect = std::nullopt, double rotationAngle = 0,
                 float weight = 1) const;

    // The view.

    /// The edges that the host covers, in points. The camera's target is the centre of the rest.
    const EdgeInsets& margins() const { return _insets; }
    void setMargins(const EdgeInsets& insets);
    void resetMargins();

    /// In points. `setViewRect` is the usual way to this.
    void setViewport(const Rect& rect) override;

    /// Whether the map is shown. Where the engine runs short of memory as its parts hear of a
    /// change, the map is shown or hidden all the same, and they hear of it at its next update.
    bool isEnabled() const;
    void setIsEnabled(bool enabled);

    /// Whether the fingers that are down began on this map.
    bool isFocused() const;

    /// Loads every layer again.
    void refresh();

    /// Changes to another of the service's configurations. The delegate hears how that went.
    void changeViewInfo(const std::string& appName, const std::string& viewInfoName);

    // What the application adds.

    /// The map's label layers, and the styles of their POIs. Each of these three is made at its
    /// first call, and is null where memory is too short for it: a later call makes it.
    const std::shared_ptr<LabelManager>& getLabelManager();

    /// The map's route layers, and the style sets of their routes.
    const std::shared_ptr<RouteManager>& getRouteManager();

    /// Keeps a POI at the middle of the map.
    const std::shared_ptr<TrackingManager>& getTrackingManager();

    // What the map shows of its own.

    /// Shows or hides the POIs that come with the map.
    void setPoiEnabled(bool enabled);

    /// Whether they answer taps, as they do at first.
    bool poiClickable() const { return _poiClickable; }
    void setPoiClickable(bool clickable);

    /// How large they are.
    PoiScaleType poiScale() const { return _poiScale; }
    void setPoiScale(PoiScaleType scale);

    /// The codes of the languages that labels come in, in ascending order.
    std::vector<std::string> getSupportedLanguages() const;

    /// Any other language changes nothing.
    void setLanguage(const std::string& language);
    void setLanguage(const LanguageCode& language);

    /// The factor on the height of buildings, kept between 0.01 and 1.
    float buildingScale() const;
    void setBuildingScale(float scale);

    /// Overlays are named by the map's configuration. The choice outlasts `changeViewInfo`. Where
    /// the engine runs short of memory as it shows one, the overlay is either left as it was, with
    /// one error line, to be shown by the same call made again, or shown and kept so, its layers
    /// drawn once memory lets their styles load; hiding one needs no memory there.
    void showOverlay(const std::string& overlay);
    void hideOverlay(const std::string& overlay);

    // The scale bar, the compass and the logo. A position is an origin, a point of the map's
    // screen (vertical 0 top, 1 centre, 2 bottom; horizontal 0 left, 1 centre, 2 right), and an
    // offset from it in points.

    /// Shows the scale bar afresh, even if it is shown. By default it shows only for a while after
    /// a zoom: see `setScaleBarAutoDisappear`.
    void showScaleBar();
    void hideScaleBar();
    void setScaleBarPosition(const GuiAlignment& origin, const Point& position);
    void setScaleBarAutoDisappear(bool autoDisappear);
    /// How long the scale bar fades in and out, and stays, in milliseconds.
    void setScaleBarFadeInOutOption(const FadeInOutOptions& options);
    /// A tap on the compass turns the map north, and raises the compass tapped event. Showing it
    /// when it is shown, or hiding it when it is hidden, sends nothing.
    void showCompass();
    void hideCompass();
    void setCompassPosition(const GuiAlignment& origin, const Point& position);
    void setLogoPosition(const GuiAlignment& origin, const Point& position);

    // Gestures.

    /// Makes a zoom or a turn pivot about the map's centre, wherever the fingers are.
    void lockReferencePoint(GestureType forGesture);
    void unlockReferencePoint(GestureType forGesture);

    // What the host draws on the map.

    /// The map's layers of polygons and polylines, and their style sets.
    const std::shared_ptr<ShapeManager>& getShapeManager() const { return _shapeManager; }

    /// The map's sprite GUIs.
    const std::shared_ptr<GuiManager>& getGuiManager() const { return _guiManager; }

    /// The colour that the map can be dimmed with, and its highlights.
    const std::shared_ptr<DimScreen>& dimScreen() const { return _dimScreen; }

    // Events. `EventHandler` says what a handler may be. Handlers are called inside a frame, before
    // the delegate, and stay until their token is disposed of.

    /// Held weakly.
    std::shared_ptr<OrvexMapEventDelegate> eventDelegate() const { return _delegate.lock(); }
    void setEventDelegate(const std::shared_ptr<OrvexMapEventDelegate>& delegate);

    /// A single tap anywhere on the map.
    template <class Target, EventHandler<Target, ViewInteractionEventParam> Handler>
    DisposableEventHandler addMapTappedEventHandler(const std::shared_ptr<Target>& target,
                                                    Handler handler) {
        return _viewTappedEvent.addHandler(target, std::move(handler));
    }

    /// A single or double tap on the ground.
    template <class Target, EventHandler<Target, TerrainInteractionEventParam> Handler>
    DisposableEventHandler addTerrainTappedEventHandler(const std::shared_ptr<Target>& target,
                                                        Handler handler) {
        return _terrainTappedEvent.addHandler(target, std::move(handler));
    }

    /// A long press on the ground.
    template <class Target, EventHandler<Target, TerrainInteractionEventParam> Handler>
    DisposableEventHandler addTerrainLongPressedEventHandler(const std::shared_ptr<Target>& target,
                                                             Handler handler) {
        return _terrainLongPressedEvent.addHandler(target, std::move(handler));
    }

    /// A single or double tap on any POI. An application's POI then hears it too, before the
    /// delegate.
    template <class Target, EventHandler<Target, PoisInteractionEventParam> Handler>
    DisposableEventHandler addPoisTappedEventHandler(const std::shared_ptr<Target>& target,
                                                     Handler handler) {
        return _poiTappedEvent.addHandler(target, std::move(handler));
    }

    /// The camera starts to move.
    template <class Target, EventHandler<Target, CameraActionEventParam> Handler>
    DisposableEventHandler addCameraWillMovedEventHandler(const std::shared_ptr<Target>& target,
                                                          Handler handler) {
        return _moveStartEvent.addHandler(target, std::move(handler));
    }

    /// The camera has come to rest.
    template <class Target, EventHandler<Target, CameraActionEventParam> Handler>
    DisposableEventHandler addCameraStoppedEventHandler(const std::shared_ptr<Target>& target,
                                                        Handler handler) {
        return _moveEndEvent.addHandler(target, std::move(handler));
    }

    /// The first finger came down on the map, or the last one lifted.
    template <class Target, EventHandler<Target, FocusChangedEventParam> Handler>
    DisposableEventHandler addFocusChangedEventHandler(const std::shared_ptr<Target>& target,
                                                       Handler handler) {
        return _focusChangeEvent.addHandler(target, std::move(handler));
    }

    /// A new `viewRect` has taken effect.
    template <class Target, EventHandler<Target, std::shared_ptr<OrvexMap>> Handler>
    DisposableEventHandler addViewResizedEventHandler(const std::shared_ptr<Target>& target,
                                                      Handler handler) {
        return _viewResizedEvent.addHandler(target, std::move(handler));
    }

    /// New `margins` have taken effect.
    template <class Target, EventHandler<Target, std::shared_ptr<OrvexMap>> Handler>
    DisposableEventHandler addMarginUpdatedEventHandler(const std::shared_ptr<Target>& target,
                                                        Handler handler) {
        return _marginUpdatedEvent.addHandler(target, std::move(handler));
    }

    /// A tap on the compass.
    template <class Target, EventHandler<Target, std::shared_ptr<OrvexMap>> Handler>
    DisposableEventHandler addCompassTappedEventHandler(const std::shared_ptr<Target>& target,
                                                        Handler handler) {
        return _compassTappedEvent.addHandler(target, std::move(handler));
    }

private:
    bool _passViewport(const Rect& rect) override;
    friend class LanInterface;

    /// Lets the parts that refer back to the map do so, once it is owned.
    void _attach();

    void onViewClicked(ClickType type, const Point& point) override;
    void onTerrainClicked(ClickType type, const MapPoint& position) override;
    void onLabelItem(const std::string& labelID, const std::string& layerID, ClickType type,
                     const MapPoint& position) override;
    void onMoveStarted(MoveBy by) override;
    void onMoveEnded(MoveBy by) override;
    void onCameraCallback(bool finished) override;
    void onFocusChanged(bool focused, const MapPoint& point) override;
    void onGuiClicked(const std::string& guiName, const std::string& componentName) override;
    void onGui(const std::string& guiName, const std::string& componentName,
               AnimationState state) override;
    void onGuiMoveEvent(const std::string& guiName, const MapPoint& position) override;
    void onViewResized() override;
    void onMarginUpdated() override;
    void onViewInfoChanged() override;
    void onViewInfoChangeFailure() override;

    std::shared_ptr<OrvexMap> _self();

    /// Send an operation of the GUI manager's bridge manager, with the view's name; nothing
    /// without a GUI manager. Answers whether it was sent: not where memory was too short for it.
    bool sendGuiCommand(void (bridge::MapGuiManagerProtocol::*command)(const std::string&));
    void sendGuiPosition(void (bridge::MapGuiManagerProtocol::*command)(const GuiAlignment&,
                                                                        const Point&,
                                                                        const std::string&),
                         const GuiAlignment& origin, const Point& position);

    /// Calls a method of the delegate, if there is one, with this map and the arguments.
    template <class Method, class... Arguments>
    void _tellDelegate(Method method, const Arguments&... arguments);

    std::weak_ptr<OrvexMapEventDelegate> _delegate;

    // The last values set here. They are not read back from the engine.
    PoiScaleType _poiScale = PoiScaleType::Regular;
    bool _cameraAnimation = true;
    bool _poiClickable = true;
    bool _showCompass = false;
    EdgeInsets _insets;

    const std::shared_ptr<bridge::MapCameraManagerProtocol> _cameraManager;
    const std::shared_ptr<bridge::MapMultitouchNavigationManagerProtocol> _touchManager;
    const std::shared_ptr<bridge::MapGlobalAttributeManagerProtocol> _attrManager;
    const std::shared_ptr<bridge::MapViewInfoManagerProtocol> _viewInfoManager;
    const std::shared_ptr<bridge::MapSystemLayerManagerProtocol> _mapLayerManager;
    /// Made on first use, since they refer back to the map.
    std::shared_ptr<LabelManager> _labelManager;
    std::shared_ptr<RouteManager> _routeManager;
    std::shared_ptr<TrackingManager> _trackingManager;
    std::shared_ptr<GuiManager> _guiManager;

    const std::shared_ptr<DimScreen> _dimScreen;
    const std::shared_ptr<ShapeManager> _shapeManager;

    OXEvent<ViewInteractionEventParam> _viewTappedEvent;
    OXEvent<TerrainInteractionEventParam> _terrainTappedEvent;
    OXEvent<TerrainInteractionEventParam> _terrainLongPressedEvent;
    OXEvent<PoisInteractionEventParam> _poiTappedEvent;
    OXEvent<std::shared_ptr<OrvexMap>> _compassTappedEvent;
    OXEvent<CameraActionEventParam> _moveStartEvent;
    OXEvent<CameraActionEventParam> _moveEndEvent;
    OXEvent<FocusChangedEventParam> _focusChangeEvent;
    OXEvent<std::shared_ptr<OrvexMap>> _viewResizedEvent;
    OXEvent<std::shared_ptr<OrvexMap>> _marginUpdatedEvent;
};

}  // namespace orvex::maps
