/*
 * Builds the API managers, each call making a new object that shares nothing with earlier ones
 * through this code. The concrete classes are included here because converting to the common
 * interface pointer needs their full definitions. The functions hand engine and view on to the
 * constructor; the one for gestures also asks the engine for a further object.
 */
#include "app/config/ManagerFactory.h"

#include "app/IAppEngine.h"
#include "app/api/ExternalResourceManager.h"
#include "app/api/GesturesManager.h"
#include "app/api/ObjectSelectionManager.h"
#include "app/api/TouchInteractionManager.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/map/LayerOnOffAtTiltingManager.h"
#include "app/api/map/MapCameraManager.h"
#include "app/api/map/MapGlobalAttributeManager.h"
#include "app/api/map/MapLabelManager.h"
#include "app/api/map/MapMultitouchNavigationManager.h"
#include "app/api/map/MapSystemLayerManager.h"
#include "app/api/map/MapTrackingManager.h"
#include "app/api/map/MapViewInfoManager.h"
#include "app/api/map/MapZoneManager.h"
#include "app/api/route/MapRouteManager.h"
#include "app/api/shape/DimScreen.h"
#include "app/api/shape/MapVectorManager.h"
#include "app/input/touch/TouchEventManager.h"

namespace orvex::app::factory {

Manager CreateExternalResourceManager(IAppEngine* engine, view::IRenderView* view) {
    // The shared pointer remembers how to destroy the concrete class, even though callers hold it
    // as the interface.
    return std::make_shared<api::ExternalResourceManager>(engine, view);
}

Manager CreateMapViewInfoManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::MapViewInfoManager>(engine, view);
}

Manager CreateMapGlobalAttributeManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::MapGlobalAttributeManager>(engine, view);
}

Manager CreateMapLayerManager(IAppEngine* engine, view::IRenderView* view) {
    // MapConfigBase looks this class up after applying a style, to refresh label policies and
    // system label layers, and goes on without it if none is found.
    return std::make_shared<api::MapSystemLayerManager>(engine, view);
}

Manager CreateTouchInteractionManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::TouchInteractionManager>(engine, view);
}

Manager CreateGesturesManager(IAppEngine* engine, view::IRenderView* view) {
    // The engine is used during this very call, so it must not be null and should be able to give
    // the view's touch event manager by now. The cast yields null if that object is of another
    // class, and the null is then passed on to the constructor.
    return std::make_shared<api::GesturesManager>(
        engine, view,
        std::dynamic_pointer_cast<input::touch::TouchEventManager>(
            engine->getTouchEventManager(view)));
}

Manager CreateMapMultitouchNavigationManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::MapMultitouchNavigationManager>(engine, view);
}

Manager CreateMapTrackingManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::MapTrackingManager>(engine, view);
}

Manager CreateMapCameraManager(IAppEngine* engine, view::IRenderView* view) {
    // The only manager here that takes a fixed option besides its collaborators; another behaviour
    // on gestures has to be chosen at this place.
    return std::make_shared<api::MapCameraManager>(engine, view, /*stopOnGesture=*/true);
}

Manager CreateMapObjectSelectionManager(IAppEngine* engine, view::IRenderView* view) {
    // A different class from the one that CreateObjectSelectionManager() makes, despite the
    // similar name; the two are not interchangeable.
    return std::make_shared<api::MapObjectSelectionManager>(engine, view);
}

Manager CreateMapGuiManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::MapGuiManager>(engine, view);
}

Manager CreateObjectSelectionManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::ObjectSelectionManager>(engine, view);
}

Manager CreateLayerOnOffAtTiltingManager(IAppEngine* engine, view::IRenderView* view) {
    // The header of this manager also defines the rule set that AppliedStyle fills from a style's
    // tilt rules.
    return std::make_shared<api::LayerOnOffAtTiltingManager>(engine, view);
}

Manager CreateMapRouteManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::MapRouteManager>(engine, view);
}

Manager CreateMapZoneManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::MapZoneManager>(engine, view);
}

Manager CreateMapLabelManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::MapLabelManager>(engine, view);
}

Manager CreateMapVectorManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::MapVectorManager>(engine, view);
}

Manager CreateMapDimScreenManager(IAppEngine* engine, view::IRenderView* view) {
    return std::make_shared<api::MapDimScreenManager>(engine, view);
}

}  // namespace orvex::app::factory
