/*
 * Reduces a device string to one flag; an unlisted or empty string clears it.
 */
#include "panorama/scene/panorama/PanoramaInfo.h"

namespace orvex::scene::panorama {

void PanoramaInfo::setShotTool(const std::string& device) {
    _shotTool = device == "102" || device == "200" || device == "202";
}

}  // namespace orvex::scene::panorama
