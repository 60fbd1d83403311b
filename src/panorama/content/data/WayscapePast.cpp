/*
 * Reads an older panorama wholly through the shared shot reader, leaving its date raw.
 */
#include "panorama/content/data/WayscapePast.h"

namespace orvex::content::data {

void WayscapePast::updateWithJsonValue(const Json::Value& value) {
    _readShot(value, "orvex/panorama/content/data/WayscapePast");
}

}  // namespace orvex::content::data
