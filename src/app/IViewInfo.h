#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/AppFwd.h"
#include "base/io/Uri.h"
#include "base/object/IObject.h"

namespace orvex::app::config {

enum class ViewType : std::int32_t { Map = 1, Wayscape = 2, OtherPanorama = 3 };

/// Which configuration a view asks the map service for.
struct ViewInfoData {
    ViewType type = ViewType::Map;
    std::string viewKind = "map";      ///< The last segment of the request's path.
    std::string appName = "orvexmap";  ///< The segment before it.
    std::string createdTime = {};
    std::int32_t timeoutMilliseconds = 2000;
    std::string viewInfoName = "default";  ///< The variant; a map takes it as its first style key.
    bool service = false;                  ///< False asks the development endpoint.
};

/// A request for a view's configuration, and the maker of the manager that can apply the answer.
class IViewInfo : public base::object::IObject {
public:
    /// A manager that is yet to be initialized.
    virtual std::shared_ptr<IViewManager> createViewManager(IAppEngine* engine,
                                                            view::IRenderView* view) = 0;

    /// The address of the configuration. It carries the time, so every call gives another.
    virtual base::io::Uri getUri() const = 0;
    virtual const ViewInfoData& getViewInfoData() const = 0;
};

/// Makes the view information for a record's `type`, or null. The classes that implement it lie
/// above the engine, which is therefore handed this. The `AppInfo` is the engine's own.
using ViewInfoFactory =
    std::function<std::shared_ptr<IViewInfo>(const ViewInfoData&, const AppInfo&)>;

}  // namespace orvex::app::config
