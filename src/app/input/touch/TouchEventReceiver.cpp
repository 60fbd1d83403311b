/*
 * Routes the host's touch events to the views and offers them to each view's listeners. A
 * touch-down picks the view under it, and later events of that finger stay with that view even
 * outside its viewport. Listeners are asked in order until one takes the event. `pointMoved` only
 * stores a position; `moveEventOccured` then offers the stored moves, once per view. A lift is
 * offered before the finger is forgotten, and the last lift takes the focus from the views.
 */
#include "app/input/touch/TouchEventReceiver.h"

#include <algorithm>
#include <ranges>
#include <utility>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/ITouchEventListeningUi.h"
#include "math/Truncate.h"
#include "view/IRenderView.h"
#include "view/IRenderViewTouchManager.h"

namespace orvex::app::input::touch {

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

bool stampsInSeconds(const AppInfo& appInfo) {
    return appInfo.systemInfo.osType == OsType::Ios;
}

}  // namespace

TouchEventReceiver::TouchEventReceiver(IAppEngine* engine)
    : _engine(engine),
      _timeStampToMS(stampsInSeconds(engine->getAppInfo()) ? kMillisecondsPerSecond : 1.0) {}

TouchEventReceiver::~TouchEventReceiver() {
    resetAll();
}

void TouchEventReceiver::eventOccured(TouchEventPhase phase, TouchId id, float x, float y,
                                      double stamp) {
    // A listener may release the last outside share of this object; this one keeps it alive until
    // the call is done.
    const auto keepAlive = weak_from_this().lock();
    const TouchPoint point = _makePoint(phase, id, x, y, stamp);
    if (isLift(phase)) {
        _endTouch(point);
    } else if (const Receiver receiver = _updateTouch(point)) {
        _offer(*receiver, phase, id);
    } else if (phase == TouchEventPhase::Began) {
        // Only a touch-down can claim a view. A move of a finger without one is dropped, and a
        // repeated touch-down of a finger that has one is handled above as an update.
        _beginTouch(point);
    }
}

void TouchEventReceiver::pointMoved(TouchId id, float x, float y, double stamp) {
    if (const auto receiver = _updateTouch(_makePoint(TouchEventPhase::Moved, id, x, y, stamp))) {
        receiver->moved = true;
    }
}

void TouchEventReceiver::moveEventOccured() {
    const auto keepAlive = weak_from_this().lock();
    for (const Receiver& receiver : std::vector(_receivers)) {
        // Cleared before the offer, so a move stored while listeners run is kept for the next
        // call.
        if (std::exchange(receiver->moved, false)) {
            _offer(*receiver, TouchEventPhase::Moved, kMoveBatchId);
        }
    }
}

math::Vector2f TouchEventReceiver::getTouchPoint(TouchId id) const {
    const Receiver receiver = _findReceiverOf(id);
    return receiver ? receiver->touchPoints.at(id)->getPosition() : kNoPosition;
}

void TouchEventReceiver::addRenderView(const std::shared_ptr<view::IRenderView>& view) {
    ReceiverInfo& receiver = _findOrAddReceiver(view->getName());
    // A live view is not replaced. If it has gone, or listeners were added before any view, the
    // entry takes the new view and keeps its listeners.
    if (receiver.view.expired()) {
        receiver.view = view;
    }
}

void TouchEventReceiver::removeReceiverInfo(const std::string& viewName) {
    const auto found = std::ranges::find(_receivers, viewName, &ReceiverInfo::viewName);
    if (found != _receivers.end()) {
        // Emptied as well, which ends an offer that is under way.
        **found = {};
        _receivers.erase(found);
    }
}

void TouchEventReceiver::addListeningUi(const std::string& viewName,
                                        const std::shared_ptr<api::ITouchEventListeningUi>& ui) {
    _findOrAddReceiver(viewName).listeners.push_back(ui);
}

void TouchEventReceiver::resetAll() {
    // Makes an `_offer` that is under way stop once the listener that led here returns.
    ++_resetCount;
    _touches.clear();
    // By index and without copies, since a pause and a stop reset touches whatever memory is
    // left; what is told may still add and remove receivers and listeners.
    for (std::size_t i = 0; i < _receivers.size(); ++i) {
        const Receiver receiver = _receivers[i];
        receiver->touchPoints.clear();
        receiver->moved = false;
        for (std::size_t j = 0; j < receiver->listeners.size(); ++j) {
            if (const auto ui = receiver->listeners[j].lock()) {
                ui->resetTouchEvents();
            }
        }
    }
}

TouchPoint TouchEventReceiver::convertToViewRectLocalPoint(
    TouchPoint point, const base::toolkit::RectangleI& rectangle) {
    point.x -= static_cast<float>(rectangle.x);
    point.y -= static_cast<float>(rectangle.y);
    return point;
}

TouchPoint TouchEventReceiver::_makePoint(TouchEventPhase phase, TouchId id, float x, float y,
                                          double stamp) const {
    // A stamp of 12.5 in seconds becomes 12500; one already in milliseconds is unchanged.
    const double time = stamp * _timeStampToMS;
    return {.phase = phase, .x = x, .y = y, .id = id, .time = time, .beginTime = time};
}

