/*
 * Plays a list of pictures by writing each over the component's room in the panel's texture on the
 * engine's update event. `start` and `resume` take the `_update` subscription; `pause`, `stop` and
 * `release` drop it. `onUpdate` compares a timer that runs from construction with
 * `_nextFrameTime`, draws, counts finished rounds and stops itself after the last. Set the frames
 * first, since the four controls do nothing with fewer than two.
 */
#include "app/api/gui/component/AnimationBitmap.h"

#include "app/IAppEngine.h"
#include "app/api/gui/GuiBase.h"
#include "common/Log.h"
#include "image/ImageData.h"

namespace orvex::app::api::gui::component {

using event::GuiApplicationEventType;

namespace {

constexpr std::uint32_t kTopBit = 0x80000000u;

}  // namespace

AnimationBitmap::AnimationBitmap(GuiBase* owner, std::string id) : Bitmap(owner, std::move(id)) {
    _timer.start();
    _name = "AnimationBitmap";
    _collisionable = true;
    AnimationBitmap::_initializeEvents();
}

void AnimationBitmap::_initializeEvents() {
    GuiComponentBase::_initializeEvents();
    const std::pair<event::GuiApplicationEvent*, GuiApplicationEventType> events[] = {
        {&_startedEvent, GuiApplicationEventType::AnimationStarted},
        {&_stoppedEvent, GuiApplicationEventType::AnimationStopped},
        {&_pausedEvent, GuiApplicationEventType::AnimationPaused},
        {&_resumedEvent, GuiApplicationEventType::AnimationResumed},
    };
    for (const auto& [event, type] : events) {
        event->sender = this;
        event->setType(type);
        event->setGui(_owner, _owner ? _owner->getName() : std::string());
        event->setRenderView(_owner ? _owner->getRenderView() : nullptr);
        event->setGuiComponentId(_id);
    }
}

void AnimationBitmap::setAnimation(const std::vector<Image>& frames) {
    _frames = frames;
    _frameIndex = 0;
    if (!_frames.empty()) {
        setImage(_frames.front());
    }
    _frameCount = static_cast<std::uint32_t>(_frames.size());
    _repeatsDone = 0;
}

void AnimationBitmap::setRepeatCount(std::uint32_t count) {
    // Zero plays forever: `_repeatsUsedUp` tests `_repeatCount - 1 < _repeatsDone`, and 0 - 1
    // wraps to 0xFFFFFFFF, which no count exceeds. With 4 the test holds once the fourth round is
    // done, as 3 < 4.
    _repeatCount = (count & kTopBit) != 0 ? 0 : count;
    _repeatsDone = 0;
}

void AnimationBitmap::start() {
    if (!_isPlayable()) {
        return;
    }
    _listen();
    const bool wasStarted = _started;
    // After `stop` the run begins again at the first frame; a paused or running one keeps its
    // frame and its round count.
    if (!wasStarted) {
        _frameIndex = 0;
        _repeatsDone = 0;
    }
    _nextFrameTime = _timer.getElapsedTime() + _frameInterval;
    _started = true;
    _fire(wasStarted ? _resumedEvent : _startedEvent);
}

void AnimationBitmap::pause() {
    if (!_isPlayable() || !_update) {
        return;
    }
    // `_started` stays set, which `resume` asks for, and the frame index keeps its place.
    _update.reset();
    _paused = true;
    _fire(_pausedEvent);
}

void AnimationBitmap::resume() {
    if (!_isPlayable() || _update || !_started || !_paused || _repeatsUsedUp()) {
        return;
    }
    _listen();
    _paused = false;
    // Counted from now, so that the time spent paused is not made up by a burst of frames.
    _nextFrameTime = _timer.getElapsedTime() + _frameInterval;
    _fire(_resumedEvent);
}

void AnimationBitmap::stop() {
    if (!_isPlayable()) {
        return;
    }
    _update.reset();
    const bool wasRunning = _started || _paused;
    _started = false;
    if (wasRunning) {
        _fire(_stoppedEvent);
    }
}

void AnimationBitmap::onUpdate() {
    // A hidden panel shows nothing, so its frames wait until it is shown again. Said once for
    // each hiding: the animation keeps listening while it waits.
    if (!_owner || !_owner->isShow()) {
        if (!_saidHidden) {
            common::log2Error(common::kCoreTag, "unreachable code.");
            _saidHidden = true;
        }
        return;
    }
    _saidHidden = false;
    if (static_cast<std::uint64_t>(_timer.getElapsedTime()) < _nextFrameTime) {
        return;
    }
    // Where `isTextureUpdate` answers false the index stays, so the same frame is tried again an
    // interval later.
    if (_owner->isTextureUpdate() && _frameIndex < _frames.size()) {
        _updateTexture(_frames[_frameIndex]);
        ++_frameIndex;
    }
    if (_frameIndex == _frameCount) {
        _frameIndex = 0;
        ++_repeatsDone;
        if (_repeatsUsedUp()) {
            stop();
        }
    }
    // A late frame shortens the next wait; no frame is skipped.
    _nextFrameTime += _frameInterval;
}

void AnimationBitmap::release() {
    Bitmap::release();
    _update.reset();
    _frames.clear();
}

void AnimationBitmap::_listen() {
    if (!_update && _owner && _owner->getEngine()) {
        _update = _owner->getEngine()->subscribe(AppEngineEventType::Update, this,
                                                 &AnimationBitmap::onUpdate);
    }
}

void AnimationBitmap::_fire(const event::GuiApplicationEvent& event) {
    if (_fireEvents) {
        dispatch(event);
    }
}

}  // namespace orvex::app::api::gui::component
