#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/Label.h>
#include <orvex/maps/LabelOptions.h>
#include <orvex/maps/Layer.h>
#include <orvex/maps/Poi.h>
#include <orvex/maps/WaveText.h>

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

/// A map's layer of the application's POIs, which compete for room by the layer's rules. Get it
/// from `LabelManager::addLabelLayer`. A POI that the layer makes is hidden until shown. Places are
/// degrees. UI thread only.
class LabelLayer final : public Layer, public std::enable_shared_from_this<LabelLayer> {
public:
    /// Runs in a later frame, once the POI is built; with none if it has gone by then.
    using PoiCallback = std::function<void(const std::shared_ptr<Poi>&)>;
    /// Runs once for the whole batch, with those of its POIs that still exist; none if none does.
    using PoisCallback =
        std::function<void(const std::optional<std::vector<std::shared_ptr<Poi>>>&)>;
    using RemovalCallback = std::function<void()>;
    /// Runs in a later frame, once the text is built; with none if it has gone by then.
    using WaveTextCallback = std::function<void(const std::shared_ptr<WaveText>&)>;

    /// For the framework's own use: the label manager makes layers.
    explicit LabelLayer(const LabelLayerOptions& options);
    ~LabelLayer() override;

    /// An `itemID` that the layer holds already, for a POI or a wave text, logs "Poi ID already
    /// exists.", runs `callback` at once with none, and answers none. Without one, the layer makes
    /// an id.
    std::shared_ptr<Poi> addPoi(const PoiOptions& option, const MapPoint& at,
                                PoiCallback callback = {});

    /// One POI for each place, each with an id that the layer makes.
    std::vector<std::shared_ptr<Poi>> addPois(const PoiOptions& option,
                                              const std::vector<MapPoint>& at,
                                              PoisCallback callback = {});

    /// One POI for each place, with the options of the same index. Options that name an id that
    /// the layer holds make nothing. Lists of different lengths make nothing at all, and run
    /// `callback` at once with none. None when nothing was made.
    std::optional<std::vector<std::shared_ptr<Poi>>> addPois(const std::vector<PoiOptions>& options,
                                                             const std::vector<MapPoint>& at,
                                                             PoisCallback callback = {});

    /// An unknown id does nothing, and its callback never runs. Otherwise the callback runs once
    /// the engine has removed the POI.
    void removePoi(const std::string& poiID, RemovalCallback callback = {});
    /// The callback runs once, also when no id was known.
    void removePois(const std::vector<std::string>& poiIDs, RemovalCallback callback = {});

    void showAllPois();
    void hideAllPois();
    void showPois(const std::vector<std::string>& poiIDs);
    void hidePois(const std::vector<std::string>& poiIDs);

    std::shared_ptr<Poi> getPoi(const std::string& poiID) const;
    /// In the order of the ids; none when none is found.
    std::optional<std::vector<std::shared_ptr<Poi>>> getPois(
        const std::vector<std::string>& poiIDs) const;
    /// In no particular order.
    std::vector<std::shared_ptr<Poi>> getAllPois() const;

    /// Removes every POI.
    void clearAllItems();
    /// Drops the POIs that are still fading out.
    void clearAllExitTransitionPois();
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

    // Texts along lines, which share the layer's ids with its POIs.

    /// An `itemID` that the layer holds already logs "WaveText ID already exists.", runs
    /// `callback` at once with none, and answers none. A new text is hidden until shown.
    std::shared_ptr<WaveText> addWaveText(const WaveTextOptions& option,
                                          WaveTextCallback callback = {});
    /// An unknown id does nothing. Otherwise the callback runs once the engine has removed it.
    void removeWaveText(const std::string& waveTextID, RemovalCallback callback = {});
    /// The callback runs once, also when no id was known.
    void removeWaveTexts(const std::vector<std::string>& waveTextIDs,
                         RemovalCallback callback = {});
    void showAllWaveTexts();
    void hideAllWaveTexts();
    void showWaveTexts(const std::vector<std::string>& waveTextIDs);
    void hideWaveTexts(const std::vector<std::string>& waveTextIDs);
    std::shared_ptr<WaveText> getWaveText(const std::string& waveTextID) const;
    /// In the order of the ids; none when none is found.
    std::optional<std::vector<std::shared_ptr<WaveText>>> getWaveTexts(
        const std::vector<std::string>& waveTextIDs) const;
    /// In no particular order.
    std::vector<std::shared_ptr<WaveText>> getAllWaveTexts() const;

    /// For the framework's own use.
    void setManager(std::shared_ptr<bridge::MapLabelManagerProtocol> manager);
    void setMap(const std::shared_ptr<OrvexMap>& map);

private:
    std::string _nextItemID();
    std::shared_ptr<Poi> _makePoi(const std::string& itemID);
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
    /// Whether a POI or a wave text has the id.
    bool _holds(const std::string& itemID) const;

    std::unordered_map<std::string, std::shared_ptr<Poi>> _poiItems;
    std::unordered_map<std::string, std::shared_ptr<WaveText>> _waveTextItems;
    std::shared_ptr<bridge::MapLabelManagerProtocol> _manager;
    std::weak_ptr<OrvexMap> _map;
};

}  // namespace orvex::maps
