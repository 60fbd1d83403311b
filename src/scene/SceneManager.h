#pragma once

#include <vector>

#include "base/event/EventDispatcherBase.h"
#include "scene/ISceneManager.h"

namespace orvex::scene {

/// Keeps the camera, the terrain and the layers, and tells the terrain when the camera has moved.
class SceneManagerBase : public base::event::EventDispatcherBase<ISceneManager> {
public:
    explicit SceneManagerBase(view::IRenderView* view);

    void addLayer(const std::shared_ptr<ILayer>& layer, bool isTerrainLayer) override;
    void removeLayer(const std::shared_ptr<ILayer>& layer) override;
    void removeLayer(const std::string& id) override;
    void removeAllLayer() override;
    const std::shared_ptr<ILayer>& getLayer(const std::string& id) const override;
    const LayerTable& getLayers() const override { return _layers; }
    void release() override;

    const std::shared_ptr<content::IContentManager>& getContentManager() const override {
        return _contentManager;
    }
    void setContentManager(const std::shared_ptr<content::IContentManager>& manager) override {
        _contentManager = manager;
    }
    const std::shared_ptr<ITerrain>& getTerrain() const override { return _terrain; }
    void setTerrain(const std::shared_ptr<ITerrain>& terrain) override { _terrain = terrain; }
    const std::shared_ptr<ICamera>& getCamera() const override { return _camera; }
    void setCamera(const std::shared_ptr<ICamera>& camera) override;
    void setRenderView(view::IRenderView* view) override { _view = view; }
    view::IRenderView* getRenderView() const override { return _view; }

    void resetAllLayer() override;
    void enableAllLayer() override;
    void disableAllLayer() override;

protected:
    void onCameraUpdated();

    std::shared_ptr<ITerrain> _terrain;
    std::vector<std::shared_ptr<ILayer>> _drawList;

private:
    /// The layers by ascending id, in a list that stays as it is when they add or remove layers.
    std::vector<std::shared_ptr<ILayer>> _copyLayers() const;
    /// Has `visit` run on each layer, as `_copyLayers` lists them, for the paths that release: it
    /// allocates nothing where the room kept at each addition suffices, and a visit that throws is
    /// one error line, the rest visited all the same.
    template <class Visit>
    void _forEachLayerReleasing(const char* what, Visit visit) noexcept;
    void _releaseTerrain();

    LayerTable _layers;
    /// Room for a list of every layer, kept at each addition for `_forEachLayerReleasing`.
    std::vector<std::shared_ptr<ILayer>> _walk;
    bool _walking = false;
    std::shared_ptr<ICamera> _camera;
    std::shared_ptr<content::IContentManager> _contentManager;
    view::IRenderView* _view;
    base::event::Subscription _cameraUpdated;
};

class DefaultSceneManager final : public SceneManagerBase {
public:
    using SceneManagerBase::SceneManagerBase;

    void initialize() override {}
    void update() override;
    void extractScene(ShapeCollectorTable* table) override;
    void extractScene(ShapeCollectorTable* table, const std::function<void()>& chosen) override;

private:
    /// The layers that claimed their place in this frame's table and are still to be filled.
    std::vector<std::shared_ptr<ILayer>> _unfilled;
};

}  // namespace orvex::scene
