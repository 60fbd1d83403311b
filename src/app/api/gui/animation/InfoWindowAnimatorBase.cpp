#include "app/api/gui/animation/InfoWindowAnimatorBase.h"

#include "app/AppInfo.h"
#include "app/api/gui/InfoWindow.h"

namespace orvex::app::api::gui::animation {

InfoWindowAnimatorBase::InfoWindowAnimatorBase(IAppEngine* engine, view::IRenderView* renderView,
                                               std::string id,
                                               const api::animation::InterpolationData& data)
    : AnimatorBase(engine, renderView, std::move(id), data) {}

void InfoWindowAnimatorBase::addInfoWindow(const std::shared_ptr<IInfoWindow>& window) {
    if (isStart() || !window) {
        return;
    }
    _windows.push_back(window);
    // What memory was too short to record of the window leaves it out, so that what each window's
    // animation keeps stays beside it.
    try {
        _initializeWindow(*window);
    } catch (...) {
        _windows.pop_back();
        throw;
    }
}

void InfoWindowAnimatorBase::clearInfoWindows() {
    if (isStart()) {
        return;
    }
    _windows.clear();
    _forgetWindows();
}

float InfoWindowAnimatorBase::_displayScale() const {
    return _engine ? _engine->getAppInfo().deviceInfo.display.displayScale : 1.0f;
}

void InfoWindowAnimatorBase::_doRelease() {
    AnimatorBase::_doRelease();
    // A released animator holds no window alive, started or not.
    _windows.clear();
    _forgetWindows();
}

void InfoWindowAnimatorBase::_doStart() {
    for (const auto& window : _windows) {
        if (!window->isPlaceholder()) {
            window->show();
        }
    }
    _doUpdate(0.0f);
    _start();
}

void InfoWindowAnimatorBase::_doStop() {
    _stop();
    _forgetWindows();
    if (_hideAtStop) {
        for (const auto& window : _windows) {
            if (!window->isPlaceholder()) {
                window->hide();
            }
        }
    }
    _windows.clear();
}

}  // namespace orvex::app::api::gui::animation
