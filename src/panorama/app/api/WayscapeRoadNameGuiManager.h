#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "panorama/app/api/PanoramaFollower.h"
#include "scene/SceneFwd.h"

namespace orvex::content::data {
class WayscapeResult;
}

namespace orvex::app::api {

namespace gui {
class WayscapeRoadNameGui;
}

/// Puts the name of the street that each arrow leads along over the road, in the arrow's direction,
/// once the panorama that a request found is shown. The plates stand in a billboard layer of their
/// own, view name + "_roadname_layer". Frame thread only.
class WayscapeRoadNameGuiManager final : public NamedApiManager<WayscapeRoadNameGuiManager> {
public:
    static constexpr std::string_view _Name = "wayscape_roadname_gui_manager";
    static constexpr int kLayerZOrder = 8000;
    static constexpr int kFirstZOrder = 20000;
    static constexpr double kDistance = 40.0;  ///< World units, along the ground.
    static constexpr double kDrop = -0.3;      ///< Down, for each unit along the ground.

    using NamedApiManager::NamedApiManager;
    ~WayscapeRoadNameGuiManager() override;

    /// For a panorama update of the view, by its code.
    void onPanoramaUpdate(std::int32_t code);
    void preDraw();

    const std::vector<std::shared_ptr<gui::WayscapeRoadNameGui>>& getRoadNames() const {
        return _roadNames;
    }
    const std::shared_ptr<scene::ILayer>& getLayer() const { return _layer; }

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _makeRoadNameGuis(const std::shared_ptr<content::data::WayscapeResult>& result);
    void _removeRoadNameGuis();

    std::shared_ptr<scene::ILayer> _layer;
    std::vector<std::shared_ptr<gui::WayscapeRoadNameGui>> _roadNames;
    PanoramaFollower _follower;
};

}  // namespace orvex::app::api
