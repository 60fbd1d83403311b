/*
 * Keeps the shared view settings and derives two results from the viewport: the area inside the
 * margins and that area's centre. Margin and rectangle changes all end in _recompute, so the
 * derived values match their inputs when a call returns. Enabling restores the defaults, and a
 * change of the view's viewport replaces a virtual viewport set earlier.
 */
#include "panorama/app/api/PanoramaGlobalAttributeManager.h"

#include <numbers>
#include <utility>

#include "graphics/device/IGraphicsDevice.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::api {

namespace {

constexpr double kDefaultMaxTilt = std::numbers::pi / 2 * 0.6;  // 54 degrees
/// At display scale 1; the margins grow with the screen.
constexpr float kDefaultMargin = 10.0f;

}  // namespace

void PanoramaGlobalAttributeManager::setSaveDataMode(bool save) {
    // The new value is stored before the event goes out, so a listener that calls the getter sees
    // it. Setting the same value again is silent.
    if (std::exchange(_saveDataMode, save) != save) {
        dispatch(base::event::Event(this, PanoramaGlobalAttributeEventType::SaveDataModeChanged));
    }
}

void PanoramaGlobalAttributeManager::setViewportMargin(std::int32_t left, std::int32_t right,
                                                       std::int32_t top, std::int32_t bottom) {
    _left = left;
    _right = right;
    _top = top;
    _bottom = bottom;
    _recompute();
}

void PanoramaGlobalAttributeManager::setVirtualViewport(const Rectangle& rectangle) {
    const Rectangle& viewport = _renderView->getViewport().getRectangle();
    // With the viewport at x 100, a rectangle at x 150 is kept as x 50.
    _virtualViewport = {rectangle.x - viewport.x, rectangle.y - viewport.y, rectangle.width,
                        rectangle.height};
    _recompute();
}

void PanoramaGlobalAttributeManager::_doInitialize() {
    _viewportChanged = _renderView->subscribe(view::RenderViewEventType::ViewportChanged, this,
                                              &PanoramaGlobalAttributeManager::_fitToViewport);
}

void PanoramaGlobalAttributeManager::_doRelease() {
    _viewportChanged.reset();
}

void PanoramaGlobalAttributeManager::_doEnable() {
    _saveDataMode = false;
    setMaxTilt(kDefaultMaxTilt);
    setMinTilt(0);
    const float displayScale = _renderView->getGraphicsDevice()->getInfo().display.displayScale;
    // Truncated to whole pixels: a display scale of 2.75 gives 27.
    const auto margin = static_cast<std::int32_t>(displayScale * kDefaultMargin);
    _left = _right = _top = _bottom = margin;
    _fitToViewport();
}

void PanoramaGlobalAttributeManager::_fitToViewport() {
    const Rectangle& viewport = _renderView->getViewport().getRectangle();
    _virtualViewport = {0, 0, viewport.width, viewport.height};
    _recompute();
}

void PanoramaGlobalAttributeManager::_recompute() {
    _viewportWithMargin = {_virtualViewport.x + _left, _virtualViewport.y + _top,
                           _virtualViewport.width - (_left + _right),
                           _virtualViewport.height - (_top + _bottom)};
    // The centre is that of the inset area, so unequal margins move it.
    const auto centre = _viewportWithMargin.getCenterPoint();
    _virtualViewportCenter = {centre.x, centre.y};
}

}  // namespace orvex::app::api
