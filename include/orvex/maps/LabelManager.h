#pragma once

#include <orvex/maps/Animation.h>
#include <orvex/maps/Animator.h>
#include <orvex/maps/Label.h>
#include <orvex/maps/LabelLayer.h>
#include <orvex/maps/LabelOptions.h>
#include <orvex/maps/LabelStyles.h>
#include <orvex/maps/Layer.h>
#include <orvex/maps/LodLabelLayer.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace orvex::bridge {
class EngineInterfaceProtocol;
class MapLabelManagerProtocol;
}  // namespace orvex::bridge

namespace orvex::maps {

class OrvexMap;

/// A map's label layers and the styles that their POIs share. Get it from
/// `OrvexMap::getLabelManager`. Changes take effect in a later frame. UI thread only.
class LabelManager final : public std::enable_shared_from_this<LabelManager> {
public:
    /// For the framework's own use: each map makes one.
    LabelManager(const std::shared_ptr<OrvexMap>& view,
                 const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface);
    ~LabelManager();

    LabelManager(const LabelManager&) = delete;
    LabelManager& operator=(const LabelManager&) = delete;

    /// A style id that is taken keeps its first style: remove it first to replace it. POIs that
    /// have a style keep it when it is removed. Where memory is too short for the style or one of
    /// its pictures, nothing is kept, with one error line, and the same call makes it once memory
    /// is back. A POI added meanwhile under its id, as under any id that no style holds, takes the
    /// engine's placeholder style, and keeps it until `changeStyle` or `changeTextAndStyle` gives
    /// it this one.
    void addPoiStyle(const PoiStyle& style);
    void removePoiStyle(const std::string& styleID);

    /// A style of texts along lines. An id that is taken keeps its first style.
    void addWaveTextStyle(const WaveTextStyle& style);

    /// An id of a label layer that exists already logs a warning and answers that layer; an id of
    /// a layer of levels of detail logs the same warning and answers none. Otherwise the layer,
    /// which the engine makes in a later frame; POIs may be added to it at once. Where the engine
    /// could not make it (memory ran short), the layer leaves the manager in that frame:
    /// `getLabelLayer` no longer answers it, the POIs and texts added to it meanwhile are never
    /// drawn and leave it, and its id is free again, so that adding it again makes it.
    std::shared_ptr<LabelLayer> addLabelLayer(const LabelLayerOptions& option);
    void removeLabelLayer(const std::string& layerID);
    void clearAllLabelLayers();
    /// Null for an id that names no label layer.
    std::shared_ptr<LabelLayer> getLabelLayer(const std::string& layerID) const;
    /// The same for layers of levels of detail, which share the ids of label layers.
    std::shared_ptr<LodLabelLayer> addLodLabelLayer(const LodLabelLayerOptions& option);
    void removeLodLabelLayer(const std::string& layerID);
    void clearAllLodLabelLayers();
    std::shared_ptr<LodLabelLayer> getLodLabelLayer(const std::string& layerID) const;

    /// Of any kind; null for an unknown id.
    std::shared_ptr<Layer> getLayer(const std::string& layerID) const;

    /// Made from a drop effect, or from key frames, which play once. An id in use logs a warning
    /// and answers its animator, whatever the effect. Null for an effect of another kind, or once
    /// the map has gone. Where the engine could not make it (memory ran short), it leaves the
    /// manager in a later frame: `getPoiAnimator` no longer answers it, what is called on it
    /// reaches no map, and its id is free again, so that adding it again makes it.
    std::shared_ptr<PoiAnimator> addPoiAnimator(const std::string& animatorID,
                                                const PoiAnimationEffect& effect);
    /// A running animator stops, and calls back in a later frame. The animator lives on for
    /// whoever holds it, without its map. `clearAllPoiAnimators` does so to each.
    void removePoiAnimator(const std::string& animatorID);
    void clearAllPoiAnimators();
    /// Null for an unknown id.
    std::shared_ptr<PoiAnimator> getPoiAnimator(const std::string& animatorID) const;

    /// For the framework's own use: the map lets go of its layers when it goes.
    void dispose();

private:
    std::optional<std::string> _viewName() const;
    /// What the engine's making of `layer` tells: where it could not be made, the layer leaves.
    template <class LayerT>
    std::function<void(bool)> _onMade(const std::shared_ptr<LayerT>& layer, const std::string& id);
    std::function<void(bool)> _onAnimatorMade(const std::shared_ptr<PoiAnimator>& animator,
                                              const std::string& id);
    /// The same for an addition named `call`, with none where memory is too short for the name.
    std::optional<std::string> _viewNameFor(const char* call) const;

    std::weak_ptr<OrvexMap> _view;
    const std::shared_ptr<bridge::MapLabelManagerProtocol> _manager;
    /// Layers of every kind, which share one space of ids.
    std::unordered_map<std::string, std::shared_ptr<Layer>> _labelLayers;
    std::unordered_map<std::string, std::shared_ptr<PoiAnimator>> _poiAnimators;
};

}  // namespace orvex::maps
