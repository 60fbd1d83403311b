#pragma once

#include <orvex/maps/Event.h>
#include <orvex/maps/EventParams.h>
#include <orvex/maps/Label.h>
#include <orvex/maps/LabelStyles.h>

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

class ViewBase;

/// What a `Poi` and a `LodPoi` share: showing and hiding, styles, badges, rank, taps. All that it
/// shows lives in the engine, so a change takes effect in a later frame and a read answers from
/// the engine as it is now: zero, false or none for a POI that the engine does not hold, or once
/// its map has gone. UI thread only.
class PoiBase : public Label {
public:
    ~PoiBase() override;

    void show() override;
    /// Shows the POI, and moves the camera over 300 ms just far enough to bring it into view.
    /// `callback` runs once the camera has arrived, in the order of the map's camera callbacks.
    void showWithAutoMove(std::function<void()> callback = {});
    void hide() override;

    void changeStyle(const std::string& styleID, bool enableTransition) override;
    /// Also replaces the lines of text; where memory is too short to build them, as `changeStyle`.
    void changeTextAndStyle(const std::vector<PoiText>& texts, const std::string& styleID,
                            bool enableTransition);

    // The POI's own badges, which are shown as they are added. Each id is added once. A `Poi`
    // warns of an id added twice and of an unknown one; a `LodPoi` passes over them.

    /// Where the map could not add them all (memory too short for one of them or its picture),
    /// it adds none of them, and they are forgotten here in that frame, so that the same addition
    /// makes them.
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

    /// A higher rank wins the competition for room on the screen; a layer of levels of detail
    /// also keeps it first in each tile.
    std::int64_t rank() const;
    void setRank(std::int64_t rank);
    bool clickable() const;
    void setClickable(bool clickable);
    bool isShow() const override;

    /// For the framework's own use: the map calls this when the POI is tapped.
    void notifyTapped(const PoiInteractionEventParam& param) const;

protected:
    /// Whether its badge calls warn of ids that were added twice or never.
    enum class BadgeWarnings : bool { Silent = false, Logged = true };

    /// `layerType` is the bridge's kind of the layer that makes it.
    PoiBase(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view,
            std::int64_t layerType, BadgeWarnings warnings);

    /// The manager, and the view's name; none once the map has gone.
    struct Bridge {
        std::shared_ptr<bridge::MapLabelManagerProtocol> manager;
        std::string viewName;
    };
    std::optional<Bridge> _bridge() const;

    /// This POI, held weakly, for what hears of it in a later frame.
    virtual std::weak_ptr<PoiBase> _weakBase() = 0;

private:
    /// Those of the ids that were added here.
    std::vector<std::string> _known(const std::vector<std::string>& badgeIDs) const;
    /// Whether `badgeID` was added here; a POI that warns says so, with `verb`, if not.
    bool _knows(const std::string& badgeID, const char* verb) const;
    /// Shows or hides those of the badges that were added here, where there are any.
    void _showOrHideBadges(const std::vector<std::string>& badgeIDs, bool show);

    std::weak_ptr<ViewBase> _view;
    const std::string _itemID;
    const std::string _layerID;
    const std::int64_t _layerType;
    const BadgeWarnings _warnings;
    /// Of the badges added through this object; none until the first.
    std::optional<std::set<std::string>> _badgeIDs;
    OXEvent<PoiInteractionEventParam> _poiTappedEvent;
};

}  // namespace orvex::maps
