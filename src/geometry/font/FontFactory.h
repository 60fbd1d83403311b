#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/event/IEventDispatcher.h"
#include "geometry/font/FontCacheOption.h"
#include "geometry/font/IFontManager.h"

namespace orvex::content::asset {
class AssetManager;
}

namespace orvex::geometry::font {

/// What the font manager needs of the engine.
struct FontManagerHost {
    std::shared_ptr<content::asset::AssetManager> assetManager;
    /// Raises `updateEvent` once a frame, which is when downloads are delivered. Not owned.
    base::event::IEventDispatcher* dispatcher = nullptr;
    base::event::EventType updateEvent = 0;
    /// The device's performance class, which sizes the disk cache's index.
    std::int32_t performanceLevel = 1;
};

}  // namespace orvex::geometry::font

namespace orvex::geometry::factory {

struct FontFactory {
    /// `baseAddress` is the font endpoint, without a final "/". Call `initialize` next.
    static std::shared_ptr<font::IFontManager> CreateFontManager(
        font::FontManagerHost host, std::string baseAddress, const font::FontCacheOption& option);
};

}  // namespace orvex::geometry::factory
