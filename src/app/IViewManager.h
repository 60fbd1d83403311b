#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppFwd.h"
#include "app/IViewInfo.h"
#include "base/object/IObject.h"

namespace orvex::app::config {

/// What a view's configuration says about the view as a whole.
struct ViewControlData {
    std::set<std::string> languages;  ///< In which labels are offered.
    bool clickable = true;
    bool displayLogo = false;
};

/// Turns a bare render view into a map or a panorama: it loads and applies the configuration, and
/// owns the view's API managers and application events. Owned by the engine. Frame thread only.
class IViewManager : public base::object::IObject {
public:
    /// Makes the event manager and the API managers, which outlast every change of configuration.
    /// Where memory runs short, what it made goes again and the throw goes on.
    virtual void initialize() = 0;
    virtual void release() = 0;

    /// Loads a configuration, blocking, and puts it in place of the previous one. The view then
    /// dispatches `ViewInfoChanged`, or `ViewInfoFailed` with the previous one left as it was.
    /// Where memory runs short as it is put in place, the view is left without a configuration,
    /// its managers disabled, and is built again from its document on a later frame (after 1 s,
    /// doubling up to a minute), which then dispatches `ViewInfoChanged`.
    virtual void createView(const std::shared_ptr<IViewInfo>& viewInfo) = 0;

    /// Has no effect: configurations go only together, with the next `createView`.
    virtual void removeConfig(const std::string& name) = 0;

    /// The base configuration; null until one has been loaded.
    virtual std::shared_ptr<IConfig> getConfig() const = 0;

    /// The overlay of that name, or null.
    virtual std::shared_ptr<IConfig> getOverlayConfig(const std::string& name) const = 0;
    virtual const std::vector<std::string>& getOverlayIds() const = 0;

    /// The record of the last `createView`.
    virtual const ViewInfoData& getViewData() const = 0;
    virtual const ViewControlData& getViewControlData() const = 0;
    virtual const std::shared_ptr<event::IAppEventManager>& getAppEventManager() const = 0;

    /// These three follow `ApiManagerRegistry`.
    virtual void addApiManager(const std::shared_ptr<api::IApiManager>& manager) = 0;
    virtual std::shared_ptr<api::IApiManager> getApiManager(std::string_view name) const = 0;
    virtual void removeApiManager(std::string_view name) = 0;

    /// A panorama has neither styles nor label scales, and ignores both changes.
    virtual const std::vector<std::string>& getAvailableStyleIds() const = 0;
    virtual void changeStyle(const std::string& key) = 0;
    virtual void changeLabelScale(const std::string& suffix) = 0;

    virtual ViewType getType() const = 0;

    /// Whether the last `createView` succeeded.
    virtual bool getState() const = 0;
};

}  // namespace orvex::app::config
