#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/LabelOptions.h>
#include <orvex/maps/LodPoi.h>
#include <orvex/maps/PoiLayerBase.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex::maps {

extern template class PoiLayerBase<LodPoi>;

/// A map's layer of many of the application's POIs, more than the screen could show. For each level
/// up to 17 the engine keeps in each tile the best ranked of them that stand far enough apart, and
/// only those compete for room, by the layer's rules. Get it from
/// `LabelManager::addLodLabelLayer`. A POI that the layer makes is hidden until shown. Places are
/// degrees. What it shares with a `LabelLayer` is in `PoiLayerBase`. UI thread only.
class LodLabelLayer final : public PoiLayerBase<LodPoi>,
                            public std::enable_shared_from_this<LodLabelLayer> {
public:
    /// For the framework's own use: the label manager makes layers.
    explicit LodLabelLayer(const LodLabelLayerOptions& options);
    ~LodLabelLayer() override;

    /// The new POI is hidden until shown. An `itemID` that the layer holds already logs "LodPoi ID
    /// already exists.", runs `callback` at once with none, and answers none. Without one, the
    /// layer makes an id.
    std::shared_ptr<LodPoi> addLodPoi(const PoiOptions& option, const MapPoint& at,
                                      PoiCallback callback = {});

    /// One POI for each place, each with an id that the layer makes, hidden until shown.
    std::vector<std::shared_ptr<LodPoi>> addLodPois(const PoiOptions& option,
                                                    const std::vector<MapPoint>& at,
                                                    PoisCallback callback = {});

    /// One POI for each place, with the options of the same index, hidden until shown. Options
    /// that name an id that the layer holds make nothing. Lists of different lengths make nothing
    /// at all, and run `callback` at once with none. None when nothing was made. Into an empty
    /// layer, a batch is thinned by the layer's radius; POIs added later are kept by rank alone.
    std::optional<std::vector<std::shared_ptr<LodPoi>>> addLodPois(
        const std::vector<PoiOptions>& options, const std::vector<MapPoint>& at,
        PoisCallback callback = {});

    /// The callback runs in a later frame, once the engine has taken the POI out of its tiles; for
    /// an id that the engine does not hold, it never runs.
    void removeLodPoi(const std::string& poiID, RemovalCallback callback = {});
    /// The same for many: the callback runs once, and only when the engine held one of them.
    void removeLodPois(const std::vector<std::string>& poiIDs, RemovalCallback callback = {});

    /// As a POI's own `show` and `hide`, these take effect in a later frame.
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

    /// Drops the POIs that are still fading out.
    void clearAllExitTransitionLodPois();
    /// Whether taps on its POIs are reported.
    void setClickable(bool clickable);
};

}  // namespace orvex::maps
