#pragma once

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

class ViewBase;

/// One POI of a layer of levels of detail. It is shown only at the levels and in the tiles where
/// the layer keeps it, and it stays where it was put: it has no moves. Otherwise it is a `Poi`,
/// but that its badge calls never warn. UI thread only.
class LodPoi final : public Label, public std::enable_shared_from_this<LodPoi> {
public:
    /// For the framework's own use: layers of levels of detail make them.
    LodPoi(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view);
    ~LodPoi() override;

    void show() override;
    /// Shows the POI, and moves the camera over 300 ms just far enough to bring it into view.
    void showWithAutoMove(std::function<void()> callback = {});
    void hide() override;

    void changeStyle(const std::string& styleID, bool enableTransition) override;
    void changeTextAndStyle(const std::vector<PoiText>& texts, const std::string& styleID,
                            bool enableTransition);

    // The POI's own badges. Each id is added once; unknown ids are passed over.

    void addBadge(const PoiBadge& badge);
    void addBadges(const std::vector<PoiBadge>& badges);
    void removeBadge(const std::string& badgeID);
    void removeAllBadge();
    void showBadge(const std::string& badgeID);
    void showBadges(const std::vector<std::string>& badgeIDs);
    void hideBadge(const std::string& badgeID);
    void hideBadges(const std::vector<std::string>& badgeIDs);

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

    std::shared_ptr<ViewBase> view() const { return _view.lock(); }
    const std::string& layerID() const override { return _layerID; }
    const std::string& itemID() const override { return _itemID; }

    /// A higher rank is kept first, in each tile and on the screen.
    std::int64_t rank() const;
    void setRank(std::int64_t rank);
    bool clickable() const;
    void setClickable(bool clickable);
    bool isShow() const override;

    /// For the framework's own use: the map calls this when the POI is tapped.
    void notifyTapped(const PoiInteractionEventParam& param) const;

private:
    struct Bridge {
        std::shared_ptr<bridge::MapLabelManagerProtocol> manager;
        std::string viewName;
    };
    std::optional<Bridge> _bridge() const;
    /// Those of the ids that were added here.
    std::vector<std::string> _known(const std::vector<std::string>& badgeIDs) const;

    std::weak_ptr<ViewBase> _view;
    const std::string _itemID;
    const std::string _layerID;
    std::optional<std::set<std::string>> _badgeIDs;
    OXEvent<PoiInteractionEventParam> _poiTappedEvent;
};

}  // namespace orvex::maps
