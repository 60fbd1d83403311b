#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "math/algebra/Vector3.h"
#include "panorama/app/api/OwedWork.h"
#include "panorama/app/api/PanoramaFollower.h"
#include "panorama/app/api/PanoramaMarkerData.h"
#include "scene/SceneFwd.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::scene::panorama {
class PanoramaInfo;
}

namespace orvex::app::api {

namespace gui {
class WayscapeMarkerGui;
}

/// Turns the markers of a request into pins once its panorama is shown: at a place, or 100 metres
/// out in a direction of that panorama. A pin at a place shows from panoramas within 100 metres of
/// it; a pin by direction shows with the panorama that it was placed in, and not with an older
/// one of the place. They stand in a billboard layer of their own, view name + "_marker_layer".
/// A pin that memory was too short to make or to show is made or shown at a later frame, in the
/// panorama that its request's pins were placed in, until another request replaces them. Frame
/// thread only.
class WayscapeMarkerManager final : public NamedApiManager<WayscapeMarkerManager> {
public:
    static constexpr std::string_view _Name = "wayscape_marker_manager";
    static constexpr int kLayerZOrder = 11000;
    static constexpr int kFirstZOrder = 20000;
    static constexpr double kDistance = 100.0;  ///< World units.

    using Gui = std::shared_ptr<gui::WayscapeMarkerGui>;

    using NamedApiManager::NamedApiManager;
    ~WayscapeMarkerManager() override;

    /// Replaces the markers: those shown go at once, the new ones come with the next panorama.
    void addMarkerData(const std::vector<PanoramaMarkerData>& markers);

    /// For a panorama update of the view, by its code.
    void onPanoramaUpdate(std::int32_t code);
    void preDraw();

    const std::list<std::pair<math::Vector3d, Gui>>& getPositionedMarkers() const {
        return _positioned;
    }
    const std::map<std::string, std::vector<Gui>>& getDirectionMarkers() const {
        return _byPanorama;
    }
    const std::shared_ptr<scene::ILayer>& getLayer() const { return _layer; }

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _createGuis();
    /// Makes each pin of `_placing` that has none.
    void _makeOwedGuis() noexcept;
    /// Whether pin `index` of `_placing` is whole, made now or before.
    bool _makeGui(std::size_t index, std::vector<Gui>& aimed);
    void _showGuis() noexcept;
    void _hideGuis();
    void _removeGuis();
    void _onFrame() noexcept;
    template <class Visit>
    void _forEachGui(Visit visit) const;

    std::list<std::pair<math::Vector3d, Gui>> _positioned;
    std::map<std::string, std::vector<Gui>> _byPanorama;
    std::vector<PanoramaMarkerData> _pending;
    /// The pins of the request that was shown last, while some that memory was too short for are
    /// still to be made, and the panorama that they are placed in.
    std::vector<PanoramaMarkerData> _placing;
    std::shared_ptr<const scene::panorama::PanoramaInfo> _placedIn;
    OwedWork _owed;
    /// Whether the move to the panorama shown has finished, so that its pins show.
    bool _isShowing = false;
    std::shared_ptr<scene::ILayer> _layer;
    std::shared_ptr<image::ImageData> _pin;
    std::shared_ptr<base::event::EventDelegate> _clickListener;
    PanoramaFollower _follower;
    bool _otherPanorama = false;
};

}  // namespace orvex::app::api
