/*
 * Keeps images by name and answers a lookup that misses with one shared clear pixel; initialize
 * makes that pixel, and release drops the named images but keeps it.
 */
#include "geometry/raster/IconManager.h"

#include "geometry/style/Baking.h"

namespace orvex::geometry::raster {

void IconManager::addImage(const std::string& name, std::shared_ptr<image::ImageData> image) {
    _images.insert_or_assign(name, std::move(image));
}

std::shared_ptr<image::ImageData> IconManager::getImage(const std::string& name) const {
    const auto found = _images.find(name);
    return found != _images.end() ? found->second : _fallback;
}

void IconManager::initialize() {
    _fallback = style::makeClearImage(1, 1);
}

void IconManager::release() {
    _images.clear();
}

}  // namespace orvex::geometry::raster
