/*
 * Keeps the map-wide height scale, save-data flag and tilt limits, and stores the first two before
 * announcing them, so that a listener reads the new value.
 */
#include "app/api/map/MapGlobalAttributeManager.h"

#include <utility>

#include "app/IAppEngine.h"
#include "graphics/effect/EffectParameterType.h"
#include "math/algebra/Vector4.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

void MapGlobalAttributeManager::setMapHeightScale(float scale) {
    _heightScale = scale;
    _renderView->setEffectParameter(graphics::effect::ViewEffectParameterType::ViewScale,
                                    {1.0f, 1.0f, scale, 1.0f});
    _engine->needDrawing();
    dispatch(base::event::Event(this, GlobalAttributeEventType::HeightScaleChanged));
}

void MapGlobalAttributeManager::setSaveDataMode(bool save) {
    // The exchange stores the new value and yields the old one, so setting false over false
    // announces nothing.
    if (std::exchange(_saveDataMode, save) != save) {
        dispatch(base::event::Event(this, GlobalAttributeEventType::SaveDataModeChanged));
    }
}

void MapGlobalAttributeManager::_doInitialize() {
    setMaxTilt(scene::node::camera::kSteepestMapTilt);
    setMinTilt(0.0);
    // Written straight to the field, so initialising announces no change.
    _heightScale = 1.0f;
    _saveDataMode = false;
}

}  // namespace orvex::app::api
