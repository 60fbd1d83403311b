#pragma once

#include <set>
#include <string>

#include "app/api/ApiManagerBase.h"

namespace orvex::app::api {

/// What shows only while the camera is tilted, and what only while it looks straight down.
struct OnOffSetAtTilting {
    using Names = std::set<std::string>;

    Names tiltOnlyLayers;
    Names topViewOnlyLayers;
    Names tiltOnlyLabels;  ///< Label policies, like the next.
    Names topViewOnlyLabels;
};

/// Switches layers and labels as the camera passes between flat and tilted. Names that the view
/// does not have at that moment are skipped.
class LayerOnOffAtTiltingManager final : public NamedApiManager<LayerOnOffAtTiltingManager> {
public:
    static constexpr std::string_view _Name = "layer_onoff_at_tilting";
    using NamedApiManager::NamedApiManager;

    /// These three only change the rules; every layer stays as it is until `update`.
    void addSet(const OnOffSetAtTilting& set);
    void removeSet(const OnOffSetAtTilting& set);
    void clearAll() { _rules = {}; }

    void update() { _onOffLayersAndLabels(); }
    void onChangedCameraTilting() { _onOffLayersAndLabels(); }

private:
    void _doEnable() override;
    void _doDisable() override { _tiltChanged.reset(); }
    void _doRelease() override { clearAll(); }

    void _onOffLayersAndLabels();
    void _switchLabels(const OnOffSetAtTilting::Names& names, bool on) const;
    void _switchLayers(const OnOffSetAtTilting::Names& names, bool on) const;

    base::event::Subscription _tiltChanged;
    OnOffSetAtTilting _rules;
};

}  // namespace orvex::app::api
