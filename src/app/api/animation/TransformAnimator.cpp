/*
 * Plays keys against the steady clock. Each step adds the real time since the last one, lets the
 * current key place the node, runs the constraintors and then updates the transform. Time left
 * over when a key ends is carried into the next. The engine subscription exists only while the
 * status is Playing.
 */
#include "app/api/animation/TransformAnimator.h"

#include <utility>

#include "app/IAppEngine.h"
#include "app/api/animation/KeyTransform.h"
#include "app/api/animation/NodeConstraintor.h"
#include "base/toolkit/Clock.h"

namespace orvex::app::api::animation {

using base::toolkit::Clock;
using std::chrono::milliseconds;
using Announcement = TransformAnimatorEventType;
using Status = TransformAnimatorStatus;

// stop is final, so calling it here cannot miss an override. An animator that is still playing
// announces Stopped.
TransformAnimatorBase::~TransformAnimatorBase() {
    stop();
}

void TransformAnimatorBase::start() {
    if (isPlaying()) {
        return;
    }
    // Throws on an empty list before any state has changed.
    _currentKey = _keys.at(0);
    _keyIndex = 0;
    _currentKey->setNode(_node);
    resetTime();
    _changeStatus(Status::Playing, Announcement::Started);
}

void TransformAnimatorBase::pause() {
    if (isPlaying()) {
        _changeStatus(Status::Paused, Announcement::Paused);
    }
}

void TransformAnimatorBase::resume() {
    if (_status == Status::Paused) {
        // Restarts the step clock, so the time spent paused is not played.
        _lastStep = Clock::SteadyNow();
        _changeStatus(Status::Playing, Announcement::Resumed);
    }
}

void TransformAnimatorBase::stop() {
    if (isPlaying()) {
        _changeStatus(Status::Stopped, Announcement::Stopped);
    }
}

void TransformAnimatorBase::addKeyTransform(std::shared_ptr<IKeyTransform> key) {
    _keys.push_back(std::move(key));
}

void TransformAnimatorBase::addConstraintor(std::shared_ptr<INodeConstraintor> constraintor) {
    _constraintors.push_back(std::move(constraintor));
}

void TransformAnimatorBase::resetTime() {
    _elapsed = milliseconds(_timeOffset);
    _lastStep = Clock::SteadyNow();
}

std::uint32_t TransformAnimatorBase::getElapsedTime() const {
    return static_cast<std::uint32_t>(std::chrono::floor<milliseconds>(_elapsed).count());
}

void TransformAnimatorBase::_doUpdate() {
    if (!isPlaying()) {
        return;
    }
    const auto now = Clock::SteadyNow();
    _elapsed += now - std::exchange(_lastStep, now);
    // The animator holds its own reference to the current key, so clearing the list during play
    // lets that key finish first.
    if (!_applyKey()) {
        return;
    }
    // With keys of 500 and 300 ms and 520 ms elapsed, the second key begins and is applied at 20
    // ms within this same step. At 850 ms it is applied at 350, past its end, and play stops.
    if (++_keyIndex < _keys.size()) {
        _advanceKey();
        if (getElapsedTime() < _currentKey->getDuration()) {
            // A passive animator cannot count on a next frame to begin the key.
            if (getElapsedTime() > 0 || !_engine) {
                _applyKey();
            }
            return;
        }
        _applyKey();
    }
    stop();
}

bool TransformAnimatorBase::_applyKey() {
    const bool ended = _currentKey->animate(getElapsedTime());
    // Constraintors run between the key and the update, so listeners see only the corrected
    // placement.
    for (const auto& constraintor : _constraintors) {
        constraintor->constraint(_node);
    }
    _updater.update(_node);
    return ended;
}

void TransformAnimatorBase::_advanceKey() {
    const auto enterKey = [this] {
        // A key may end early, when its longest channel is switched off.
        _elapsed -=
            std::min<std::chrono::nanoseconds>(milliseconds(_currentKey->getDuration()), _elapsed);
        _currentKey = _keys[_keyIndex];
    };
    enterKey();
    // Keys that a long frame covers whole are passed over without being applied. The key finally
    // reached starts from where the node stands now.
    while (_keyIndex + 1 < _keys.size() && getElapsedTime() >= _currentKey->getDuration()) {
        ++_keyIndex;
        enterKey();
    }
    _currentKey->setNode(_node);
}

void TransformAnimatorBase::_changeStatus(Status status, Announcement announcement) {
    _status = status;
    _update.reset();
    if (_engine && isPlaying()) {
        _update =
            _engine->subscribe(AppEngineEventType::Update, this, &TransformAnimatorBase::_doUpdate);
    }
    // Announced last, so a listener finds the new status and subscription already in place.
    dispatch(base::event::Event(this, announcement));
}

void TransformAnimator::start() {
    // Without this check, a second start during play would take an extra step below.
    if (isPlaying()) {
        return;
    }
    TransformAnimatorBase::start();
    if (getElapsedTime() > 0) {
        _doUpdate();
    }
}

}  // namespace orvex::app::api::animation
