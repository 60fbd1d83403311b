/*
 * Builds a view manager with a flat terrain, real application events and a registry of API
 * managers. The factory at the end returns a view info, whose `createViewManager` makes the
 * manager. `initialize` sets up events and camera, each `createView` swaps the terrain, and
 * `release` takes managers and events down. Questions about configurations, overlays and styles
 * get null or empty answers.
 */
#include "support/engine/BareViewManager.h"

#include "app/ApiManagerRegistry.h"
#include "app/IViewManager.h"
#include "app/event/AppEventManager.h"
#include "scene/node/camera/lense/ILense.h"
#include "support/map/MapView.h"

namespace orvex::test {

namespace {

using app::api::IApiManager;
using app::config::IConfig;
using app::config::IViewInfo;
using app::config::IViewManager;
using app::config::ViewInfoData;
using app::event::AppEventCategory;

// The clip planes lie a factor of ten either side of the starting height: 150 and 15000 for 1500,
// so the ground below the camera falls between them.
constexpr double kNear = kBareCameraHeight / 10;
constexpr double kFar = kBareCameraHeight * 10;

class BareViewManager final : public base::object::ObjectBase<IViewManager> {
public:
    BareViewManager(app::IAppEngine* engine, view::IRenderView* view)
        : _view(view), _events(std::make_shared<app::event::MapAppEventManager>(engine, view)) {}

    void initialize() override {
        using enum AppEventCategory;
        // `MapTerrain` is not among these: `createView` adds it, once there is a new terrain for
        // it.
        for (const auto category : {Camera, CameraTransform, RenderView, MapLabel, Shape, Gui}) {
            _events->addEventCategory(category);
        }
        scene::ICamera& camera = *_view->getSceneManager()->getCamera();
        camera.setPosition({0, 0, kBareCameraHeight});
        camera.getLense()->setNear(kNear);
        camera.getLense()->setFar(kFar);
    }

    void release() override {
        // Managers are released while the events still exist, and the registry is emptied last.
        _managers.releaseAll();
        _events->release();
        _managers.clear();
    }

    void createView(const std::shared_ptr<IViewInfo>& viewInfo) override {
        _viewData = viewInfo->getViewInfoData();
        // Managers, terrain events and listeners are detached before the swap and attached again
        // in reverse order after it, so managers are enabled only when terrain and events are both
        // in place.
        _managers.disableAll();
        _events->removeEventCategory(AppEventCategory::MapTerrain);
        _events->unapplyEventListener();
        _replaceTerrain();
        _events->applyEventListener();
        _events->addEventCategory(AppEventCategory::MapTerrain);
        _managers.enableAll();
        _built = true;
        // Sent last, so a listener that asks finds the view data, the terrain and `getState`
        // already up to date.
        _view->dispatch(base::event::Event(_view, view::RenderViewEventType::ViewInfoChanged));
    }

    void addApiManager(const std::shared_ptr<IApiManager>& manager) override {
        _managers.add(manager);
    }
    std::shared_ptr<IApiManager> getApiManager(std::string_view name) const override {
        return _managers.get(name);
    }
    void removeApiManager(std::string_view name) override { _managers.remove(name); }

    const std::shared_ptr<app::event::IAppEventManager>& getAppEventManager() const override {
        return _events;
    }
    const ViewInfoData& getViewData() const override { return _viewData; }
    const app::config::ViewControlData& getViewControlData() const override { return _control; }
    app::config::ViewType getType() const override { return app::config::ViewType::Map; }
    bool getState() const override { return _built; }

    void removeConfig(const std::string&) override {}
    std::shared_ptr<IConfig> getConfig() const override { return nullptr; }
    std::shared_ptr<IConfig> getOverlayConfig(const std::string&) const override { return nullptr; }
    const std::vector<std::string>& getOverlayIds() const override { return _noIds; }
    const std::vector<std::string>& getAvailableStyleIds() const override { return _noIds; }
    void changeStyle(const std::string&) override {}
    void changeLabelScale(const std::string&) override {}

private:
    void _replaceTerrain() {
        scene::ISceneManager& scene = *_view->getSceneManager();
        // The scene must already have a terrain, even at the first `createView`, since the old one
        // is released unconditionally. That happens only after its successor is set, so the scene
        // is not left with a released one.
        const auto previous = scene.getTerrain();
        scene.setTerrain(makeTerrain(*_view, webMercatorOption()));
        previous->release();
        scene.getCamera()->updateTransform();
    }

    view::IRenderView* _view;
    std::shared_ptr<app::event::IAppEventManager> _events;
    app::api::ApiManagerRegistry _managers;
    ViewInfoData _viewData;
    app::config::ViewControlData _control;
    // A member, because the getters return references to it.
    std::vector<std::string> _noIds;
    bool _built = false;
};

class BareViewInfo final : public base::object::ObjectBase<IViewInfo> {
public:
    std::shared_ptr<IViewManager> createViewManager(app::IAppEngine* engine,
                                                    view::IRenderView* view) override {
        return std::make_shared<BareViewManager>(engine, view);
    }
    base::io::Uri getUri() const override { return {}; }
    const ViewInfoData& getViewInfoData() const override { return _data; }

private:
    ViewInfoData _data;
};

}  // namespace

std::shared_ptr<IViewInfo> makeBareViewInfo() {
    return std::make_shared<BareViewInfo>();
}

}  // namespace orvex::test
