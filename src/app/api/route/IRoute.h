#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/api/route/RouteData.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api::route {

/// One route of a route layer. Frame thread only.
class IRoute {
public:
    virtual ~IRoute() = default;

    /// Draws the route once it is built; it starts hidden.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isShow() const = 0;

    /// Builds new geometry off the frame thread; the old stays on screen until it is ready.
    virtual void changeDataAndStyle(std::vector<RoutePointsData> segments,
                                    std::shared_ptr<style::IRouteStyle> style) = 0;

    virtual const std::string& getId() const = 0;

    /// Among the routes of its layer; higher draws later.
    virtual void setZOrder(std::int32_t zOrder) = 0;
    virtual std::int32_t getZOrder() const = 0;
};

/// What a route sees of its layer: the two scene layers that show its lines and its patterns.
class IInternalLayer {
public:
    virtual ~IInternalLayer() = default;

    /// Null once the layer is released.
    virtual scene::layer::ILayer* getInternalLayer() const = 0;
    virtual scene::layer::ILayer* getInternalPatternLayer() const = 0;
};

}  // namespace orvex::app::api::route
