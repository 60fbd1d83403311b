#pragma once

#include <string>

#include "app/AppFwd.h"
#include "base/event/IEventDispatcher.h"

namespace orvex::app::api {

/// Looks after one kind of thing in one view: its camera, its labels, its routes. The view manager
/// owns it and finds it by name. Calls that would not change its state do nothing. Frame thread
/// only.
class IApiManager : public base::event::IEventDispatcher {
public:
    virtual void initialize() = 0;

    /// Disables it first. A released manager is not used again.
    virtual void release() = 0;

    /// A manager is disabled while its view is hidden and while the configuration is replaced.
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnable() const = 0;

    /// The name under which it is registered.
    virtual const std::string& getName() const = 0;
};

}  // namespace orvex::app::api
