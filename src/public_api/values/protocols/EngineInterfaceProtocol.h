#pragma once

#include <orvex/maps/Exceptions.h>

#include <functional>
#include <memory>
#include <string_view>

namespace orvex::bridge {

using maps::OXException;
using maps::OXInitializeException;
using maps::OXUnavailableException;

/// The root of the protocols through which the public API drives the engine. Each has its own name
/// as `kName`.
///
/// One manager serves all the views of an engine, so every operation names its view. A change is
/// posted and takes effect in a later frame; a query answers at once, and with zero for a view that
/// does not exist. Once the engine has been stopped, both throw `OXInitializeException`.
/// UI thread only.
class ManagerProtocol {
public:
    virtual ~ManagerProtocol() = default;
};

/// The host's callback of a camera request, which the request carries with it: it runs, in the
/// frame that ran the request and while the view is hosted, in place of the view's
/// `onCameraCallback` where the request failed before the camera took it on (memory ran short), so
/// that the view's callbacks keep step with its requests. Empty for a request without a callback.
using CameraUntaken = std::function<void()>;

/// All that the public API holds of the bridge.
class EngineInterfaceProtocol {
public:
    virtual ~EngineInterfaceProtocol() = default;

    /// The engine's one manager for the protocol of that name. Throws `OXUnavailableException` for
    /// an unknown name.
    virtual std::shared_ptr<ManagerProtocol> getManagerProtocol(std::string_view name) = 0;

    /// The same, typed. Null only if the manager of that name is not a `Protocol`.
    template <class Protocol>
    std::shared_ptr<Protocol> fetch(std::string_view name = Protocol::kName) {
        return std::dynamic_pointer_cast<Protocol>(getManagerProtocol(name));
    }
};

}  // namespace orvex::bridge
