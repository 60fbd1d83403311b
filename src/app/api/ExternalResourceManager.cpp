#include "app/api/ExternalResourceManager.h"

#include <mutex>

#include "app/IAppEngine.h"
#include "content/Bitmaps.h"
#include "geometry/font/IFontManager.h"

namespace orvex::app::api {

bool ExternalResourceManager::addImage(const std::string& name, const Image& image) {
    const std::lock_guard guard(_lock);
    return _images.try_emplace(name, image).second;
}

bool ExternalResourceManager::addImage(const std::string& name, const Bytes& encoded) {
    if (!encoded || hasImage(name)) {
        return false;
    }
    const auto header = content::readImageHeader(*encoded);
    const Image image = header ? content::decodeBitmap(*encoded, *header) : nullptr;
    return image && addImage(name, image);
}

bool ExternalResourceManager::hasImage(const std::string& name) const {
    const std::lock_guard guard(_lock);
    return _images.contains(name);
}

ExternalResourceManager::Image ExternalResourceManager::getImage(const std::string& name) const {
    const std::lock_guard guard(_lock);
    const auto found = _images.find(name);
    return found != _images.end() ? found->second : _placeholder;
}

bool ExternalResourceManager::loadFont(const std::string& name) {
    const std::lock_guard guard(_lock);
    _engine->getFontManager()->loadFont(name, nullptr);
    return true;
}

bool ExternalResourceManager::loadFontFromMemory(const std::string& name, const Bytes& bytes) {
    const std::lock_guard guard(_lock);
    _engine->getFontManager()->loadFontFromMemory(name, bytes, nullptr);
    return true;
}

void ExternalResourceManager::_doInitialize() {
    _placeholder = content::makePlaceholderBitmap(image::PixelFormat::RGBA);
}

void ExternalResourceManager::_doRelease() {
    const std::lock_guard guard(_lock);
    _images.clear();
    _placeholder.reset();
}

}  // namespace orvex::app::api
