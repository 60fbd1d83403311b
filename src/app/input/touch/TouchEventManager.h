#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "app/AppFwd.h"
#include "app/input/touch/ITouchEventManager.h"
#include "base/concurrency/Spinlock.h"
#include "base/event/EventDispatcherBase.h"
#include "base/toolkit/Rectangle.h"

namespace orvex::app::input::touch {

/// A place that has been tapped in the course of one gesture.
struct TapPoint {
    bool used = false;
    TouchId touchId = -1;
    std::int16_t hitCount = 0;
    math::Vector2f position;
};

/// In order of first use; the used ones come first.
using TapPoints = std::array<TapPoint, 10>;

/// Adds the recognizers' side to the readers'.
class TouchEventManager final : public base::event::EventDispatcherBase<ITouchEventManager> {
public:
    using StateMap = std::map<GestureType, RecognizerState>;

    /// Neither is owned, and either may be null.
    TouchEventManager(IAppEngine* engine, view::IRenderView* renderView)
        : _engine(engine), _renderView(renderView) {}

    bool isProcessing(GestureType type) override;
    const EventInfo& getEventInfo() const override { return _info; }
    GestureType getTapType() const override { return _tapType; }
    void getLock() override { _lock.lock(); }
    void releaseLock() override { _lock.unlock(); }
    bool isFirstTouchStarted() const override { return _firstTouchStarted; }
    bool isFirstTouchEnded() const override { return _firstTouchEnded; }
    math::Vector2f getFirstTouchPoint() const override;
    void finishRead() override;
    void clearSucceeded() override;
    void pause() override {}
    void resume() override {}

    /// `Cancelled` for a gesture that no recognizer has reported on.
    RecognizerState getState(GestureType type) const;
    bool isStarted(GestureType type) const { return getState(type) == RecognizerState::Started; }
    bool isFinished(GestureType type) const { return getState(type) == RecognizerState::Finished; }
    const StateMap& getStateMap() const { return _states; }
    base::toolkit::RectangleI getViewport() const;

    // These take the lock themselves.

    void setState(GestureType type, RecognizerState state);
    void resetAll();

    /// Publishes a tap. A one-finger single tap is also announced on the view, and so to the host,
    /// which may do anything before this returns. Throws `std::logic_error` if `type` is no tap.
    void setTapPos(const TapPoints& taps, GestureType type);

    /// `time` is the host's stamp, in milliseconds.
    void initPan(const math::Vector2f& start, double time);
    void addPan(const math::Vector2f& step, double time);
    void initLongTapAndDrag(const math::Vector2f& start);
    void addLongTapAndDrag(const math::Vector2f& step);
    void initZoom(float distance, const math::Vector2f& center);
    void addZoom(float distance, const math::Vector2f& center);

    /// `angle` and `tilt` are sums since the start, not steps.
    void initRotation(const math::Vector2f& center, float distance);
    void addRotation(float angle, const math::Vector2f& center, float distance);
    void initTilt(const math::Vector2f& center);
    void addTilt(float tilt);

    // The caller of these holds the lock.

    void setTouchCenterPosLocked(const math::Vector2f& center) { _info.touchCenter = center; }
    void resetTouchCenterPosLocked() { _info.touchCenter = kNoPosition; }
    void setTouchPointCount(std::int16_t count) { _info.touchPointCount = count; }
    void startFirstTouch(TouchId id);
    void endFirstTouch(TouchId id, const TouchPoint& point);
    void finishWrite() override { ++_info.updateCount; }

private:
    /// How much of a pan or a drag the readers have been told of.
    struct Reported {
        /// A gesture under way always has news; a finished one once, and only if it has moved on.
        bool takeNews(bool underWay, bool finished, const math::Vector2f& gestureStart,
                      const math::Vector2f& gestureDelta);

        math::Vector2f start = kNoPosition;
        math::Vector2f delta;
    };

    bool _hasTap(GestureType type) const;

    IAppEngine* _engine;
    view::IRenderView* _renderView;

    /// Against a reader on a thread other than the frame thread, where the recognizers write.
    base::concurrency::Spinlock _lock;
    EventInfo _info;
    StateMap _states;
    GestureType _tapType = GestureType::None;
    Reported _reportedPan;
    Reported _reportedDrag;

    bool _firstTouchStarted = false;
    bool _firstTouchEnded = false;
    std::optional<TouchId> _firstTouchId;
    math::Vector2f _firstTouchEndPosition;
};

}  // namespace orvex::app::input::touch
