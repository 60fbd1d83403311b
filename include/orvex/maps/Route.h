#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/Layer.h>
#include <orvex/platform/Color.h>
#include <orvex/platform/Image.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvex::bridge {
class MapRouteManagerProtocol;
}

namespace orvex::maps {

class OrvexMap;

// A route is the line that a navigation host draws over the map: segments of points, each drawn
// in one style of a route style set, with images repeated along it. Everything here is for the UI
// thread, and every change takes effect in a later frame.
//
// Widths and gaps are in half-points: half a pixel on a screen of scale 1, one pixel on a screen of
// scale 2, so a `width` of 12 is 6 pixels wide on a screen of scale 1 and 12 on a screen of scale
// 2. An image is drawn at one half-point for each of its pixels.

/// A stretch of a route, drawn with one style of its set.
struct RouteSegment {
    std::vector<MapPoint> points;
    /// The place of the style in the set's `styles`.
    std::uint64_t styleIndex = 0;
};

/// What a new route is.
struct RouteOptions {
    /// Absent asks the layer for one of its own.
    std::optional<std::string> routeID;
    /// A set given to `RouteManager::addRouteStyleSet`.
    std::string styleID;
    /// Among the routes of its layer; higher draws later.
    std::int64_t zOrder = 0;
    std::vector<RouteSegment> segments;

    /// Whether some segment has two points or more.
    bool isValid() const;
};

/// The look of a route from one map level on, until the next entry's level. Widths are in
/// half-points.
struct PerLevelRouteStyle {
    std::uint64_t width = 0;
    platform::Color color;
    /// The outline's width on each side of the line, in half-points.
    std::uint64_t strokeWidth = 0;
    platform::Color strokeColor{0, 0, 0, 0};
    /// The place of a pattern in the set's `patterns`; negative for none, and past the last one
    /// for the last one.
    std::int64_t patternIndex = -1;
    std::int64_t level = 0;
};

/// One look of a route, by map level.
struct RouteStyle {
    std::vector<PerLevelRouteStyle> styles;
};

/// An image repeated along a route, its top pointing forward. Both images are drawn at one
/// half-point for each of their pixels. The two side by side, with a pixel between them, may be
/// 1,024 pixels a side, and the patterns of a set 1,048,576 pixels together, in the order of the
/// set: a pattern past either is left out, with one line, and the looks that name it draw their
/// line plain.
struct RoutePattern {
    platform::ImagePtr pattern;
    /// Drawn once, half way along a stretch of three patterns or more; may be absent.
    platform::ImagePtr symbol;
    /// The gap between two images along the route, in half-points: the space from where one image
    /// ends to where the next begins, where the map enters a zoom level and is seen from straight
    /// above. The images keep their size on the screen while the distance between their centres
    /// grows with the map: it doubles as the map zooms in through the level, so the space between
    /// them grows from the gap to twice the gap and one image's height, and is the gap again at the
    /// next level. On a screen of scale 1, images 8 pixels high, which is along the route (4 on the
    /// screen), with a gap of 40 leave 20 pixels between them where the map enters the level, 28
    /// at `OrvexMap::heightAtLevel` and 44 as it reaches the next level; their centres stand 24, 32
    /// and 48 pixels apart.
    float distance = 0;
    /// Centres an image on the route's start, or its end.
    bool pinStart = false;
    bool pinEnd = false;
};

/// The looks that a map's routes may use, under one ID. A value, as are a route's options and
/// segments: where memory is too short, an `add…` or a copy throws `std::bad_alloc`, having changed
/// nothing.
class RouteStyleSet {
public:
    explicit RouteStyleSet(std::string styleID, std::vector<RouteStyle> styles = {});

    const std::string& styleSetID() const { return _styleSetID; }
    const std::vector<RouteStyle>& styles() const { return _styles; }
    const std::vector<RoutePattern>& patterns() const { return _patterns; }

    void addStyle(RouteStyle style) { _styles.push_back(std::move(style)); }
    void addPattern(RoutePattern pattern) { _patterns.push_back(std::move(pattern)); }

private:
    std::string _styleSetID;
    std::vector<RouteStyle> _styles;
    std::vector<RoutePattern> _patterns;
};

/// One route of a layer. The engine holds its state: the readers ask it at once, and do not see
/// a change that is still on its way. Once its layer has removed it by its ID, or its map has gone,
/// it does nothing and reads as hidden. A route that left its layer's table otherwise (by
/// `clearAllRoutes`, `removeAllItems` or the layer's removal) still reaches its map under its ID,
/// and so whatever route its layer makes under that ID later.
class Route {
public:
    /// A route of no map, which does nothing.
    Route(std::string routeID, std::string layerID);

    const std::string& routeID() const { return _routeID; }
    const std::string& layerID() const { return _layerID; }

    /// These take effect in a later frame, not at the call.
    void show();
    void hide();
    /// Asks the engine as it is now: true from the frame that made the route until a frame has run
    /// a `hide`.
    bool isShow() const;

    /// New points and another style set; the old line stays until the new one is ready. Where
    /// memory is too short to build the new line, the old one stays, with one error line: make the
    /// change again.
    void changeStyleAndData(const std::string& styleID, const std::vector<RouteSegment>& segments);

    /// Among the routes of its layer; higher draws later.
    std::int64_t zOrder() const;
    void setZOrder(std::int64_t zOrder);

