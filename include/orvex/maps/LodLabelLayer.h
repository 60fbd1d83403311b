#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/Label.h>
#include <orvex/maps/LabelOptions.h>
#include <orvex/maps/Layer.h>
#include <orvex/maps/LodPoi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvex::bridge {
class MapLabelManagerProtocol;
}

namespace orvex::maps {

class OrvexMap;

/// A map's layer of many of the application's POIs, more than the screen could show. For each level
/// up to 17 the engine keeps in each tile the best ranked of them that stand far enough apart, and
/// only those compete for room, by the layer's rules. Get it from
/// `LabelManager::addLodLabelLayer`. A POI that the layer makes is hidden until shown. Places are
/// degrees. UI thread only.
class LodLabelLayer final : public Layer, public std::enable_shared_from_this<LodLabelLayer> {
public:
    /// Runs in a later frame, once the POI is built; with none if it has gone by then.
    using PoiCallback = std::function<void(const std::shared_ptr<LodPoi>&)>;
    /// Runs once for the whole batch, with those of its POIs that still exist; none if none does.
    using PoisCallback =
        std::function<void(const std::optional<std::vector<std::shared_ptr<LodPoi>>>&)>;
    using RemovalCallback = std::function<void()>;

    /// For the framework's own use: the label manager makes layers.
    explicit LodLabelLayer(const LodLabelLayerOptions& options);
    ~LodLabelLayer() override;

    /// An `itemID` that the layer holds already logs "LodPoi ID already exists.", runs `callback`
    /// at once with none, and answers none. Without one, the layer makes an id.
    std::shared_ptr<LodPoi> addLodPoi(const PoiOptions& option, const MapPoint& at,
                                      PoiCallback callback = {});

    /// One POI for each place, each with an id that the layer makes.
    std::vector<std::shared_ptr<LodPoi>> addLodPois(const PoiOptions& option,
                                                    const std::vector<MapPoint>& at,
                                                    PoisCallback callback = {});

    /// One POI for each place, with the options of the same index. Options that name an id that
    /// the layer holds make nothing. Lists of different lengths make nothing at all, and run
    /// `callback` at once with none. None when nothing was made. Into an empty layer, a batch is
    /// thinned by the layer's radius; POIs added later are kept by rank alone.
    std::optional<std::vector<std::shared_ptr<LodPoi>>> addLodPois(
        const std::vector<PoiOptions>& options, const std::vector<MapPoint>& at,
        PoisCallback callback = {});

    /// The callback runs in a later frame, once the engine has taken the POI out of its tiles; for
    /// an id that the engine does not hold, it never runs.
    void removeLodPoi(const std::string& poiID, RemovalCallback callback = {});
    /// The same for many: the callback runs once, and only when the engine held one of them.
    void removeLodPois(const std::vector<std::string>& poiIDs, RemovalCallback callback = {});

    void showAllLodPois();
    void hideAllLodPois();
    void showLodPois(const std::vector<std::string>& poiIDs);
    void hideLodPois(const std::vector<std::string>& poiIDs);

    std::shared_ptr<LodPoi> getLodPoi(const std::string& poiID) const;
    /// In the order of the ids; none when none is found.
    std::optional<std::vector<std::shared_ptr<LodPoi>>> getLodPois(
        const std::vector<std::string>& poiIDs) const;
    /// In no particular order.
    std::vector<std::shared_ptr<LodPoi>> getAllLodPois() const;

    /// Removes every POI.
    void clearAllItems();
    /// Drops the POIs that are still fading out.
    void clearAllExitTransitionLodPois();
    /// Whether taps on its POIs are reported.
    void setClickable(bool clickable);

    bool visible() const override;
    void setVisible(bool visible) override;
    /// A layer of a higher z-order places its POIs first.
    std::int64_t zOrder() const { return _zOrder; }
    void setZOrder(std::int64_t zOrder);
    const std::string& layerID() const { return _layerID; }
    CompetitionType competitionType() const { return _competitionType; }
    CompetitionUnit competitionUnit() const { return _competitionUnit; }
    OrderingType orderType() const { return _orderType; }
    /// These change only what the layer reports here: its rules in the engine stay as they were
    /// made.
    void setCompetitionType(CompetitionType type) { _competitionType = type; }
    void setCompetitionUnit(CompetitionUnit unit) { _competitionUnit = unit; }
    void setOrderType(OrderingType type) { _orderType = type; }

    void removeAllItems() override;

    /// For the framework's own use.
    void setManager(std::shared_ptr<bridge::MapLabelManagerProtocol> manager);
    void setMap(const std::shared_ptr<OrvexMap>& map);

private:
    std::string _nextItemID();
    std::shared_ptr<LodPoi> _makeLodPoi(const std::string& itemID);
    /// The manager and the map's name; none without a manager or once the map has gone.
    struct Bridge {
        bridge::MapLabelManagerProtocol& manager;
        std::string viewName;
    };
    std::optional<Bridge> _bridge() const;

    std::int64_t _idNum = 0;
    const std::string _layerID;
    std::int64_t _zOrder;
    CompetitionType _competitionType;
    CompetitionUnit _competitionUnit;
    OrderingType _orderType;
    std::unordered_map<std::string, std::shared_ptr<LodPoi>> _poiItems;
    std::shared_ptr<bridge::MapLabelManagerProtocol> _manager;
    std::weak_ptr<OrvexMap> _map;
};

}  // namespace orvex::maps
