#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/AppFwd.h"
#include "app/api/animation/TransformUpdater.h"
#include "base/event/EventDispatcherBase.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api::animation {

class IKeyTransform;
class INodeConstraintor;

enum class TransformAnimatorEventType : std::uint32_t {
    Started = 0,
    Stopped = 1,  ///< By `stop`, or because the last key has ended.
    Paused = 2,
    Resumed = 3,
};

enum class TransformAnimatorStatus : std::uint32_t { Stopped = 0, Playing = 1, Paused = 2 };

/// Plays a list of keys on a node, normally a camera, and has its constraintors correct the node
/// after every step. It goes by the clock: a long frame makes it jump ahead, not slow down. Keys,
/// constraintors and node stay across `stop` and `start`. Frame thread only.
class ITransformAnimator : public base::event::IEventDispatcher {
public:
    /// Plays from the first key, unless it is playing. Throws `std::out_of_range` without keys.
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;

    /// Leaves a paused animator paused.
    virtual void stop() = 0;

    virtual void addKeyTransform(std::shared_ptr<IKeyTransform> key) = 0;
    virtual void clearKeyTransform() = 0;
    virtual void addConstraintor(std::shared_ptr<INodeConstraintor> constraintor) = 0;
    virtual void clearConstraintor() = 0;

    /// Winds the current key back to the time offset.
    virtual void resetTime() = 0;
    virtual void setNode(std::shared_ptr<scene::INode> node) = 0;
    virtual const std::shared_ptr<scene::INode>& getNode() const = 0;
    virtual std::uint32_t getCurrentKeyIndex() const = 0;

    /// Throws `std::out_of_range` if the list has no key at the current index.
    virtual const std::shared_ptr<IKeyTransform>& getCurrentKeyTransform() const = 0;
    virtual TransformAnimatorStatus getStatus() const = 0;

    /// How far into the key `start` and `resetTime` begin, in milliseconds.
    virtual void setTimeOffset(std::uint32_t offset) = 0;

    /// The milliseconds played of the current key.
    virtual std::uint32_t getElapsedTime() const = 0;
};

/// Everything but what makes an animator step.
class TransformAnimatorBase : public base::event::EventDispatcherBase<ITransformAnimator> {
public:
    /// Stops first.
    ~TransformAnimatorBase() override;

    void start() override;
    void pause() override;
    void resume() override;
    void stop() final;
    void addKeyTransform(std::shared_ptr<IKeyTransform> key) override;
    void clearKeyTransform() override { _keys.clear(); }
    void addConstraintor(std::shared_ptr<INodeConstraintor> constraintor) override;
    void clearConstraintor() override { _constraintors.clear(); }
    void resetTime() override;
    void setNode(std::shared_ptr<scene::INode> node) override { _node = std::move(node); }
    const std::shared_ptr<scene::INode>& getNode() const override { return _node; }
    std::uint32_t getCurrentKeyIndex() const override { return _keyIndex; }
    const std::shared_ptr<IKeyTransform>& getCurrentKeyTransform() const override {
        return _keys.at(_keyIndex);
    }
    TransformAnimatorStatus getStatus() const override { return _status; }
    void setTimeOffset(std::uint32_t offset) override { _timeOffset = offset; }
    std::uint32_t getElapsedTime() const override;

    bool isPlaying() const { return _status == TransformAnimatorStatus::Playing; }

protected:
    /// `engine` drives the steps with its update event; without one, the subclass does.
    explicit TransformAnimatorBase(IAppEngine* engine) : _engine(engine) {}

    /// One step, if it is playing.
    void _doUpdate();

private:
    /// Returns whether the current key has ended.
    bool _applyKey();

    /// Goes on to the key in which the elapsed time falls, or else to the last.
    void _advanceKey();
    void _changeStatus(TransformAnimatorStatus status, TransformAnimatorEventType announcement);

    IAppEngine* _engine;
    std::shared_ptr<scene::INode> _node;
    std::vector<std::shared_ptr<IKeyTransform>> _keys;
    std::vector<std::shared_ptr<INodeConstraintor>> _constraintors;
    std::shared_ptr<IKeyTransform> _currentKey;
    std::uint32_t _keyIndex = 0;
    TransformAnimatorStatus _status = TransformAnimatorStatus::Stopped;
    std::uint32_t _timeOffset = 0;

    /// Finer than the keys' milliseconds, so that no frame loses its fraction of one.
    std::chrono::nanoseconds _elapsed{};
    std::chrono::steady_clock::time_point _lastStep;

    TransformUpdater _updater;
    base::event::Subscription _update;
};

/// Steps by itself, once a frame, before the scenes update.
class TransformAnimator final : public TransformAnimatorBase {
public:
    explicit TransformAnimator(IAppEngine* engine) : TransformAnimatorBase(engine) {}

    /// With a time offset, the first step is taken at once.
    void start() override;
};

/// Steps only when its owner says so.
class PassiveTransformAnimator final : public TransformAnimatorBase {
public:
    PassiveTransformAnimator() : TransformAnimatorBase(nullptr) {}

    void update() { _doUpdate(); }
};

}  // namespace orvex::app::api::animation
