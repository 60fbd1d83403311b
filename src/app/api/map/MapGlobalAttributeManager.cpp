#include "app/api/map/MapGlobalAttributeManager.h"

#include <numbers>
#include <utility>

#include "app/IAppEngine.h"
#include "graphics/effect/EffectParameterType.h"
#include "math/algebra/Vector4.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

namespace {

constexpr double kDefaultMaxTilt = std::numbers::pi / 2 * 0.6;  // 54 degrees

}  // namespace

void MapGlobalAttributeManager::setMapHeightScale(float scale) {
    _heightScale = scale;
    _renderView->setEffectParameter(graphics::effect::ViewEffectParameterType::ViewScale,
                                    {1.0f, 1.0f, scale, 1.0f});
    _engine->needDrawing();
    dispatch(base::event::Event(this, GlobalAttributeEventType::HeightScaleChanged));
}

void MapGlobalAttributeManager::setSaveDataMode(bool save) {
    if (std::exchange(_saveDataMode, save) != save) {
        dispatch(base::event::Event(this, GlobalAttributeEventType::SaveDataModeChanged));
    }
}

void MapGlobalAttributeManager::_doInitialize() {
    setMaxTilt(kDefaultMaxTilt);
    setMinTilt(0.0);
    _heightScale = 1.0f;
    _saveDataMode = false;
}

}  // namespace orvex::app::api
