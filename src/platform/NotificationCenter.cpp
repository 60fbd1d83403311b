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
    std::erase_if(_observers, [](const auto& other) { return other.expired(); });
    auto observer =
        std::make_shared<Observer>(Observer{std::string(name), sender, std::move(callback)});
    _observers.push_back(observer);
    return Observation(std::move(observer));
}

void NotificationCenter::post(std::string_view name, const void* sender) const {
    // A copy, as callbacks add and remove observers.
    for (const auto& added : std::vector(_observers)) {
        const std::shared_ptr<Observer> observer = added.lock();
        if (observer && observer->name == name &&
            (!observer->sender || observer->sender == sender)) {
            observer->callback({name, sender});
        }
    }
}

}  // namespace orvex::platform
