#pragma once

#include <cstddef>
#include <vector>

#include "app/AppFwd.h"
#include "base/event/Subscription.h"

namespace orvex::app::api::label::animation {

/// What the ticker drives: a motion that advances once a frame while it runs.
class ITickedMotion {
public:
    virtual ~ITickedMotion() = default;
    virtual void onUpdate() = 0;

private:
    friend class MotionTicker;
    std::size_t _tickerSlot = static_cast<std::size_t>(-1);
};

/// Advances the running motions of a view's labels on the engine's update event, through one
/// listener of its own: a motion joins and leaves in constant time, however many run. Frame thread
/// only.
class MotionTicker {
public:
    explicit MotionTicker(IAppEngine& engine) : _engine(engine) {}
    MotionTicker(const MotionTicker&) = delete;
    MotionTicker& operator=(const MotionTicker&) = delete;

    /// Nothing for a motion that is in already.
    void add(ITickedMotion& motion);
    /// Nothing for a motion that is not in. A motion may leave while the motions advance.
    void remove(ITickedMotion& motion);
    bool contains(const ITickedMotion& motion) const;
    std::size_t size() const { return _count; }

private:
    static constexpr std::size_t kOut = static_cast<std::size_t>(-1);

    void _tick();
    void _compact();

    IAppEngine& _engine;
    /// Holes, where motions left during a tick, are closed after it.
    std::vector<ITickedMotion*> _motions;
    std::size_t _count = 0;
    bool _ticking = false;
    base::event::Subscription _update;
};

}  // namespace orvex::app::api::label::animation
