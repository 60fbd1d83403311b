/*
 * Fills an event from a panorama result, keeping the menus and addresses equally long: entry 0 is
 * the result itself, and each past street adds its own date beside the result's address.
 */
#include "panorama/app/event/WayscapeEvent.h"

#include "panorama/content/data/WayscapeResult.h"

namespace orvex::app::event {

void WayscapeEvent::setData(const content::data::WayscapeResult& result) {
    Strings menus{result.getDate()};
    Strings addresses{result.getAddress()};
    for (const auto& past : result.getPastStreets()) {
        menus.push_back(past->getDate());
        addresses.push_back(result.getAddress());
    }
    setMenus(std::move(menus));
    setAddressList(std::move(addresses));
    setPanoramaId(result.getPanoId());
    setPosition(result.getPosition());
    _spots = result.getSpots();
}

}  // namespace orvex::app::event
