#pragma once

#include <memory>
#include <string>

#include "app/api/route/IRoute.h"
#include "base/command/ICommand.h"

namespace orvex::app::api::route {

/// The host's routes of one kind, drawn together above the map. Frame thread only.
class IRouteLayer {
public:
    /// Runs on the frame thread once the route is built, or removed; may be empty.
    using Completion = base::command::Task;

    virtual ~IRouteLayer() = default;

    /// Hides or shows every route of the layer, lines and patterns.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual const std::string& getName() const = 0;

    /// Builds the route off the frame thread; it starts hidden. An id that is taken gives the route
    /// that has it, a warning, and no completion.
    virtual std::shared_ptr<IRoute> addRoute(RouteData data, Completion completion = {}) = 0;
    /// A placeholder, that draws nothing, for an id that the layer does not hold.
    virtual std::shared_ptr<IRoute> getRoute(const std::string& id) const = 0;
    /// The completion runs at once, whether or not the layer held the route.
    virtual void removeRoute(const std::string& id, Completion completion = {}) = 0;
    virtual void clearAllRoutes() = 0;
};

}  // namespace orvex::app::api::route
