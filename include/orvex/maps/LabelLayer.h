#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/LabelOptions.h>
#include <orvex/maps/Poi.h>
#include <orvex/maps/PoiLayerBase.h>
#include <orvex/maps/WaveText.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvex::maps {

extern template class PoiLayerBase<Poi>;

/// A map's layer of the application's POIs, which compete for room by the layer's rules. Get it
/// from `LabelManager::addLabelLayer`. A POI that the layer makes is hidden until shown. Places are
/// degrees. What it shares with a `LodLabelLayer` is in `PoiLayerBase`. UI thread only.
class LabelLayer final : public PoiLayerBase<Poi>, public std::enable_shared_from_this<LabelLayer> {
public:
    /// Runs in a later frame, once the text is built; with none if it has gone by then, or if it
    /// could not be built, as for a POI. As every callback of the layer, never once the map has
    /// gone.
    using WaveTextCallback = std::function<void(const std::shared_ptr<WaveText>&)>;

    /// For the framework's own use: the label manager makes layers.
    explicit LabelLayer(const LabelLayerOptions& options);
    ~LabelLayer() override;

    /// The new POI is hidden until shown. An `itemID` that the layer holds already, for a POI or a
    /// wave text, logs "Poi ID already exists.", runs `callback` at once with none, and answers
    /// none. Without one, the layer makes an id.
    std::shared_ptr<Poi> addPoi(const PoiOptions& option, const MapPoint& at,
                                PoiCallback callback = {});

    /// One POI for each place, each with an id that the layer makes, hidden until shown.
    std::vector<std::shared_ptr<Poi>> addPois(const PoiOptions& option,
                                              const std::vector<MapPoint>& at,
                                              PoisCallback callback = {});

    /// One POI for each place, with the options of the same index, hidden until shown. Options
    /// that name an id that the layer holds make nothing. Lists of different lengths make nothing
    /// at all, and run `callback` at once with none. None when nothing was made.
    std::optional<std::vector<std::shared_ptr<Poi>>> addPois(const std::vector<PoiOptions>& options,
                                                             const std::vector<MapPoint>& at,
                                                             PoisCallback callback = {});

    /// An unknown id does nothing, and its callback never runs. Otherwise the callback runs once
    /// the engine has removed the POI.
    void removePoi(const std::string& poiID, RemovalCallback callback = {});
    /// The callback runs once, also when no id was known.
    void removePois(const std::vector<std::string>& poiIDs, RemovalCallback callback = {});

    /// As a POI's own `show` and `hide`, these take effect in a later frame.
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

    /// Drops the POIs that are still fading out.
    void clearAllExitTransitionPois();
    /// Whether taps on its POIs are reported.
    void setClickable(bool clickable);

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
    /// As a text's own `show` and `hide`, these take effect in a later frame.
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

private:
    bool _holds(const std::string& itemID) const override;

    std::unordered_map<std::string, std::shared_ptr<WaveText>> _waveTextItems;
};

}  // namespace orvex::maps
