#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/api/ApiObjectBase.h"
#include "app/api/AsyncApiObjectInitializer.h"
#include "app/api/route/IRouteLayer.h"

namespace orvex::app::api::route {

class Route;

/// The host's routes of one layer. Their lines draw in the technique's first "route" pass, their
/// patterns in the second, both at the layer's z-order. Made, initialized and enabled by the
/// route manager. Frame thread only.
class RouteLayer final : public ApiObjectBase<>, public IRouteLayer, public IInternalLayer {
public:
    /// The name of the render passes that draw routes.
    static constexpr std::string_view VectorPass = "route";

    RouteLayer(IAppEngine* engine, view::IRenderView* view, const RouteLayerData& data);
    ~RouteLayer() override;

    void setVisible(bool visible) override;
    bool isVisible() const override;
    const std::string& getName() const override { return _name; }
    std::shared_ptr<IRoute> addRoute(RouteData data, Completion completion = {}) override;
    std::shared_ptr<IRoute> getRoute(const std::string& id) const override;
    void removeRoute(const std::string& id, Completion completion = {}) override;
    void clearAllRoutes() override;

    scene::layer::ILayer* getInternalLayer() const override { return _lineLayer.get(); }
    scene::layer::ILayer* getInternalPatternLayer() const override { return _patternLayer.get(); }

    std::int32_t getZOrder() const { return _zOrder; }
    bool isBuilding() const { return _objectInitializer.isBuilding(); }

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    /// `id`, or a variant of it that the scene does not hold yet.
    std::string _sceneLayerId(const std::string& id) const;
    /// Whether the initialization made both scene layers: one that ran out of memory part of the
    /// way counts as initialized, yet takes no routes and is put in no scene.
    bool _isWhole() const;

    std::string _name;
    std::int32_t _zOrder;
    std::shared_ptr<scene::layer::ILayer> _lineLayer;
    std::shared_ptr<scene::layer::ILayer> _patternLayer;
    std::map<std::string, std::shared_ptr<Route>> _routes;
    std::set<std::string> _routeIds;
    std::shared_ptr<Route> _placeholder;
    AsyncApiObjectInitializer _objectInitializer;
};

}  // namespace orvex::app::api::route
