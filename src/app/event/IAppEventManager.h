#pragma once

#include <cstdint>
#include <memory>

#include "app/AppFwd.h"
#include "base/event/IEventDispatcher.h"

namespace orvex::app::event {

enum class AppEventCategory : std::uint32_t {
    Gui = 0,                 ///< `GuiApplicationEvent`s.
    Camera = 1,              ///< `CameraApplicationEvent`s.
    Shape = 2,               ///< Maps only, like all from 100 to 104.
    RenderView = 4,          ///< The view itself, with its `view::RenderViewEventType`s.
    MapLabel = 100,          ///< `MapLabelAppEvent`s.
    MapTerrain = 102,        ///< `MapTerrainAppEvent`s.
    MapObject = 103,         ///< `MapObjectAppEvent`s.
    MapZone = 104,           ///< `MapZoneAppEvent`s.
    Panorama = 200,          ///< `PanoramaEvent`s. Panoramas only.
    CameraTransform = 1000,  ///< The scene's camera itself, with its `CameraEventType`s.
};

/// Where the things that happen in one view meet those who tell the host of them: one dispatcher
/// for each category that the view has. Owned by the view manager. Frame thread only.
///
/// The manager remembers the latest listener of each category and type, so that it is still there
/// when a new configuration has replaced the category's dispatcher.
class IAppEventManager : public base::object::IObject {
public:
    /// Does nothing for a category that this kind of view cannot have.
    virtual void addEventCategory(AppEventCategory category) = 0;
    virtual void removeEventCategory(AppEventCategory category) = 0;

    /// A listener for a category that the view does not have at the moment is ignored.
    virtual void addEventListener(AppEventCategory category, base::event::EventType type,
                                  const base::event::EventListener& listener) = 0;
    virtual void removeEventListener(AppEventCategory category, base::event::EventType type,
                                     const base::event::EventListener& listener) = 0;

    /// The category's dispatcher, or null.
    virtual std::shared_ptr<base::event::IEventDispatcher> getEventDispatcher(
        AppEventCategory category) const = 0;

    /// Attaches the remembered listeners, each once, and detaches them for a rebuild.
    virtual void applyEventListener() = 0;
    virtual void unapplyEventListener() = 0;

    /// Takes every listener off every dispatcher, the view and the camera included, and drops them.
    virtual void release() = 0;
};

/// The dispatcher of one of the view's categories. Null if it lacks that, or a view manager.
std::shared_ptr<base::event::IEventDispatcher> FindEventDispatcher(const IAppEngine& engine,
                                                                   const view::IRenderView& view,
                                                                   AppEventCategory category);

}  // namespace orvex::app::event
