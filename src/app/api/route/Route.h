#pragma once

#include <memory>
#include <string>

#include "app/api/ApiObjectBase.h"
#include "app/api/AsyncComponentInitializer.h"
#include "app/api/route/IRoute.h"
#include "app/api/route/RouteComponents.h"
#include "base/event/Subscription.h"
#include "scene/SceneFwd.h"
#include "scene/TileKey.h"

namespace orvex::app::api::route {

/// One route of a layer. It shows its line and its patterns in the layer's two scene layers,
/// under one key of its own, and makes them again before each frame while it is shown. New data
/// is built off the frame thread, and the old line stays until it is ready. Frame thread but for
/// `initialize`.
class Route final : public ApiObjectBase<>, public IRoute {
public:
    /// `layer` must outlive the route.
    Route(IAppEngine* engine, view::IRenderView* view, IInternalLayer* layer,
          const RouteData& data);
    ~Route() override;

    void show() override;
    void hide() override;
    bool isShow() const override { return _shown; }
    void changeDataAndStyle(std::vector<RoutePointsData> segments,
                            std::shared_ptr<style::IRouteStyle> style) override;
    const std::string& getId() const override { return _id; }
    void setZOrder(std::int32_t zOrder) override;
    std::int32_t getZOrder() const override { return _zOrder; }

    void onUpdate();

    const std::shared_ptr<IRouteComponents>& getComponents() const { return _components; }
    const scene::TileKey& getShapeKey() const { return _shapeKey; }

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _doShow();
    void _doHide();
    void _setShape(const std::shared_ptr<scene::IShape>& shape);
    void _swapComponents(std::shared_ptr<IRouteComponents> components);
    /// Whether the layer can show shapes.
    bool _hasLayer() const;

    IInternalLayer* _layer;
    std::shared_ptr<scene::IShape> _lineShape;
    std::shared_ptr<scene::IShape> _patternShape;
    scene::TileKey _shapeKey;
    std::shared_ptr<IRouteComponents> _components;
    base::event::Subscription _update;
    std::string _id;
    std::int32_t _zOrder;
    std::shared_ptr<AsyncComponentInitializer<IRouteComponents>> _componentInitializer;
    bool _shown = false;
    /// Whether this is shown in the scene layers now.
    bool _inScene = false;
};

}  // namespace orvex::app::api::route
