#pragma once

#include <orvex/platform/Color.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "image/Color.h"
#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::base::command {
class ICommand;
}

namespace orvex::bridge {

class MapAppModule;
class NativeConnector;

/// Hands out the bridge managers of one run of an engine, each made on first demand, and does the
/// controller's work that belongs to no manager. Shared by the controller and the public views.
/// UI thread only, but for the static functions.
class EngineInterface final : public EngineInterfaceProtocol {
public:
    /// What `catchException` has caught.
    struct Error {
        std::string domain;  ///< The exception's name.
        int code = 0;
        std::string reason;
    };

    ~EngineInterface() override;

    /// For the managers that are made from now on.
    void setAppModule(std::shared_ptr<MapAppModule> appModule);

    std::shared_ptr<ManagerProtocol> getManagerProtocol(std::string_view name) override;

    /// A manager by the name of its class, kept apart from its protocol's. Null for an unknown
    /// name.
    std::shared_ptr<ManagerProtocol> getManager(std::string_view className);

    /// These four throw `OXInitializeException` once the engine has been stopped.
    void clearDiskCache();
    void clearMemoryCache(const std::string& viewName);
    void clearViewInfoCaches();

    /// Posts the removal of the view, with its mediator, share board and entry in `connector`.
    void removeRenderView(const std::string& viewName, std::shared_ptr<NativeConnector> connector);

    /// Carries out a posted removal of that name now, so that the name can be used again.
    void finishPendingRemoval(const std::string& viewName);

    /// Runs `block`, and puts an `OXException` that it throws into `error`, which may be null.
    /// Returns true either way.
    static bool catchException(const std::function<void()>& block, std::optional<Error>* error);

    /// Brings radians into the range from 0 to 2 pi, both included.
    static double normalizeAngle(double angle);

    /// Channels are truncated, and those outside 0 to 1 count as the nearer end.
    static image::Color uiColorToNative(const platform::Color& color);

private:
    /// The module, for a call that may go ahead. Null if none has been set.
    MapAppModule* _checkedModule() const;

    std::shared_ptr<MapAppModule> _appModule;
    std::map<std::string, std::shared_ptr<ManagerProtocol>, std::less<>> _managers;

    /// The engine owns these commands until they have run.
    std::map<std::string, std::weak_ptr<base::command::ICommand>> _removals;
};

}  // namespace orvex::bridge
