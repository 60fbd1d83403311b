/*
 * Numbers the platform's touches, converts them to pixel positions and posts them to the engine as
 * one command per batch. Each dispatch first settles a reset left over from an earlier failure, so
 * that it is queued ahead of the new touches. Begins and lifts may add or remove entries in the
 * finger list, moves only look them up, and scrolls bypass the list but draw from the same
 * counter. The posted command finds the receiver when it runs, not when it is queued, and does
 * nothing if there is none.
 */
#include "bridge/host/TouchEventConverter.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/input/touch/ITouchEventReceiver.h"
#include "base/command/Command.h"
#include "common/Log.h"

namespace orvex::app::input::touch::ios {

using common::kApiTag;
using platform::TouchPhase;

namespace {

/// The place that the log names for a touch in the wrong phase. It is part of the message.
constexpr char kReportedFile[] = "touch/TouchEventConverter";
constexpr char kReportedFunction[] = "_dispatchMoveEvent";
constexpr int kReportedLine = 97;

/// The engine owns the worker that runs the task, and so outlives it.
template <class Task>
void PostToReceiver(IAppEngine& engine, Task task) {
    // The receiver is looked up inside the command because it may have appeared or gone between
    // posting and running. The task is moved into the command, so it must own the data it needs.
    engine.invokeInputCommand(base::command::MakeCommand([&engine, task = std::move(task)] {
        if (ITouchEventReceiver* receiver = engine.getTouchEventReceiver()) {
            task(*receiver);
        }
    }));
}

void Report(ITouchEventReceiver& receiver, const TouchedPoint& touched) {
    const auto id = static_cast<TouchId>(touched.pointID);
    const auto x = static_cast<float>(touched.point.x);
    const auto y = static_cast<float>(touched.point.y);
    // Moves have their own receiver call, which takes no phase; the other phases go through
    // `eventOccured` with theirs.
    if (touched.type == TouchEventPhase::Moved) {
        receiver.pointMoved(id, x, y, touched.timestamp);
    } else {
        receiver.eventOccured(touched.type, id, x, y, touched.timestamp);
    }
}

}  // namespace

TouchEventConverter::TouchEventConverter(const platform::View& view,
                                         std::shared_ptr<IAppEngine> engine)
    : _view(view), _engine(std::move(engine)) {}

TouchEventConverter::~TouchEventConverter() {
    common::log2Debug(kApiTag, "TouchEventConverter dealloc");
}

void TouchEventConverter::dispatchConvertEvent(const platform::Touches& touches,
                                               const platform::Touches& allTouches,
                                               TouchEventPhase phase) {
    // This must come before `_resetIfOwed`: dropping a stale finger sets the debt, and the reset
    // is then posted ahead of this event's own batch.
    _dropStaleFingers(allTouches);
    _resetIfOwed();
    if (phase == TouchEventPhase::Moved) {
        _dispatchMoveEvent(touches);
    } else if (phase == TouchEventPhase::Began || isLift(phase)) {
        _dispatchOtherEvent(touches, phase);
    }
}

void TouchEventConverter::dispatchPanRecognizerEvent(const platform::Point& point,
                                                     std::uint32_t& pointID,
                                                     TouchEventPhase phase) {
    _resetIfOwed();
    if (phase == TouchEventPhase::Began) {
        // The number is written to the caller's variable, and the later phases of the scroll must
        // pass it back unchanged. With fingers numbered 0 and 1 already, the scroll becomes 2 and
        // cannot be confused with either.
        pointID = _nextPointID++;
    }
    try {
        _post({{phase, pointID, _toPixels(point), platform::Touch::Now()}}, phase);
    } catch (const std::bad_alloc&) {
        // Only a lost lift creates a debt, since it would leave the finger down in the engine. The
        // `|=` keeps a debt that was already there when the lost phase is not a lift.
        _resetOwed |= isLift(phase);
        throw;
    }
}

void TouchEventConverter::_resetIfOwed() {
    if (!_resetOwed) {
        return;
    }
    try {
        PostToReceiver(*_engine, [](ITouchEventReceiver& receiver) { receiver.resetAll(); });
        // Cleared only once the post has returned. If the post throws `std::bad_alloc`, the flag
        // stays set and the next dispatch tries again.
        _resetOwed = false;
    } catch (const std::bad_alloc&) {
        common::log2Error(kApiTag, "the touches are not reset yet: memory is too short");
    }
}

/// A finger that has lifted without our hearing of it would stay down in the engine for good.
void TouchEventConverter::_dropStaleFingers(const platform::Touches& allTouches) {
    // Both conditions are needed: a lifted touch that is still among the event's touches may be
    // about to have its lift dispatched, and it needs its entry and number for that.
    const auto isStale = [&](const Finger& finger) {
        const TouchPhase phase = finger.touch->phase;
        return (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) &&
               std::ranges::find(allTouches, finger.touch) == allTouches.end();
    };
    if (std::erase_if(_fingers, isStale) > 0) {
        _resetOwed = true;
    }
}

void TouchEventConverter::_dispatchOtherEvent(const platform::Touches& touches,
                                              TouchEventPhase phase) {
    const auto ofThese = [&](const Finger& finger) {
        return std::ranges::find(touches, finger.touch) != touches.end();
    };
    try {
        Batch batch;
        for (const auto& touch : touches) {
            // A touch keeps the number it was first given, whatever the phase. With 0 and 1 down,
            // a third finger gets 2; if 1 then lifts, the next new finger gets 3, not 1. `insert`
            // may reallocate the vector, so its returned iterator replaces the old one.
            auto finger = std::ranges::find(_fingers, touch, &Finger::touch);
            if (finger == _fingers.end()) {
                finger = _fingers.insert(finger, {touch, _nextPointID++});
            }
            // The position and timestamp are copied now, so the queued command does not depend on
            // the touch object, which may have changed by the time it runs.
            batch.push_back(_convert(*finger, phase));
        }
        _post(std::move(batch), phase);
    } catch (const std::exception&) {
        common::log2Error(kApiTag, ">>> INVALID TOUCH EVENT");
        // The engine heard none of these: fingers that it does not know are not kept, and one
        // that lifted unheard would stay down in it, so it is reset before the next touch.
        std::erase_if(_fingers, ofThese);
        _resetOwed = true;
        return;
    }
    // The entries go only after the batch is built and posted, because `_convert` needs their
    // numbers.
    if (isLift(phase)) {
        std::erase_if(_fingers, ofThese);
    }
}

// Unlike `_dispatchOtherEvent`, this never numbers a finger: a moved touch that is not in the list
// is skipped silently, and one in another phase is logged and skipped. The batch is posted even
// when nothing is left in it, and a receiver still gets `moveEventOccured`.
void TouchEventConverter::_dispatchMoveEvent(const platform::Touches& touches) {
    Batch batch;
    for (const auto& touch : touches) {
        if (touch->phase != TouchPhase::Moved) {
            common::log2Info(kApiTag, "unreachable code %s %s %d", kReportedFile, kReportedFunction,
                             kReportedLine);
        } else if (const auto finger = std::ranges::find(_fingers, touch, &Finger::touch);
                   finger != _fingers.end()) {
            batch.push_back(_convert(*finger, TouchEventPhase::Moved));
        }
    }
    _post(std::move(batch), TouchEventPhase::Moved);
}

TouchedPoint TouchEventConverter::_convert(const Finger& finger, TouchEventPhase phase) const {
    return {phase, finger.pointID, _toPixels(finger.touch->locationInView(_view)),
            finger.touch->timestamp};
}

platform::Point TouchEventConverter::_toPixels(const platform::Point& point) const {
    // At a screen scale of 3, the point (10, 20) becomes (30, 60).
    return point * _engine->getAppInfo().deviceInfo.display.screenScale;
}

void TouchEventConverter::_post(Batch batch, TouchEventPhase phase) const {
    IAppEngine& engine = *_engine;
    // The command holds the batch and a reference to the engine but not `this`, so it can run
    // after the converter is gone. The receiver passed in is ignored in favour of fresh lookups.
    PostToReceiver(engine, [&engine, batch = std::move(batch), phase](ITouchEventReceiver&) {
        // Each finger is told to the receiver that the engine has at that moment: a listener that
        // hears of one finger may stop the engine, and its receiver goes with it.
        for (const TouchedPoint& touched : batch) {
            ITouchEventReceiver* receiver = engine.getTouchEventReceiver();
            if (!receiver) {
                return;
            }
            Report(*receiver, touched);
        }
        ITouchEventReceiver* receiver = engine.getTouchEventReceiver();
        if (!receiver) {
            return;
        }
        // The closing call follows the reports of the individual fingers: a batch of three moved
        // fingers gives three `pointMoved` calls and one `moveEventOccured`.
        if (phase == TouchEventPhase::Moved) {
            receiver->moveEventOccured();
        } else if (phase == TouchEventPhase::Cancelled) {
            receiver->resetAll();
        }
    });
}

}  // namespace orvex::app::input::touch::ios
