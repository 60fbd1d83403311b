#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/Event.h>
#include <orvex/maps/EventParams.h>
#include <orvex/maps/Label.h>
#include <orvex/maps/LabelStyles.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvex::bridge {
class MapLabelManagerProtocol;
}

namespace orvex::maps {

class Shape;
class ViewBase;

/// One POI of a label layer: an icon, lines of text and badges at a place. The layer makes it;
/// the engine has it from a later frame on. All that it shows lives in the engine, so a change
/// takes effect in a later frame and a read answers from the engine as it is now: zero, false or
/// none for a POI that the engine does not hold, or once its map has gone. UI thread only.
class Poi final : public Label, public std::enable_shared_from_this<Poi> {
public:
    /// For the framework's own use: label layers make POIs.
    Poi(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view);
    ~Poi() override;

    void show() override;
    /// Shows the POI, and moves the camera over 300 ms just far enough to bring it into view.
    /// `callback` runs once the camera has arrived, in the order of the map's camera callbacks.
    void showWithAutoMove(std::function<void()> callback = {});
    void hide() override;

    void changeStyle(const std::string& styleID, bool enableTransition) override;
    /// Also replaces the lines of text.
    void changeTextAndStyle(const std::vector<PoiText>& texts, const std::string& styleID,
                            bool enableTransition);

    // The POI's own badges, which are shown as they are added. Each id is added once.

    void addBadge(const PoiBadge& badge);
    void addBadges(const std::vector<PoiBadge>& badges);
    void removeBadge(const std::string& badgeID);
    void removeAllBadge();
    void showBadge(const std::string& badgeID);
    void showBadges(const std::vector<std::string>& badgeIDs);
    void hideBadge(const std::string& badgeID);
    void hideBadges(const std::vector<std::string>& badgeIDs);

    // The badges of its style. Showing the POI, or changing its style, shows them all.

    void showStyleBadge(const std::string& badgeID);
    void showAllStyleBadges();
    void hideStyleBadge(const std::string& badgeID);
    void hideAllStyleBadges();

    // Timed changes. A move stops the moves under way, a turn the turns; `setPosition` and
    // `setOrientation` stop them too. Durations are milliseconds.

    void moveAt(const MapPoint& position, std::uint64_t duration);
    /// To an angle in radians, the shorter way round.
    void rotateAt(double angle, std::uint64_t duration);
    /// Along the places, with corners rounded to `cornerRadius` metres. A path of two places
    /// further apart than `jumpThreshold` metres is not travelled: the POI jumps to its end. No
    /// places change nothing; places given while a path is travelled are joined onto it.
    void moveOnPath(const std::vector<MapPoint>& path, std::uint64_t duration,
                    float cornerRadius = 4.0f, float jumpThreshold = 200.0f);
    /// The same, the POI turning with the path; `baseRadian` is its heading on a path that is a
    /// single place.
    void moveAndRotateOnPath(const std::vector<MapPoint>& path, float baseRadian,
                             std::uint64_t duration, float cornerRadius = 4.0f,
                             float jumpThreshold = 200.0f);

    // Followers, in label layers of the same map. A follower of the position takes every place
    // that this POI takes; a follower of the transform also every angle that its turns and paths
    // give it. A share that would make a POI follow itself, through any chain, is ignored.

    void sharePositionWithPoi(const std::shared_ptr<Poi>& poi);
    void removeSharePositionWithPoi(const std::shared_ptr<Poi>& poi);
    void shareTransformWithPoi(const std::shared_ptr<Poi>& poi);
    void removeShareTransformWithPoi(const std::shared_ptr<Poi>& poi);
    /// A polygon or polyline of a shape layer; a shape of the dim screen cannot follow.
    void shareTransformWithShape(const std::shared_ptr<Shape>& shape);
    void removeShareTransformWithShape(const std::shared_ptr<Shape>& shape);

    /// A tap on this POI, after the map's handlers and before its delegate.
    template <class Target, EventHandler<Target, PoiInteractionEventParam> Handler>
    DisposableEventHandler addPoiTappedEventHandler(const std::shared_ptr<Target>& target,
                                                    Handler handler) {
        return _poiTappedEvent.addHandler(target, std::move(handler));
    }

    /// The map that it belongs to, while there is one.
    std::shared_ptr<ViewBase> view() const { return _view.lock(); }
    const std::string& layerID() const override { return _layerID; }
    const std::string& itemID() const override { return _itemID; }

    /// A higher rank wins the competition for room on the screen.
    std::int64_t rank() const;
    void setRank(std::int64_t rank);
    bool clickable() const;
    void setClickable(bool clickable);
    /// None while the engine does not hold the POI.
    std::optional<MapPoint> position() const;
    void setPosition(const MapPoint& position);
    /// Of its icon, in radians.
    double orientation() const;
    void setOrientation(double orientation);
    bool isShow() const override;
    /// Moves the POI on the screen, in pixels.
    Point pixelOffset() const;
    void setPixelOffset(const Point& offset);

    /// For the framework's own use: the map calls this when the POI is tapped.
    void notifyTapped(const PoiInteractionEventParam& param) const;

private:
    /// The manager, and the view's name; none once the map has gone.
    struct Bridge {
        std::shared_ptr<bridge::MapLabelManagerProtocol> manager;
        std::string viewName;
    };
    std::optional<Bridge> _bridge() const;

    std::weak_ptr<ViewBase> _view;
    const std::string _itemID;
    const std::string _layerID;
    /// Of the badges added through this object; none until the first.
    std::optional<std::set<std::string>> _badgeIDs;
    OXEvent<PoiInteractionEventParam> _poiTappedEvent;
};

}  // namespace orvex::maps
