#include "panorama/content/data/WayscapeResult.h"

#include <algorithm>

#include "common/Log.h"

namespace orvex::content::data {

void WayscapeSpot::updateWithJsonValue(const Json::Value& value) {
    json::readText(value, "id", _panoId);
    json::readText(value, "st_name", _streetName);
    json::readNumber(value, "wtmx", _photoX);
    json::readNumber(value, "wtmy", _photoY);
    _position = photoXYto3857(_photoX, _photoY);
    json::readNumber(value, "pan", _angle);
}

void WayscapeResult::updateWithJsonValue(const Json::Value& value) {
    const bool dated = _readShot(value, "orvex/panorama/content/data/WayscapeResult");
    json::readText(value, "addr", _address);
    json::readText(value, "st_name", _streetName);
    json::readText(value, "area_type", _areaType);
    if (dated) {
        changeDataStringFormat();
    }
    std::size_t dropped = 0;
    for (const Json::Value& element : json::arrayMember(value, "spot")) {
        if (_spots.size() == kMaxSpots) {
            ++dropped;
            continue;
        }
        auto spot = std::make_shared<WayscapeSpot>();
        spot->updateWithJsonValue(element);
        _spots.push_back(std::move(spot));
    }
    if (dropped > 0) {
        common::log2Error(common::kCoreTag,
                          "the panorama %s links to %zu neighbours past the %zu that it may have; "
                          "they are dropped",
                          getPanoId().c_str(), dropped, kMaxSpots);
    }
    std::vector<std::shared_ptr<WayscapePast>> pasts;
    for (const Json::Value& element : json::arrayMember(value, "past")) {
        auto past = std::make_shared<WayscapePast>();
        past->updateWithJsonValue(element);
        pasts.push_back(std::move(past));
    }
    // By the raw text, which sorts as the dates do.
    std::ranges::stable_sort(pasts, std::ranges::greater{},
                             [](const auto& past) { return past->getDate(); });
    for (const auto& past : pasts) {
        past->changeDataStringFormat();
    }
    _pasts.insert(_pasts.end(), pasts.begin(), pasts.end());
}

void WayscapeRangeSearchResult::updateWithJsonValue(const Json::Value& value) {
    for (const Json::Value& element : json::arrayMember(value, "streetList")) {
        auto result = std::make_shared<WayscapeResult>();
        result->updateWithJsonValue(element);
        addResult(std::move(result));
    }
}

}  // namespace orvex::content::data
