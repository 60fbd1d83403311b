#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api {

/// The layer of the map's own POIs.
inline constexpr const char* System_Label_Layer = "landcover_label";

/// Keeps the host's choices for the labels that come with the map, and applies them to every
/// configuration.
/// The bridge's `MapSystemLayerManager` (`bridge/managers/MapSystemLayerManager.h`) turns the
/// host's calls into calls of this one.
class MapSystemLayerManager final : public NamedApiManager<MapSystemLayerManager> {
public:
    enum class LabelScale : std::int32_t { Small = 0, Regular = 1, Large = 2, ExtraLarge = 3 };

    static constexpr std::string_view _Name = "map_layer_manager";
    using NamedApiManager::NamedApiManager;

    /// Reloads the styles. A value that has no name changes nothing.
    void setLabelScale(LabelScale scale);

    void setLabelLanguage(const std::string& language);
    void setClickableLabelLayers(bool clickable);
    void setVisibleLabelLayers(bool visible);

    /// The scene's layer of that id, or null.
    std::shared_ptr<scene::ILayer> getLayer(const std::string& id) const;

    /// For a configuration to call whenever one of its label styles has arrived.
    void updateSystemLabelLayerStates();

    /// The same for a shape style, which can bring label policies too.
    void updateLabelPolicies();

private:
    void _enableClickableLabels();
    void _disableClickableLabels();
    void _disableClickableLabels(const std::shared_ptr<config::IConfig>& config);
    void _setListedClickable(bool clickable);
    void _updateClickableLabelLayersStates();
    void _updateVisibleLabelLayersStates();

    /// The label policies that would be clickable but for this manager.
    std::vector<std::string> _nonClickable;
    std::string _language = "ko";
    bool _labelsVisible = true;
    bool _labelsClickable = true;
};

}  // namespace orvex::app::api
