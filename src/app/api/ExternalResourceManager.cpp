/*
 * Keeps the host's images by name and forwards its font requests to the engine's font manager,
 * after claiming each font there. One lock guards the images, the placeholder and the claims,
 * while decoding runs outside it. Release empties all three.
 */
#include "app/api/ExternalResourceManager.h"

#include <cstddef>
#include <limits>
#include <mutex>

#include "app/IAppEngine.h"
#include "content/Bitmaps.h"
#include "geometry/font/IFontManager.h"

namespace orvex::app::api {

bool ExternalResourceManager::addImage(const std::string& name, const Image& image) {
    const std::lock_guard guard(_lock);
    // `try_emplace` leaves an existing entry alone, so the first image under a name stays and a
    // later one gets false.
    return _images.try_emplace(name, image).second;
}

bool ExternalResourceManager::addImage(const std::string& name, const Bytes& encoded) {
    // An early test that spares decoding for a taken name. Another thread may still add the name
    // during the decoding, and then the last `addImage` decides and returns false.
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
    _claimFont(name).loadFont(name, nullptr);
    return true;
}

bool ExternalResourceManager::loadFontFromMemory(const std::string& name, const Bytes& bytes) {
    const std::lock_guard guard(_lock);
    _claimFont(name).loadFontFromMemory(name, bytes, nullptr);
    return true;
}

geometry::font::IFontManager& ExternalResourceManager::_claimFont(const std::string& name) {
    geometry::font::IFontManager& fonts = *_engine->getFontManager();
    // One claim per name is enough: loading a font twice claims it the first time and only
    // forwards the second.
    if (!_fontClaims.contains(name)) {
        // The host's calls decide how many, so they have no most.
        _fontClaims.emplace(
            name, fonts.claimFonts(this, {name}, std::numeric_limits<std::size_t>::max()).hold);
    }
    return fonts;
}

void ExternalResourceManager::_doInitialize() {
    _placeholder = content::makePlaceholderBitmap(image::PixelFormat::RGBA);
}

void ExternalResourceManager::_doRelease() {
    // Given back after the lock, as each takes the font manager's.
    std::map<std::string, std::shared_ptr<const void>> claims;
    // Locals are destroyed in reverse order, so this guard unlocks before `claims` lets go.
    // Declared the other way round, the claims would end under the lock.
    const std::lock_guard guard(_lock);
    _images.clear();
    _placeholder.reset();
    claims.swap(_fontClaims);
}

}  // namespace orvex::app::api
