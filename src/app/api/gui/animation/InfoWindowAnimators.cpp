/*
 * Drops info windows into place by recording each one's resting position when it is added and, on
 * every update, setting it a shrinking number of pixels above that position on screen.
 */
#include "app/api/gui/animation/InfoWindowAnimators.h"

#include "app/api/gui/InfoWindow.h"
#include "view/IRenderView.h"

namespace orvex::app::api::gui::animation {

InfoWindowDropAnimator::InfoWindowDropAnimator(IAppEngine* engine, view::IRenderView* renderView,
                                               const InfoWindowDropAnimationData& data)
    : InfoWindowAnimatorBase(engine, renderView, data.id, data.interpolation),
      _pixelHeight(data.pixelHeight) {
    _setHideAtStop(data.hideAtStop);
}

void InfoWindowDropAnimator::_initializeWindow(const IInfoWindow& window) {
    _initialData.push_back({window.getPosition()});
}

void InfoWindowDropAnimator::_doUpdate(float progress) {
    if (!_renderView) {
        return;
    }
    // With a height of 500, a display scale of 2 and progress 0.25, the lift is 750 pixels; at
    // progress 1 it is 0.
    const float lift = (1.0f - progress) * _pixelHeight * _displayScale();
    // Screen y grows downward.
    const math::Vector2d up(0.0, -static_cast<double>(lift));
    const auto& windows = _getWindows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!windows[i]->isPlaceholder()) {
            // Worked out from the recorded place, not from where the window is now, so lifts do
            // not add up from one update to the next.
            windows[i]->setPosition(_renderView->getViewPosition(
                _renderView->project2d(_initialData[i].position) + up));
        }
    }
}

void InfoWindowDropAnimator::_stop() {
    const auto& windows = _getWindows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!windows[i]->isPlaceholder()) {
            // The base calls this before `_forgetWindows`, as the records are still needed here.
            windows[i]->setPosition(_initialData[i].position);
        }
    }
}

NullInfoWindowAnimator::NullInfoWindowAnimator(IAppEngine* engine, view::IRenderView* renderView)
    : InfoWindowAnimatorBase(engine, renderView, {}, {}) {}

}  // namespace orvex::app::api::gui::animation
