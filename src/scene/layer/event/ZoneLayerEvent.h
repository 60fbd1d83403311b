#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/event/Event.h"

namespace orvex::scene::layer::event {

/// Other events of a layer have the same numbers, so a listener takes a plain `Event` and checks
/// that it is a `ZoneLayerEvent`.
enum class ZoneLayerEventType : std::uint32_t {
    Changed = 0,  ///< The camera looks at another zone.
    /// No zone is in view. While zones are loaded, this repeats after every draw, with empty ids.
    Removed = 1,
};

class ZoneLayerEvent final : public base::event::Event {
public:
    using Event::Event;

    std::string layerId;
    std::string zoneId;
    std::string detailId;
    std::vector<std::string> detailIds;  ///< All that the zone has. `Changed` only.
};

}  // namespace orvex::scene::layer::event
