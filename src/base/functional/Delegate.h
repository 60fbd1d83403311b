#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace orvex::base::functional {

/// The source of delegate numbers.
struct DelegateHandle {
    /// The number of the delegate made last.
    static inline std::atomic<std::uint64_t> _Handle{0};
    /// Stands for no delegate.
    static constexpr std::uint64_t _Empty = 0;
};

template <class Signature>
class Delegate;

/// A callable with an identity. It is always held by shared pointer, and two pointers name the same
/// listener exactly when they point to the same delegate.
template <class Result, class... Args>
class Delegate<Result(Args...)> {
public:
    explicit Delegate(std::function<Result(Args...)> function)
        : _function(std::move(function)), _handle(++DelegateHandle::_Handle) {}

    Delegate(const Delegate&) = delete;
    Delegate& operator=(const Delegate&) = delete;

    Result operator()(Args... args) const { return _function(std::forward<Args>(args)...); }

    std::uint64_t getHandle() const { return _handle; }

    /// Tells dispatchers that what the callable refers to is gone. Unlike a removal this holds at
    /// once, also for a delivery under way, and for good.
    void disarm() { _isArmed = false; }
    bool isArmed() const { return _isArmed; }

private:
    std::function<Result(Args...)> _function;
    std::uint64_t _handle;
    std::atomic<bool> _isArmed{true};
};

}  // namespace orvex::base::functional
