#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ApiManagerRegistry.h"
#include "app/IViewInfo.h"
#include "app/IViewManager.h"
#include "app/config/ViewBuildRetry.h"
#include "app/config/ViewDocumentRetry.h"
#include "base/object/ObjectBase.h"
#include "content/ContentFwd.h"
#include "graphics/GraphicsFwd.h"
#include "scene/SceneFwd.h"

namespace orvex::app::event {
class MapAppEventManager;
}

namespace orvex::app::config {

class MapConfigBase;

namespace builder {
struct ViewResult;
}

/// The one place where a map view is put together.
class MapViewManager final : public base::object::ObjectBase<IViewManager> {
public:
    MapViewManager(IAppEngine* engine, view::IRenderView* view) : _engine(engine), _view(view) {}

    /// Where memory runs short, what it made goes, and the throw goes on.
    void initialize() override;
    void release() override;
    void createView(const std::shared_ptr<IViewInfo>& viewInfo) override;

    void removeConfig(const std::string&) override {}
    std::shared_ptr<IConfig> getConfig() const override;
    std::shared_ptr<IConfig> getOverlayConfig(const std::string& name) const override;
    const std::vector<std::string>& getOverlayIds() const override { return _overlayIds; }

    /// After a failed change, that of the configuration that is still shown.
    const ViewInfoData& getViewData() const override { return _viewData; }
    const ViewControlData& getViewControlData() const override { return _viewControlData; }
    const std::shared_ptr<event::IAppEventManager>& getAppEventManager() const override {
        return _appEventManager;
    }

    void addApiManager(const std::shared_ptr<api::IApiManager>& manager) override;
    std::shared_ptr<api::IApiManager> getApiManager(std::string_view name) const override;
    void removeApiManager(std::string_view name) override;

    const std::vector<std::string>& getAvailableStyleIds() const override { return _styleKeys; }
    void changeStyle(const std::string& key) override;
    void changeLabelScale(const std::string& suffix) override;

    ViewType getType() const override { return ViewType::Map; }
    bool getState() const override { return _built; }

private:
    using ViewResult = builder::ViewResult;
    using Config = std::shared_ptr<MapConfigBase>;

    /// What the view stands on and is drawn with.
    struct Stage {
        std::shared_ptr<scene::ITerrain> terrain;
        std::shared_ptr<graphics::effect::IEffectTechnique> technique;
    };

    void _initialize();
    void _takeBackHalfMade() noexcept;
    void _buildInteration();
    void _addAndEnable(const std::shared_ptr<api::IApiManager>& manager);

    /// Null if there is no usable document. Where it failed for a reason that passes, it is asked
    /// for again, and builds the view once it comes.
    std::shared_ptr<ViewResult> _loadViewResult(const std::shared_ptr<IViewInfo>& viewInfo);
    /// The document as a result, or null where it is none or the reader's null data.
    std::shared_ptr<ViewResult> _usable(const std::shared_ptr<content::IObject>& answer) const;
    /// Builds the view from `result` where there is one, and tells the host how it went. Where
    /// memory runs short as it is built, the view is left without a configuration, its managers
    /// disabled, and is built again on a later frame; the host hears of it once it is.
    void _finishView(const std::shared_ptr<IViewInfo>& viewInfo,
                     const std::shared_ptr<ViewResult>& result);
    /// Takes away what a build that ran short made, and plans the next.
    void _waitToBuild(const char* why) noexcept;
    void _rebuild(const ViewResult& result);
    void _makeViewInfo(const ViewResult& result);
    void _makeCamera() const;
    void _makeConfigs(const ViewResult& result);
    void _connectZones();
    void _removeViewInfo();

    /// The base map, if there is one, and then the overlays by name.
    std::vector<Config> _getConfigs() const;

    IAppEngine* _engine;
    view::IRenderView* _view;
    ViewDocumentRetry _viewDocument{_engine, _view};

    ViewBuildRetry _buildAgain{_engine, _view};
    std::shared_ptr<content::reader::ITypeReader> _viewReader;
    std::shared_ptr<event::IAppEventManager> _appEventManager;
    api::ApiManagerRegistry _apiManagers;

    Stage _bareStage;        ///< The view's own, which it has again between two configurations.
    Stage _configuredStage;  ///< Empty while there is no configuration.
    Config _baseConfig;
    std::map<std::string, Config> _overlayConfigs;
    std::vector<std::string> _overlayIds;

    std::string _styleKey = "default";
    std::string _labelScale = "@2x";
    std::vector<std::string> _styleKeys;
    ViewInfoData _viewData;
    ViewControlData _viewControlData;
    bool _built = false;
};

}  // namespace orvex::app::config
