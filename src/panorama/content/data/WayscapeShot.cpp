/*
 * Reads the members that a panorama and its older ones share. The date is left raw, and a caller
 * has it rewritten once it no longer needs the day.
 */
#include "panorama/content/data/WayscapeShot.h"

#include "common/Log.h"

namespace orvex::content::data {

bool WayscapeShot::_readShot(const Json::Value& value, const char* source) {
    json::readText(value, "id", _panoId);
    json::readNumber(value, "wtmx", _photoX);
    json::readNumber(value, "wtmy", _photoY);
    _position = photoXYto3857(_photoX, _photoY);
    json::readNumber(value, "angle", _angle);
    // Only a path that is present but empty is logged; a missing one passes silently.
    if (json::readText(value, "img_path", _imagePath) && _imagePath.empty()) {
        common::log2Error(common::kCoreTag, "%s error imagePath is null", source);
    }
    json::readText(value, "shot_tool", _shotTool);
    return json::readText(value, "shot_date", _date);
}

void WayscapeShot::changeDataStringFormat() {
    _date = json::displayDate(_date);
}

}  // namespace orvex::content::data
