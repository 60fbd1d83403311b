#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/api/gui/component/Bitmap.h"
#include "base/event/Subscription.h"
#include "base/toolkit/Timer.h"

namespace orvex::app::api::gui::component {

/// Plays equally sized frames by writing each over its room in the panel's texture; the atlas is
/// never packed again for it. It raises `AnimationStarted`, `AnimationStopped`, `AnimationPaused`
/// and `AnimationResumed`. With fewer than two frames it does not play. Frame thread only.
class AnimationBitmap final : public Bitmap {
public:
    AnimationBitmap(GuiBase* owner, std::string id);

    /// The first frame becomes the picture.
    void setAnimation(const std::vector<Image>& frames);
    void setFrameInterval(std::uint32_t milliseconds) { _frameInterval = milliseconds; }

    /// How many times the frames are played; 0, or a value with the top bit set, plays forever.
    void setRepeatCount(std::uint32_t count);

    /// On a running animation, raises `AnimationResumed` and keeps the frame.
    void start();
    void pause();
    void resume();
    void stop();
    bool isStarted() const { return _started; }
    bool isPaused() const { return _paused; }

    void _setFireEvent(bool fire) { _fireEvents = fire; }

    void onUpdate();

    void release() override;

protected:
    void _initializeEvents() override;

private:
    bool _isPlayable() const { return _frames.size() >= 2; }
    bool _repeatsUsedUp() const { return _repeatCount - 1 < _repeatsDone; }
    void _listen();
    void _fire(const event::GuiApplicationEvent& event);

    base::toolkit::MillisecondTimer _timer;
    base::event::Subscription _update;
    std::vector<Image> _frames;
    std::uint32_t _frameInterval = 33;
    std::uint64_t _nextFrameTime = 0;
    std::uint32_t _frameIndex = 0;
    std::uint32_t _frameCount = 0;
    std::uint32_t _repeatCount = 4;
    std::uint32_t _repeatsDone = 0;
    event::GuiApplicationEvent _startedEvent;
    event::GuiApplicationEvent _stoppedEvent;
    event::GuiApplicationEvent _pausedEvent;
    event::GuiApplicationEvent _resumedEvent;
    bool _started = false;
    bool _paused = false;
    bool _fireEvents = true;
    /// Whether an update has said that the panel is hidden, since it was last found shown.
    bool _saidHidden = false;
};

}  // namespace orvex::app::api::gui::component