void TouchEventReceiver::_beginTouch(const TouchPoint& point) {
    // Counted even if no view is hit, so a second finger that lands on a view does not pass for a
    // lone one and take the focus.
    _touches.insert(point.id);
    const Receiver receiver = _findReceiverAt(point.getPosition());
    if (!receiver) {
        return;
    }
    const auto view = receiver->view.lock();
    const TouchPoint local = convertToViewRectLocalPoint(point, view->getViewport().getRectangle());
    receiver->touchPoints[point.id] = std::make_shared<TouchPoint>(local);
    _offer(*receiver, TouchEventPhase::Began, point.id);

    // Checked after the offer, since a listener may have reset the touches or removed the view,
    // and focus is then not given.
    if (_touches.size() == 1 && receiver->touchPoints.contains(point.id)) {
        view->getRenderViewTouchManager()->setFocus(true, local.getPosition());
    }
}

void TouchEventReceiver::_endTouch(const TouchPoint& point) {
    // After a reset the fingers are unknown, so their lifts are neither offered nor drop the focus
    // again.
    if (!_touches.contains(point.id)) {
        return;
    }
    math::Vector2f position = point.getPosition();
    if (const Receiver receiver = _updateTouch(point)) {
        // Now relative to the view, unlike the host's position above. Read before the offer, which
        // may remove the touch.
        position = getTouchPoint(point.id);
        _offer(*receiver, point.phase, point.id);
        receiver->touchPoints.erase(point.id);
    }
    _touches.erase(point.id);
    if (_touches.empty()) {
        _dropFocus(position);
    }
}

TouchEventReceiver::Receiver TouchEventReceiver::_updateTouch(const TouchPoint& point) {
    const Receiver receiver = _findReceiverOf(point.id);
    if (!receiver) {
        return nullptr;
    }
    const auto view = receiver->view.lock();
    if (!view) {
        // The view has gone, so its entry goes too, with its listeners and its other touches.
        std::erase(_receivers, receiver);
        return nullptr;
    }
    TouchPoint& stored = *receiver->touchPoints.at(point.id);
    // A new point carries its own time as `beginTime`, so the old value must be carried over. Down
    // at 1000 and moved at 1040 gives a time of 1040 and a begin of 1000.
    const double beginTime = stored.beginTime;
    stored = convertToViewRectLocalPoint(point, view->getViewport().getRectangle());
    stored.beginTime = beginTime;
    return receiver;
}

void TouchEventReceiver::_offer(const ReceiverInfo& receiver, TouchEventPhase phase,
                                TouchId id) const {
    // Copying the map keeps the set of fingers steady if a listener causes a reset. The points
    // themselves are shared, so later updates show through.
    const TouchPoints points = receiver.touchPoints;
    // After a reset the touch is void, and the remaining listeners would never see it end.
    const std::uint32_t resetCount = _resetCount;
    for (std::size_t i = 0; i < receiver.listeners.size() && _resetCount == resetCount; ++i) {
        const auto ui = receiver.listeners[i].lock();
        if (ui && ui->onTouchEvent(phase, id, points)) {
            return;
        }
    }
}

void TouchEventReceiver::_dropFocus(const math::Vector2f& position) const {
    // Copied because a focus change may alter the engine's list of views.
    for (const auto& view : std::vector(_engine->getRenderViews())) {
        if (!view->isReleasing()) {
            view->getRenderViewTouchManager()->setFocus(false, position);
        }
    }
}

TouchEventReceiver::Receiver TouchEventReceiver::_findReceiverAt(
    const math::Vector2f& position) const {
    const base::toolkit::PointI pixel(math::truncateTo<int>(position.x),
                                      math::truncateTo<int>(position.y));
    // Walked from the last added, so where viewports overlap the later entry gets the touch.
    // Entries that have only listeners are passed over.
    for (const Receiver& receiver : std::views::reverse(_receivers)) {
        const auto view = receiver->view.lock();
        if (view && view->isValid() && view->getViewport().getRectangle().containPoint(pixel)) {
            return receiver;
        }
    }
    return nullptr;
}

TouchEventReceiver::Receiver TouchEventReceiver::_findReceiverOf(TouchId id) const {
    const auto found = std::ranges::find_if(
        _receivers, [id](const Receiver& receiver) { return receiver->touchPoints.contains(id); });
    return found != _receivers.end() ? *found : nullptr;
}

TouchEventReceiver::ReceiverInfo& TouchEventReceiver::_findOrAddReceiver(
    const std::string& viewName) {
    const auto found = std::ranges::find(_receivers, viewName, &ReceiverInfo::viewName);
    if (found != _receivers.end()) {
        return **found;
    }
    // The entry lives in its own shared allocation, so the returned reference survives growth of
    // `_receivers`.
    ReceiverInfo& added = *_receivers.emplace_back(std::make_shared<ReceiverInfo>());
    added.viewName = viewName;
    return added;
}

}  // namespace orvex::app::input::touch
