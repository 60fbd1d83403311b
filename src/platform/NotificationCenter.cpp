#include <orvex/platform/NotificationCenter.h>

namespace orvex::platform {

struct NotificationCenter::Observer {
    std::string name;
    const void* sender;
    Callback callback;
};

NotificationCenter& NotificationCenter::Default() {
    // Never destroyed: a container that is a host's static object posts as the process ends.
    static auto* const center = new NotificationCenter;
    return *center;
}

NotificationCenter::Observation NotificationCenter::addObserver(std::string_view name,
                                                                const void* sender,
                                                                Callback callback) {
    _dropEnded();
    auto observer =
        std::make_shared<Observer>(Observer{std::string(name), sender, std::move(callback)});
    _observers.push_back(observer);
    return Observation(std::move(observer));
}

void NotificationCenter::post(std::string_view name, const void* sender) const {
    // By index, without a copy, so that a post allocates nothing. Observers are only appended while
    // a delivery runs, and those that ended are dropped once none runs, so an index keeps its
    // observer. One added during a delivery hears the next post.
    ++_posting;
    struct Done {
        const NotificationCenter& center;
        ~Done() {
            --center._posting;
            center._dropEnded();
        }
    } done{*this};
    const std::size_t count = _observers.size();
    for (std::size_t index = 0; index < count; ++index) {
        const std::shared_ptr<Observer> observer = _observers[index].lock();
        if (observer && observer->name == name &&
            (!observer->sender || observer->sender == sender)) {
            observer->callback({name, sender});
        }
    }
}

void NotificationCenter::_dropEnded() const noexcept {
    if (_posting == 0) {
        std::erase_if(_observers, [](const auto& other) { return other.expired(); });
    }
}

}  // namespace orvex::platform