    /// Anything of the application's; the framework never reads it.
    const std::shared_ptr<void>& userObject() const { return _userObject; }
    void setUserObject(std::shared_ptr<void> object) { _userObject = std::move(object); }

    /// For the framework's own use.
    void setView(std::weak_ptr<OrvexMap> view) { _view = std::move(view); }

private:
    /// With the map's name; null when there is none.
    std::shared_ptr<bridge::MapRouteManagerProtocol> _manager(std::string* viewName) const;

    std::string _routeID;
    std::string _layerID;
    std::shared_ptr<void> _userObject;
    std::weak_ptr<OrvexMap> _view;
};

/// The routes of one kind, drawn together at the layer's z-order.
class RouteLayer final : public Layer, public std::enable_shared_from_this<RouteLayer> {
public:
    /// Gets the route, or nothing if the options are not valid or the ID is taken.
    using AddCallback = std::function<void(const std::shared_ptr<Route>&)>;
    using Callback = std::function<void()>;

    /// A layer of no map: it keeps its routes and tells nobody.
    RouteLayer(std::string layerID, std::int64_t zOrder);

    /// Null, after a warning, for options with no segment of two points or a taken ID; the callback
    /// then runs at once with null. Otherwise the route, which the engine makes in a later frame:
    /// the callback runs then, with null if the route has left the layer by then (removed, or gone
    /// with a layer that the engine could not make). The route is drawn from then on, with no
    /// `show`. Where the engine could not build it (memory ran short), the callback gets null, and
    /// the route leaves the layer: `getRoute` no longer answers it, it draws nothing, its handle
    /// does nothing (nor reaches a later route of its ID), and its ID is free again, so that adding
    /// it again makes it.
    std::shared_ptr<Route> addRoute(const RouteOptions& option, AddCallback callback = {});
    /// The callback runs once the engine has removed it. An unknown ID does nothing.
    void removeRoute(const std::string& routeID, Callback callback = {});
    /// The callback runs once for each known ID, as the engine removes it.
    void removeRoutes(const std::vector<std::string>& routeIDs, Callback callback = {});
    void showRoutes(const std::vector<std::string>& routeIDs);
    void hideRoutes(const std::vector<std::string>& routeIDs);

    std::shared_ptr<Route> getRoute(const std::string& routeID) const;
    /// In the order of the IDs; absent when none is found.
    std::optional<std::vector<std::shared_ptr<Route>>> getRoutes(
        const std::vector<std::string>& routeIDs) const;
    std::vector<std::shared_ptr<Route>> getAllRoutes() const;
    /// Takes every route off the map and out of the table. The routes keep their map: see `Route`.
    void clearAllRoutes();

    const std::string& layerID() const { return _layerID; }
    bool visible() const override;
    void setVisible(bool visible) override;
    void removeAllItems() override { _routes.clear(); }

    /// Only the value kept here: the engine keeps the order that the layer was made with.
    std::int64_t zOrder() const { return _zOrder; }
    void setZOrder(std::int64_t zOrder) { _zOrder = zOrder; }

    /// For the framework's own use.
    void attach(std::weak_ptr<OrvexMap> map,
                std::shared_ptr<bridge::MapRouteManagerProtocol> manager);
    void detach();

private:
    /// The map's name, unless the layer has no map or the map has gone.
    std::optional<std::string> _viewName() const;
    std::string _nextRouteID();

    std::int64_t _idNum = 0;
    std::string _layerID;
    std::int64_t _zOrder;
    std::unordered_map<std::string, std::shared_ptr<Route>> _routes;
    std::shared_ptr<bridge::MapRouteManagerProtocol> _manager;
    std::weak_ptr<OrvexMap> _map;
};

/// A map's route layers, and the style sets that their routes use. Get it from
/// `OrvexMap::getRouteManager`.
class RouteManager : public std::enable_shared_from_this<RouteManager> {
public:
    /// For the framework's own use.
    RouteManager(const std::shared_ptr<OrvexMap>& view,
                 std::shared_ptr<bridge::MapRouteManagerProtocol> manager);

    /// Sends the set as it is now. An ID that is taken keeps its first set. Where memory is too
    /// short for the set or one of its pictures, nothing is kept, with one error line, and the same
    /// call makes it once memory is back.
    void addRouteStyleSet(const RouteStyleSet& styleSet);

    /// A taken ID gives the layer that has it, after a warning. Otherwise the layer, which the
    /// engine makes in a later frame; routes may be added to it at once. Where the engine could not
    /// make it (memory ran short), the layer leaves the manager in that frame: `getRouteLayer` no
    /// longer answers it, the routes added to it meanwhile draw nothing and leave it, and its ID is
    /// free again, so that adding it again makes it.
    std::shared_ptr<RouteLayer> addRouteLayer(const std::string& layerID, std::int64_t zOrder);
    std::shared_ptr<RouteLayer> getRouteLayer(const std::string& layerID) const;
    void removeRouteLayer(const std::string& layerID);

    /// Lets go of everything; the engine is not told.
    void dispose();

private:
    std::weak_ptr<OrvexMap> _view;
    std::shared_ptr<bridge::MapRouteManagerProtocol> _manager;
    std::unordered_map<std::string, std::shared_ptr<RouteLayer>> _layers;
};

}  // namespace orvex::maps
