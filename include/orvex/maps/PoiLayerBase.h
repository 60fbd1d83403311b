#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/LabelOptions.h>
#include <orvex/maps/Layer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvex::bridge {
class MapLabelManagerProtocol;
}

namespace orvex::maps {

class OrvexMap;

/// What a `LabelLayer` of `Poi`s and a `LodLabelLayer` of `LodPoi`s share: the layer's rules, its
/// order among layers and its visibility, and the table of its POIs by id. A callback that is to
/// run in a later frame never runs once the map has gone, not even a removal's that runs "also
/// when no id was known". UI thread only.
template <class PoiT>
class PoiLayerBase : public Layer {
public:
    /// Runs in a later frame, once the POI is built; with none if it has left the layer by then
    /// (removed, or gone with a layer that the engine could not make), or if it could not be built
    /// (memory ran short, or its text could not be read): the layer then holds it no more, its
    /// handle draws nothing, and adding it again under its id makes it.
    using PoiCallback = std::function<void(const std::shared_ptr<PoiT>&)>;
    /// Runs once for the whole batch, in a later frame, with those of its POIs that were built and
    /// that the layer still holds; none if it holds none of them. One that could not be built
    /// leaves the layer as a single POI does.
    using PoisCallback =
        std::function<void(const std::optional<std::vector<std::shared_ptr<PoiT>>>&)>;
    using RemovalCallback = std::function<void()>;

    ~PoiLayerBase() override;

    /// Removes every item, here and from the map: the POIs, and a label layer's wave texts too.
    void clearAllItems();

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

protected:
    /// How a kind of layer differs: its type for the bridge, the prefix of the ids that it makes,
    /// and the name of its POIs in its warnings.
    struct Kind {
        std::int64_t layerType;
        std::string_view automaticPrefix;
        std::string_view poiName;
    };

    template <class Options>
    PoiLayerBase(const Options& options, Kind kind)
        : _kind(kind),
          _layerID(options.layerID),
          _zOrder(options.zOrder),
          _competitionType(options.competitionType),
          _competitionUnit(options.competitionUnit),
          _orderType(options.orderType) {}

    /// The manager and the map's name; none without a manager or once the map has gone.
    struct Bridge {
        bridge::MapLabelManagerProtocol& manager;
        std::string viewName;
    };
    std::optional<Bridge> _bridge() const;
    std::int64_t _layerType() const { return _kind.layerType; }
    std::string _nextItemID();
    /// Whether an item of the layer has the id.
    virtual bool _holds(const std::string& itemID) const;
    /// While the layer has a manager, one whose map has gone makes nothing.
    bool _orphaned() const;
    /// The map, while there is one.
    std::shared_ptr<OrvexMap> _currentMap() const { return _map.lock(); }

    // The bodies of the public calls of both layers, which name them for their POIs.

    std::shared_ptr<PoiT> _addPoi(const PoiOptions& option, const MapPoint& at,
                                  PoiCallback callback);
    std::vector<std::shared_ptr<PoiT>> _addPois(const PoiOptions& option,
                                                const std::vector<MapPoint>& at,
                                                PoisCallback callback);
    std::optional<std::vector<std::shared_ptr<PoiT>>> _addPois(
        const std::vector<PoiOptions>& options, const std::vector<MapPoint>& at,
        PoisCallback callback);
    void _removePoi(const std::string& poiID, RemovalCallback callback);
    void _removePois(const std::vector<std::string>& poiIDs, RemovalCallback callback);
    void _showPois(const std::vector<std::string>& poiIDs);
    void _hidePois(const std::vector<std::string>& poiIDs);
    std::shared_ptr<PoiT> _getPoi(const std::string& poiID) const;
    std::optional<std::vector<std::shared_ptr<PoiT>>> _getPois(
        const std::vector<std::string>& poiIDs) const;
    std::vector<std::shared_ptr<PoiT>> _getAllPois() const;

private:
    std::shared_ptr<PoiT> _makePoi(const std::string& itemID);
    /// The completion of a batch for the bridge; `made` are the POIs made here, each with its place
    /// in the batch.
    std::function<void(std::span<const bool>)> _batchCompletion(
        std::vector<std::pair<std::size_t, std::weak_ptr<PoiT>>> made, PoisCallback callback);

    const Kind _kind;
    std::int64_t _idNum = 0;
    const std::string _layerID;
    std::int64_t _zOrder;
    CompetitionType _competitionType;
    CompetitionUnit _competitionUnit;
    OrderingType _orderType;
    std::unordered_map<std::string, std::shared_ptr<PoiT>> _poiItems;
    std::shared_ptr<bridge::MapLabelManagerProtocol> _manager;
    std::weak_ptr<OrvexMap> _map;
};

}  // namespace orvex::maps
