#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ApiManagerRegistry.h"
#include "app/IViewManager.h"
#include "app/config/ViewBuildRetry.h"
#include "app/config/ViewDocumentRetry.h"
#include "app/config/builder/ViewResult.h"
#include "base/object/ObjectBase.h"
#include "content/ContentFwd.h"

namespace orvex::app::config {

namespace uri {
class RequestUri;
class TileUri;
}  // namespace uri

/// Owns the managers of a street-level panorama view, loads its configuration and installs it:
/// the sphere terrain, the technique, the camera's lens, the addresses of the panorama service and
/// the layers. Frame thread only.
class WayscapeViewManager final : public base::object::ObjectBase<IViewManager> {
public:
    WayscapeViewManager(IAppEngine* engine, view::IRenderView* view)
        : _engine(engine), _view(view) {}

    /// Where memory runs short, what it made goes, and the throw goes on.
    void initialize() override;
    void release() override;
    /// Tells the view of the outcome: `ViewInfoChanged`, or `ViewInfoFailed` with what was there
    /// left as it was. Where memory runs short as the configuration is put in place, the view is
    /// left without one and is built again on a later frame, and then tells it.
    void createView(const std::shared_ptr<IViewInfo>& viewInfo) override;

    void removeConfig(const std::string&) override {}
    std::shared_ptr<IConfig> getConfig() const override { return _config; }
    /// A panorama view has no overlays.
    std::shared_ptr<IConfig> getOverlayConfig(const std::string&) const override { return nullptr; }
    const std::vector<std::string>& getOverlayIds() const override { return _noIds; }
    const ViewInfoData& getViewData() const override { return _viewData; }
    const ViewControlData& getViewControlData() const override { return _viewControlData; }
    const std::shared_ptr<event::IAppEventManager>& getAppEventManager() const override {
        return _appEventManager;
    }
    void addApiManager(const std::shared_ptr<api::IApiManager>& manager) override;
    std::shared_ptr<api::IApiManager> getApiManager(std::string_view name) const override;
    void removeApiManager(std::string_view name) override;
    const std::vector<std::string>& getAvailableStyleIds() const override { return _noIds; }
    void changeStyle(const std::string&) override {}
    void changeLabelScale(const std::string&) override {}
    ViewType getType() const override { return ViewType::Wayscape; }
    bool getState() const override { return _built; }

private:
    using ViewResult = builder::PanoramaViewResult;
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
    void _rebuild(const ViewResult& result);
    void _makeViewInfo(const ViewResult& result);
    void _makeCamera() const;
    void _removeViewInfo();

    IAppEngine* _engine;
    view::IRenderView* _view;
    ViewDocumentRetry _viewDocument{_engine, _view};
    ViewBuildRetry _buildAgain{_engine, _view};
    std::shared_ptr<content::reader::ITypeReader> _viewReader;
    std::shared_ptr<event::IAppEventManager> _appEventManager;
    api::ApiManagerRegistry _apiManagers;
    std::shared_ptr<IConfig> _config;
    Stage _bareStage;
    Stage _configuredStage;
    std::shared_ptr<uri::RequestUri> _infoUri;
    std::shared_ptr<uri::RequestUri> _searchUri;
    std::shared_ptr<uri::TileUri> _depthMapUri;
    std::vector<std::string> _noIds;
    ViewInfoData _viewData;
    ViewControlData _viewControlData{{}, true, false};
    bool _built = false;
};

}  // namespace orvex::app::config
