/*
 * Gives callers a way to make managers without including their classes. All functions share one
 * signature and return type, so they can be held in a table and called alike. The caller shares
 * ownership of the result and has to bring it through its lifecycle itself.
 */
#pragma once

#include <memory>

#include "app/AppFwd.h"

/// Each makes one of a view's API managers, which is neither initialized nor enabled.
namespace orvex::app::factory {

using Manager = std::shared_ptr<api::IApiManager>;

Manager CreateExternalResourceManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapViewInfoManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapGlobalAttributeManager(IAppEngine* engine, view::IRenderView* view);
// The result is an api::MapSystemLayerManager, in spite of the shorter name here.
Manager CreateMapLayerManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateTouchInteractionManager(IAppEngine* engine, view::IRenderView* view);
// Needs an engine that can already answer for the view's touch events, since it is asked during
// the call.
Manager CreateGesturesManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapMultitouchNavigationManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapCameraManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapTrackingManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapObjectSelectionManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapGuiManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateObjectSelectionManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateLayerOnOffAtTiltingManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapRouteManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapZoneManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapLabelManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapVectorManager(IAppEngine* engine, view::IRenderView* view);
Manager CreateMapDimScreenManager(IAppEngine* engine, view::IRenderView* view);

}  // namespace orvex::app::factory
