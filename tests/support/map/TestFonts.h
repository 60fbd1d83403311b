#pragma once

#include <cstddef>
#include <memory>

#include "base/event/EventDispatcherBase.h"
#include "geometry/font/FontFactory.h"
#include "support/content/Assets.h"

namespace orvex::test {

/// An initialised font manager, and the frame event that drives it in place of an engine.
class TestFonts {
public:
    /// Downloads go to the font endpoint in the assets' service settings.
    explicit TestFonts(
        const std::shared_ptr<content::asset::AssetManager>& assets = makeBundleAssets()) {
        manager = geometry::factory::FontFactory::CreateFontManager(
            {.assetManager = assets, .dispatcher = &_frames, .updateEvent = kUpdate},
            assets->getServiceSettings().fontEndpoint, {});
        manager->initialize();
    }
    ~TestFonts() { manager->release(); }

    /// One frame, in which finished downloads are delivered.
    void update() { _frames.dispatch(base::event::Event(&_frames, kUpdate)); }

    bool listensToUpdates() { return listenerCount() > 0; }
    std::size_t listenerCount() { return _frames.getEventListeners(kUpdate)->size(); }

    std::shared_ptr<geometry::font::IFontManager> manager;

private:
    static constexpr base::event::EventType kUpdate = 0;

    base::event::EventDispatcherBase<base::event::IEventDispatcher> _frames;
};

}  // namespace orvex::test
