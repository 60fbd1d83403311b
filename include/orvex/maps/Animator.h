#pragma once

#include <orvex/maps/Animation.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvex::maps {

class InfoWindow;
class MapPolygonShape;
class MapPolylineShape;
class Poi;
class PolygonShape;
class PolylineShape;
class ViewBase;

/// The application's handle on one animator of the engine. It keeps neither the items nor the
/// state of the animation: each call reaches the engine in a later frame, and `isStart` asks the
/// engine as it is now. Once its manager has removed it, or its map has gone, it does nothing; a
/// run that the removal stopped still calls back, and once the map has gone nothing calls back.
/// A call that memory is too short to pass to the engine is dropped, with one error line, as a
/// view's change is (`ViewBase`). UI thread only.
class Animator {
public:
    /// Given the animator, while it exists.
    using StopCallback = std::function<void(const std::shared_ptr<Animator>& animator)>;

    virtual ~Animator() = default;

    virtual const std::string& animatorID() const = 0;
    /// False until the engine has run a start, and for an animator without a map.
    virtual bool isStart() const = 0;
    /// Does nothing while the animation runs or when it has no items. A run that starts ends with
    /// the stop callback, in a later frame: after the last play, or after `stop`.
    virtual void start() = 0;
    /// Ends the run at once. After a run the animator has no items: add them again to replay.
    virtual void stop() = 0;
    /// Read when a run ends, so that a callback set or cleared during the run applies to it.
    virtual void setStopCallback(StopCallback callback = {}) = 0;
};

/// Animates POIs with the effect that `LabelManager::addPoiAnimator` was given.
class PoiAnimator final : public Animator, public std::enable_shared_from_this<PoiAnimator> {
public:
    /// For the framework's own use: the label manager makes animators.
    PoiAnimator(const std::shared_ptr<ViewBase>& view, std::string animatorID);

    void start() override;
    void stop() override;
    void setStopCallback(StopCallback callback = {}) override;
    /// Ignored while the animation runs. A POI added twice is animated twice.
    void addPoi(const std::shared_ptr<Poi>& poi);
    void addPois(const std::vector<std::shared_ptr<Poi>>& pois);
    /// Ignored while the animation runs.
    void clearAllPois();
    const std::string& animatorID() const override { return _animatorID; }
    bool isStart() const override;

    /// The map, until the animator is removed or the map goes.
    std::shared_ptr<ViewBase> view() const { return _view.lock(); }
    /// For the framework's own use.
    void setView(const std::shared_ptr<ViewBase>& view) { _view = view; }

private:
    std::weak_ptr<ViewBase> _view;
    std::string _animatorID;
    StopCallback _callback;
};

/// Lets info windows drop with the effect that `GuiManager::addInfoWindowAnimator` was given. The
/// windows are those of the map's info-window layer by the name they have when they are added.
class InfoWindowAnimator final : public Animator,
                                 public std::enable_shared_from_this<InfoWindowAnimator> {
public:
    /// For the framework's own use: the GUI manager makes animators.
    InfoWindowAnimator(const std::shared_ptr<ViewBase>& view, std::string animatorID);

    void start() override;
    void setStopCallback(StopCallback callback = {}) override;
    void stop() override;
    /// Ignored while the animation runs. A window added twice drops twice over.
    void addInfoWindow(const std::shared_ptr<InfoWindow>& infoWindow);
    void addInfoWindows(const std::vector<std::shared_ptr<InfoWindow>>& infoWindows);
    /// Ignored while the animation runs.
    void clearAllInfoWindows();
    const std::string& animatorID() const override { return _animatorID; }
    bool isStart() const override;

    /// The map, until the animator is removed or the map goes.
    std::shared_ptr<ViewBase> view() const { return _view.lock(); }
    /// For the framework's own use.
    void setView(const std::shared_ptr<ViewBase>& view) { _view = view; }

private:
    std::weak_ptr<ViewBase> _view;
    std::string _animatorID;
    StopCallback _callback;
};

/// Plays the waves of a `WaveAnimationEffect` on shapes: those of the map's shape layers when
/// `ShapeManager::addShapeAnimator` made it, the dim screen's highlights when `DimScreen` did.
class ShapeAnimator final : public Animator, public std::enable_shared_from_this<ShapeAnimator> {
public:
    /// For the framework's own use: the shape manager and the dim screen make animators.
    ShapeAnimator(const std::shared_ptr<ViewBase>& view, std::string animatorID, bool hideAtStop,
                  bool dimmed);

    void start() override;
    void stop() override;
    void setStopCallback(StopCallback callback = {}) override;
    // Adding is ignored while the animation runs, and a shape added twice is animated twice. A
    // shape of the other owner, a layer's for an animator of the dim screen or a highlight for one
    // of the layers, is no shape of this animator's: the first is looked for among the highlights
    // by its id, the second is skipped. The dim screen has no polylines.
    void addMapPolygonShape(const std::shared_ptr<MapPolygonShape>& shape);
    void addMapPolygonShapes(const std::vector<std::shared_ptr<MapPolygonShape>>& shapes);
    void addPolygonShape(const std::shared_ptr<PolygonShape>& shape);
    void addPolygonShapes(const std::vector<std::shared_ptr<PolygonShape>>& shapes);
    void addMapPolylineShape(const std::shared_ptr<MapPolylineShape>& shape);
    void addMapPolylineShapes(const std::vector<std::shared_ptr<MapPolylineShape>>& shapes);
    void addPolylineShape(const std::shared_ptr<PolylineShape>& shape);
    void addPolylineShapes(const std::vector<std::shared_ptr<PolylineShape>>& shapes);
    /// Ignored while the animation runs.
    void clearAllShapes();
    const std::string& animatorID() const override { return _animatorID; }
    /// Whether the shapes are hidden when the animation stops. A change applies to the next stop,
    /// also while the animation runs.
    bool hideAtStop() const { return _hideAtStop; }
    void setHideAtStop(bool hideAtStop);
    bool isStart() const override;

    /// The map, until the animator is removed or the map goes.
    std::shared_ptr<ViewBase> view() const { return _view.lock(); }
    /// For the framework's own use.
    void setView(const std::shared_ptr<ViewBase>& view) { _view = view; }
    /// Whether it animates the dim screen's highlights.
    bool dimmed() const { return _dimmed; }
    /// For the framework's own use.
    void setDimmed(bool dimmed) { _dimmed = dimmed; }

private:
    enum class Kind { MapPolygon, Polygon, MapPolyline, Polyline };

    /// Calls `call` with the bridge manager of the owner and the map's name, while both are there.
    template <class Call>
    void _send(const Call& call) const;
    template <class Shape>
    void _add(Kind kind, const std::vector<std::shared_ptr<Shape>>& shapes);

    std::weak_ptr<ViewBase> _view;
    std::string _animatorID;
    bool _hideAtStop;
    bool _dimmed;
    StopCallback _callback;
};

}  // namespace orvex::maps
