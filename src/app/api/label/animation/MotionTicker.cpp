#include "app/api/label/animation/MotionTicker.h"

#include <utility>

#include "app/IAppEngine.h"

namespace orvex::app::api::label::animation {

void MotionTicker::add(ITickedMotion& motion) {
    if (motion._tickerSlot != kOut) {
        return;
    }
    // What memory is too short for adds nothing: a motion is in only with its slot, and the
    // ticker listens whenever one is in.
    if (!_update) {
        _update = _engine.subscribe(AppEngineEventType::Update, this, &MotionTicker::_tick);
    }
    _motions.push_back(&motion);
    motion._tickerSlot = _motions.size() - 1;
    ++_count;
}

void MotionTicker::remove(ITickedMotion& motion) {
    const std::size_t slot = std::exchange(motion._tickerSlot, kOut);
    if (slot == kOut) {
        return;
    }
    --_count;
    if (_ticking) {
        _motions[slot] = nullptr;
        return;
    }
    ITickedMotion* last = _motions.back();
    _motions.pop_back();
    if (last != &motion) {
        _motions[slot] = last;
        last->_tickerSlot = slot;
    }
    if (_count == 0) {
        _update.reset();
    }
}

bool MotionTicker::contains(const ITickedMotion& motion) const {
    return motion._tickerSlot != kOut;
}

void MotionTicker::_tick() {
    _ticking = true;
    // Motions that join now wait for the next frame.
    const std::size_t end = _motions.size();
    for (std::size_t i = 0; i < end; ++i) {
        if (ITickedMotion* motion = _motions[i]) {
            motion->onUpdate();
        }
    }
    _ticking = false;
    _compact();
}

void MotionTicker::_compact() {
    std::size_t kept = 0;
    for (ITickedMotion* motion : _motions) {
        if (motion) {
            motion->_tickerSlot = kept;
            _motions[kept++] = motion;
        }
    }
    _motions.resize(kept);
    if (_count == 0) {
        _update.reset();
    }
}

}  // namespace orvex::app::api::label::animation
