/*
 * Keeps the state of a view: its rect, the name that goes with its engine calls, and the callbacks
 * that wait for a camera move. A new rect is stored only once `_passViewport` has taken it.
 * `_awaitCamera` queues a callback under a number of its own; `_finishCamera` takes off and runs
 * either the oldest or the one with a given number, while `onDisconnected` drops them unrun.
 */
#include <orvex/maps/ViewBase.h>

#include <algorithm>
#include <utility>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/GestureSwitchProtocol.h"

namespace orvex::maps {

using bridge::GestureSwitchProtocol;

namespace {

/// In points.
constexpr double kShortestSide = 1;

}  // namespace

ViewBase::ViewBase(MapType type, std::string viewName, const Rect& viewRect,
                   std::shared_ptr<bridge::EngineInterfaceProtocol> engineInterface)
    : _viewRect(viewRect),
      _viewName(std::move(viewName)),
      _mapType(type),
      _engineInterface(std::move(engineInterface)) {}

ViewBase::~ViewBase() = default;

void ViewBase::setViewRect(const Rect& rect) {
    if (rect == _viewRect) {
        return;
    }
    // A side below 1 is raised to 1: a rect of 0 by 300 is passed on, and stored, as 1 by 300.
    const Rect kept{rect.x, rect.y, std::max(rect.width, kShortestSide),
                    std::max(rect.height, kShortestSide)};
    if (_passViewport(kept)) {
        _viewRect = kept;
    }
}

void ViewBase::setGestureEnable(GestureType type, bool enable) {
    detail::DoOrDrop("ViewBase::setGestureEnable", [&] {
        // Every type but `Map` takes the panorama's name, `MapType::Wayscape` among them.
        const std::string_view protocol = _mapType == MapType::Map
                                              ? GestureSwitchProtocol::kMapName
                                              : GestureSwitchProtocol::kPanoramaName;
        if (const auto manager = _engineInterface->fetch<GestureSwitchProtocol>(protocol)) {
            manager->setGestureEnable(enable, type, _viewName);
        }
    });
}

std::function<void()> ViewBase::_awaitCamera(CameraCallback callback) {
    if (!callback) {
        return {};
    }
    const std::uint64_t request = ++_cameraRequests;
    // Built before the callback is queued, so that running out of memory here leaves nothing
    // waiting. It holds the view weakly and does nothing once that is gone.
    std::function<void()> untaken = [view = weak_from_this(), request] {
        if (const auto self = view.lock()) {
            self->_finishCamera(request);
        }
    };
    _cameraCallbacks.emplace_back(request, std::move(callback));
    return untaken;
}

// Takes back the newest entry, so it undoes an `_awaitCamera` only while nothing else has been
// queued since. An empty callback adds no entry, and must not be taken back.
void ViewBase::_forgetCamera() noexcept {
    if (!_cameraCallbacks.empty()) {
        _cameraCallbacks.pop_back();
    }
}

void ViewBase::onDisconnected() noexcept {
    // A waiting callback may well hold this view, and would keep it for ever. They go from a list
    // of their own, as the last may take the view with it.
    std::list<std::pair<std::uint64_t, CameraCallback>>().swap(_cameraCallbacks);
}

void ViewBase::_finishCamera() {
    if (_cameraCallbacks.empty()) {
        return;
    }
    // Off the queue first, as it may well ask for the next move.
    const CameraCallback callback = std::move(_cameraCallbacks.front().second);
    _cameraCallbacks.pop_front();
    callback();
}

// With 1, 2 and 3 waiting, a call for 2 leaves 1 and 3; a second call for 2 finds nothing, so no
// callback runs twice.
void ViewBase::_finishCamera(std::uint64_t request) {
    const auto waiting = std::ranges::find(_cameraCallbacks, request,
                                           &std::pair<std::uint64_t, CameraCallback>::first);
    if (waiting == _cameraCallbacks.end()) {
        return;
    }
    const CameraCallback callback = std::move(waiting->second);
    _cameraCallbacks.erase(waiting);
    callback();
}

}  // namespace orvex::maps
