#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/IAppEngine.h"
#include "app/api/ApiObjectBase.h"
#include "app/api/animation/IAnimator.h"
#include "base/command/Command.h"
#include "base/event/Subscription.h"
#include "base/toolkit/TimeInterpolator.h"

namespace orvex::app::api::animation {

/// What every animator does with its clock: it samples an eased progress from 0 to 1 once a frame,
/// hands it to `_doUpdate`, and plays `repeatCount` cycles before it stops by itself. It listens to
/// the engine's frames only while it runs, so an idle animator costs nothing and lets the map rest.
/// Frame thread only.
template <class I>
class AnimatorBase : public ApiObjectBase<I> {
public:
    using Completion = IAnimator::Completion;
    using Clock = base::toolkit::TimeInterpolatorT<float>;

    AnimatorBase(IAppEngine* engine, view::IRenderView* renderView, std::string id,
                 const InterpolationData& data)
        : ApiObjectBase<I>(engine, renderView, std::move(id)),
          _repeatCount(std::max(data.repeatCount, 1)) {
        _clock.setOption({.duration = data.duration,
                          .startValue = 0.0f,
                          .endValue = 1.0f,
                          .method = data.method});
    }

    void start(Completion completion) override {
        if (!this->isEnable() || !_isValid() || _started) {
            return;
        }
        _clock.start();
        _repeatCounter = 0;
        _started = true;
        _complete = false;
        _listen();
        _doStart();
        _completion = std::move(completion);
        if (this->_engine) {
            this->_engine->needDrawing();
        }
    }

    void stop() override {
        if (!_started) {
            return;
        }
        _started = false;
        _update.reset();
        _doStop();
        _clock.stop();
        if (_completion && *_completion && this->_engine) {
            auto command = std::make_shared<base::command::Command>();
            command->setTask(_completion);
            this->_engine->invoke(command);
        }
    }

    bool isStart() const override { return _started; }
    bool getComplete() const override { return _complete; }

protected:
    virtual void _doStart() = 0;
    virtual void _doStop() = 0;
    /// `progress` runs from 0 to 1 in each cycle, eased.
    virtual void _doUpdate(float progress) = 0;
    virtual bool _isValid() const = 0;
    /// Before cycle `cycle` (from 1) begins; the clock is stopped then.
    virtual void _changeInterpolationDataAtRepeat(Clock& /*clock*/, std::int32_t /*cycle*/) {}

    void _doRelease() override {
        stop();
        _update.reset();
    }

    void _doEnable() override {
        if (_started) {
            _listen();
        }
    }

    // The clock runs on meanwhile, so a cycle that has run out ends on the first frame after.
    void _doDisable() override { _update.reset(); }

    Clock _clock;

private:
    void _listen() {
        if (!_update && this->_engine) {
            _update = this->_engine->subscribe(AppEngineEventType::Update, this,
                                               &AnimatorBase::_onUpdate);
        }
    }

    void _onUpdate() {
        const auto result = _clock.getValue();
        _doUpdate(result.value);
        if (result.state == base::toolkit::TimeInterpolatorState::Finished) {
            if (++_repeatCounter < _repeatCount) {
                // A new cycle from now: what the old one ran over is not carried on.
                _clock.stop();
                _changeInterpolationDataAtRepeat(_clock, _repeatCounter);
                _clock.start();
            } else {
                _complete = true;
                stop();
            }
        }
        if (this->_engine) {
            this->_engine->needDrawing();
        }
    }

    base::event::Subscription _update;
    Completion _completion;
    std::int32_t _repeatCount;
    std::int32_t _repeatCounter = 0;
    bool _started = false;
    bool _complete = false;
};

}  // namespace orvex::app::api::animation
