#pragma once

#include <memory>
#include <vector>

#include "app/event/PanoramaEvent.h"

namespace orvex::content::data {
class WayscapeResult;
class WayscapeSpot;
}  // namespace orvex::content::data

namespace orvex::app::event {

/// The detail of a `PanoramaEventType::Updated` event.
enum class PanoramaUpdateActionType : std::uint32_t {
    MainShown = 0,   ///< The view now shows the panorama that was asked for.
    OtherShown = 1,  ///< It shows another one: an older panorama of the place.
    NoPanorama = 2,  ///< There was none to move to.
    Refused = 3,     ///< A move runs, or the panorama is shown already.
    Finished = 4,    ///< The move has ended: camera and tiles stand at the new place.
};

/// What a panorama view tells of a request, a search or a move. Its type is a `PanoramaEventType`
/// and its detail a `PanoramaRequestEventActionType`.
class WayscapeEvent final : public PanoramaEvent {
public:
    using Spots = std::vector<std::shared_ptr<content::data::WayscapeSpot>>;
    using PanoramaEvent::PanoramaEvent;

    /// The panorama, its dates (its own, then its pasts') with an address for each, and its spots.
    void setData(const content::data::WayscapeResult& result);
    const Spots& getSpots() const { return _spots; }

private:
    Spots _spots;
};

}  // namespace orvex::app::event
