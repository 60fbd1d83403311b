#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "math/algebra/Vector3.h"
#include "panorama/app/api/OwedWork.h"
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
/// own, view name + "_roadname_layer". A plate that memory was too short to make or to show is
/// made or shown at a later frame, while the panorama of its spot is shown. Frame thread only.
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

    /// Makes the plate of each spot of the current result that has none, in the order of the spots;
    /// `whereShown`, only while the sphere shows the result's panorama, and answers false where it
    /// does not.
    bool _makeRoadNameGuis(bool whereShown) noexcept;
    void _makeRoadNameGui(const std::string& streetName, const math::Vector3d& position, int index,
                          std::vector<std::shared_ptr<gui::WayscapeRoadNameGui>>::iterator& at);
    void _showRoadNameGuis() noexcept;
    void _removeRoadNameGuis();
    void _onFrame() noexcept;

    std::shared_ptr<scene::ILayer> _layer;
    /// Those made, in the order of their spots.
    std::vector<std::shared_ptr<gui::WayscapeRoadNameGui>> _roadNames;
    PanoramaFollower _follower;
    OwedWork _owed;
    /// Whether the move to the panorama shown has finished, so that its plates show.
    bool _isShowing = false;
};

}  // namespace orvex::app::api
