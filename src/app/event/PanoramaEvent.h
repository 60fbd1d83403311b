#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/event/Event.h"
#include "math/algebra/Vector3.h"

namespace orvex::panorama {

enum class PanoramaType : std::uint32_t { Wayscape = 0 };

}  // namespace orvex::panorama

namespace orvex::app::event {

enum class PanoramaEventType : std::uint32_t { RequestResult = 0, SearchResult = 1, Updated = 2 };

/// How a request or a search has ended: the `detail` of its event.
enum class PanoramaRequestEventActionType : std::uint32_t {
    Succeeded = 0,
    BadAnswer = 1,
    NoResult = 2,
    NoData = 3,
    InvalidRequest = 4,
    UnexpectedAnswer = 6,
};

/// Tells of one panorama.
class PanoramaEvent : public base::event::Event {
public:
    using Strings = std::vector<std::string>;
    using Event::Event;

    void setSpotType(panorama::PanoramaType spotType) { _spotType = spotType; }
    panorama::PanoramaType getSpotType() const { return _spotType; }
    void setPanoramaId(std::string id) { _panoramaId = std::move(id); }
    const std::string& getPanoramaId() const { return _panoramaId; }
    void setPosition(const math::Vector3d& position) { _position = position; }
    const math::Vector3d& getPosition() const { return _position; }

    /// The dates on which the place was photographed, and its address at each.
    void setMenus(Strings menus) { _menus = std::move(menus); }
    const Strings& getMenus() const { return _menus; }
    void setAddressList(Strings addresses) { _addressList = std::move(addresses); }
    const Strings& getAddressList() const { return _addressList; }

private:
    panorama::PanoramaType _spotType = panorama::PanoramaType::Wayscape;
    std::string _panoramaId;
    Strings _addressList;
    Strings _menus;
    math::Vector3d _position;
};

}  // namespace orvex::app::event
