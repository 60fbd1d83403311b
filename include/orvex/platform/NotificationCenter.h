#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::platform {

/// Valid only during the call that it is passed to.
struct Notification {
    std::string_view name;
    /// Who posted it, for comparison only. May be null.
    const void* sender = nullptr;
};

/// Carries named announcements to whoever observes them, at once and in the order in which the
/// observers were added. UI thread only.
///
/// Where memory is too short, `addObserver` throws `std::bad_alloc` as the standard containers do,
/// having added nothing; the next call tries again. A post and an `Observation` need no memory of
/// their own.
class NotificationCenter {
    struct Observer;

public:
    using Callback = std::function<void(const Notification&)>;

    /// Observes for as long as it lives. It may be ended or destroyed during a delivery.
    class Observation {
    public:
        Observation() = default;
        Observation(Observation&&) = default;
        Observation& operator=(Observation&&) = default;

        void remove() { _observer.reset(); }
        explicit operator bool() const { return _observer != nullptr; }

    private:
        friend class NotificationCenter;
        explicit Observation(std::shared_ptr<Observer> observer) : _observer(std::move(observer)) {}

        std::shared_ptr<Observer> _observer;
    };

    /// The centre that the framework posts to.
    static NotificationCenter& Default();

    /// Observes one name from one sender, or from all if `sender` is null.
    [[nodiscard]] Observation addObserver(std::string_view name, const void* sender,
                                          Callback callback);

    /// Calls the observers before it returns. `sender` may be null. It allocates nothing of its
    /// own; what an observer throws comes out of it.
    void post(std::string_view name, const void* sender) const;

private:
    void _dropEnded() const noexcept;

    mutable std::vector<std::weak_ptr<Observer>> _observers;
    /// How many deliveries are running, one inside another's observer.
    mutable int _posting = 0;
};

}  // namespace orvex::platform
