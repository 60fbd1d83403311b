/*
 * Files a callback for each request under its font; the first one to run erases the whole group,
 * so the others find nothing and stop.
 */
#include "app/config/FontWaiters.h"

#include <memory>
#include <utility>

#include "common/Log.h"

namespace orvex::app::config {

void FontWaiters::load(const std::string& font) {
    const auto callback =
        std::make_shared<std::function<void()>>([this, font] { onLoadingCompleteFont(font); });
    // Recorded before the request, so that even a callback run inside loadFont() finds its font
    // waiting.
    _waiters[font].insert(callback);
    _fonts().loadFont(font, callback);
}

void FontWaiters::cancelAll() {
    for (const auto& [font, callbacks] : std::exchange(_waiters, {})) {
        for (const auto& callback : callbacks) {
            _fonts().cancelFontCallback(font, callback);
        }
    }
}

void FontWaiters::onLoadingCompleteFont(const std::string& font) {
    // The first of the font's callbacks does the work for all of them.
    if (_waiters.erase(font) == 0) {
        return;
    }
    common::log2Debug(common::kCoreTag, "MapConfigBase::onLoadingCompleteFont(): %s", font.c_str());
    _fontArrived();
}

}  // namespace orvex::app::config
