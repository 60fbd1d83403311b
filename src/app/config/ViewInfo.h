#pragma once

#include <memory>
#include <string>

#include "app/IViewInfo.h"
#include "base/object/ObjectBase.h"

namespace orvex::app::config {

/// The query item by which the service knows the application: its name and key, `details`
/// ("&name=value" each) and the day, all enciphered.
std::string MakeAppInfoItem(const AppInfo& appInfo, const std::string& details);

/// Builds the request for a view's configuration. The `AppInfo` must outlive it.
class ViewInfoBase : public base::object::ObjectBase<IViewInfo> {
public:
    ViewInfoBase(ViewInfoData data, const AppInfo& appInfo)
        : _data(std::move(data)), _appInfo(appInfo) {}

    /// What the service settings give as the start of every request; empty if they give none.
    std::string ConfigAddress(bool dev) const;

    /// Empty while there is no such start, which is logged.
    base::io::Uri getUri() const override;
    const ViewInfoData& getViewInfoData() const override { return _data; }

private:
    std::string _getOsTypeString() const;

    ViewInfoData _data;
    const AppInfo& _appInfo;
};

class MapViewInfo final : public ViewInfoBase {
public:
    using ViewInfoBase::ViewInfoBase;

    std::shared_ptr<IObject> memberwiseClone() const override;
    std::shared_ptr<IViewManager> createViewManager(IAppEngine* engine,
                                                    view::IRenderView* view) override;
};

/// The request for the configuration of a street-level panorama view.
class WayscapeViewInfo final : public ViewInfoBase {
public:
    using ViewInfoBase::ViewInfoBase;

    std::shared_ptr<IObject> memberwiseClone() const override;
    std::shared_ptr<IViewManager> createViewManager(IAppEngine* engine,
                                                    view::IRenderView* view) override;
};

}  // namespace orvex::app::config

namespace orvex::app::factory {

std::shared_ptr<config::IViewInfo> CreateMapViewInfo(const config::ViewInfoData& data,
                                                     const AppInfo& appInfo);

/// The `ViewInfoFactory` to give to an engine. Null for a kind of view that does not exist.
std::shared_ptr<config::IViewInfo> CreateViewInfo(const config::ViewInfoData& data,
                                                  const AppInfo& appInfo);

}  // namespace orvex::app::factory
