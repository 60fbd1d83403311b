#pragma once

#include <orvex/maps/Event.h>
#include <orvex/maps/EventParams.h>
#include <orvex/maps/GuiComponents.h>
#include <orvex/maps/ViewBase.h>
#include <orvex/maps/WayscapeLookAt.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex::bridge {
class PanoramaManagerProtocol;
class PanoramaViewInfoManagerProtocol;
}  // namespace orvex::bridge

namespace orvex::maps {

class Wayscape;

/// Hears what happens in a panorama view; override what is of interest. Each method is called on
/// the UI thread, inside a frame, after the handlers of the same happening.
class WayscapeEventDelegate {
public:
    virtual ~WayscapeEventDelegate() = default;

    /// A request has found a panorama: its id, and where it was taken.
    virtual void wayscapeResultDidReceivedWithWayscape(Wayscape& wayscape,
                                                       const std::string& panoID,
                                                       const MapPoint& position) = 0;

    /// The view shows another panorama, or has finished moving to it.
    virtual void panoramaUpdated(const std::string& /*panoID*/) {}

    /// A request found no panorama near its position.
    virtual void noWayscapeResult(Wayscape&) {}
    /// The service could not be reached, or its answer could not be read.
    virtual void wayscapeRequestDidFailed(Wayscape&) {}
    /// The request was invalid. This engine tells none so: an answer that cannot be read is
    /// `wayscapeRequestDidFailed`.
    virtual void invalidWayscapeRequest(Wayscape&) {}

    /// The first finger came down on the view, or the last one lifted.
    virtual void wayscapeFocusDidChangedWithWayscape(Wayscape&, bool /*focus*/) {}
    /// A new `viewRect` has taken effect.
    virtual void wayscapeDidResized(Wayscape&) {}
    /// A single tap, in points from the view's top left corner.
    virtual void wayscapeDidTappedWithWayscape(Wayscape&, const Point& /*point*/) {}
};

/// One street-level panorama view. Get it from `OXController::getView<Wayscape>`.
///
/// A drag turns it, a pinch zooms, a tap on an arrow moves to the neighbour it points to, and a
/// double tap moves along what lies under the finger. UI thread only, and changes take effect in a
/// later frame: see `ViewBase`. Directions are in radians, as `WayscapeLookAt` describes them.
class Wayscape final : public ViewBase {
public:
    /// For the framework's own use. The view must be owned by a `std::shared_ptr`.
    Wayscape(std::string viewName, const Rect& viewRect,
             const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface);
    ~Wayscape() override;

    /// Asks for the panorama nearest to `position`, or for the panorama `panoID` there. The
    /// delegate hears the outcome once. A request made while another is under way (one not yet
    /// answered, or a move to a panorama) is refused with one line, and the delegate hears nothing
    /// of it; so is one that memory is too short to pass on, with one error line: ask again. One
    /// that the engine runs short of memory for is kept, with one error line, and made at a later
    /// frame once memory is back, unless another request takes its place.
    void requestWayscape(const MapPoint& position,
                         const std::optional<std::vector<PanoramaMarker>>& markers = std::nullopt,
                         const std::optional<WayscapeLookAt>& lookAt = std::nullopt);
    void requestWayscape(const MapPoint& position, const std::optional<std::string>& panoID,
                         const std::optional<std::vector<PanoramaMarker>>& markers,
                         const std::optional<WayscapeLookAt>& lookAt);

    /// Has the map view of that name follow this panorama as its minimap, and turn it, from the
    /// next frame until `unlinkMapView` or until that map is removed. Only a map that exists in
    /// that frame is linked: one added later, or added again after its removal, follows once it is
    /// linked again. A name that no map has then changes nothing: the map linked before, if any,
    /// still follows. So does it where the engine runs short of memory as it links, with one error
    /// line; the same call made again once memory is back links the new map.
    void linkMapView(const std::string& mapViewName);
    void unlinkMapView();
    /// The map that follows this panorama, from the frame after a link on: that of the last
    /// `linkMapView`, or the one linked before where no map had that name or memory was too
    /// short to link it. None where no map follows, once it has been removed, after
    /// `unlinkMapView`, and once this view has been removed. Once the engine has been stopped it
    /// throws `OXInitializeException`, as whatever asks the engine does.
    std::optional<std::string> linkedMapViewName() const;

    /// Loads the pictures again.
    void refresh();

    /// `position` is in points from the edge or corner of the view that `origin` names: one pixel
    /// on a screen of scale 1, two on a screen of scale 2.
    void setLogoPosition(const GuiAlignment& origin, const Point& position);

    /// Where the middle of the view looks, asked of the engine at each call.
    double pan() const;
    double tilt() const;

    /// Whether the view is shown. Where the engine runs short of memory as its parts hear of a
    /// change, the view is shown or hidden all the same, and they hear of it at its next update.
    bool isEnabled() const;
    void setIsEnabled(bool enabled);

    void setViewport(const Rect& rect) override;

    std::shared_ptr<WayscapeEventDelegate> eventDelegate() const { return _delegate.lock(); }
    void setEventDelegate(const std::shared_ptr<WayscapeEventDelegate>& delegate) {
        _delegate = delegate;
    }

    /// The first finger came down on the view, or the last one lifted.
    template <class Target, EventHandler<Target, bool> Handler>
    DisposableEventHandler addFocusChangedEventHandler(const std::shared_ptr<Target>& target,
                                                       Handler handler) {
        return _focusChangeEvent.addHandler(target, std::move(handler));
    }

    /// A new `viewRect` has taken effect.
    template <class Target, EventHandler<Target, std::shared_ptr<Wayscape>> Handler>
    DisposableEventHandler addViewResizedEventHandler(const std::shared_ptr<Target>& target,
                                                      Handler handler) {
        return _viewResizedEvent.addHandler(target, std::move(handler));
    }

    /// A single tap anywhere in the view.
    template <class Target, EventHandler<Target, ViewInteractionEventParam> Handler>
    DisposableEventHandler addWayscapeTappedEventHandler(const std::shared_ptr<Target>& target,
                                                         Handler handler) {
        return _viewTappedEvent.addHandler(target, std::move(handler));
    }

private:
    bool _passViewport(const Rect& rect) override;
    void onWayscapeRequestResultReceived(const std::string& panoID, const MapPoint& position,
                                         const std::vector<std::string>& prevItems,
                                         const std::vector<std::string>& addresses) override;
    void onPanoramaUpdated(const std::string& panoID) override;
    void onNoResult() override;
    void onRequestFailed() override;
    void onInvalidRequest() override;
    void onFocusChanged(bool focused, const MapPoint& point) override;
    void onViewClicked(ClickType type, const Point& point) override;
    void onViewResized() override;

    std::shared_ptr<Wayscape> _self();

    /// The direction through the middle of the view: pan, tilt.
    std::pair<double, double> _centreDirection() const;

    template <class Method, class... Arguments>
    void _tellDelegate(Method method, const Arguments&... arguments);

    std::weak_ptr<WayscapeEventDelegate> _delegate;
    const std::shared_ptr<bridge::PanoramaManagerProtocol> _manager;
    const std::shared_ptr<bridge::PanoramaViewInfoManagerProtocol> _viewInfoManager;
    std::optional<std::string> _linkedMapViewName;
    OXEvent<bool> _focusChangeEvent;
    OXEvent<std::shared_ptr<Wayscape>> _viewResizedEvent;
    OXEvent<ViewInteractionEventParam> _viewTappedEvent;
};

}  // namespace orvex::maps
