#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/event/IEventDispatcher.h"
#include "scene/SceneFwd.h"

namespace orvex::content {
class IContentManager;
}

namespace orvex::scene {

/// The scene of one view: its camera, its terrain and its layers. Frame thread only.
///
/// Two layers may share an id. Both are extracted, but the id then names the later one, and only
/// that one is enabled, disabled, reset and released with the scene.
class ISceneManager : public base::event::IEventDispatcher {
public:
    using LayerTable = std::map<std::string, std::shared_ptr<ILayer>>;

    virtual void initialize() = 0;

    /// Lets the terrain follow the camera, which sets the layers' policies to work.
    virtual void update() = 0;

    /// Has every layer enter what it draws in `table`, in the order in which they were added.
    virtual void extractScene(ShapeCollectorTable* table) = 0;

    /// The same, calling `chosen` as soon as the layers that choose what is drawn are extracted.
    /// Only layers that gather what those chose are left then, and they change nothing else, so
    /// `chosen` may start work that reads the layers while the rest of the extraction runs.
    virtual void extractScene(ShapeCollectorTable* table, const std::function<void()>& chosen) {
        extractScene(table);
        chosen();
    }

    /// Gives `layer` the terrain, the camera and, unless it has its own, the content manager.
    /// It is not enabled.
    virtual void addLayer(const std::shared_ptr<ILayer>& layer, bool isTerrainLayer) = 0;

    /// The layer is neither disabled nor released.
    virtual void removeLayer(const std::shared_ptr<ILayer>& layer) = 0;
    virtual void removeLayer(const std::string& id) = 0;

    /// Also releases the terrain: there is none until the next `setTerrain`.
    virtual void removeAllLayer() = 0;

    /// The layer of that id, or null.
    virtual const std::shared_ptr<ILayer>& getLayer(const std::string& id) const = 0;
    virtual const LayerTable& getLayers() const = 0;
    virtual void release() = 0;

    /// A new content manager or terrain is not handed to the layers that are already there.
    virtual const std::shared_ptr<content::IContentManager>& getContentManager() const = 0;
    virtual void setContentManager(const std::shared_ptr<content::IContentManager>& manager) = 0;
    virtual const std::shared_ptr<ITerrain>& getTerrain() const = 0;
    virtual void setTerrain(const std::shared_ptr<ITerrain>& terrain) = 0;

    virtual const std::shared_ptr<ICamera>& getCamera() const = 0;
    virtual void setCamera(const std::shared_ptr<ICamera>& camera) = 0;
    virtual void setRenderView(view::IRenderView* view) = 0;
    virtual view::IRenderView* getRenderView() const = 0;

    /// Resets the layers that are enabled.
    virtual void resetAllLayer() = 0;
    virtual void enableAllLayer() = 0;
    virtual void disableAllLayer() = 0;
};

}  // namespace orvex::scene
