#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/api/PendingBuilds.h"
#include "common/Log.h"

namespace orvex::app::api {

/// Initializes a layer's new objects on the processing thread, and enables those that the layer
/// still holds afterwards; the others are released. One whose initialization or enabling failed
/// (memory ran short) is not kept: the layer forgets its id, so that adding it again makes it
/// again. A member of the layer. Frame thread only.
class AsyncApiObjectInitializer {
public:
    /// Has the layer drop what it holds under an id. Called on the frame thread.
    using Forget = std::function<void(const std::string& id)>;

    AsyncApiObjectInitializer(IAppEngine* engine, Forget forget)
        : _engine(engine), _forget(std::move(forget)) {}

    /// `owner` is the layer's map from id to object, and must outlive this initializer's requests.
    /// `completion` runs whether or not the object was still wanted. Returns a sequence number.
    template <class Map, class T>
    std::uint32_t initializeObject(const Map* owner, std::shared_ptr<T> object,
                                   std::string_view name, base::command::Task completion = {}) {
        return initializeObjects(owner, std::vector{std::move(object)}, name,
                                 std::move(completion));
    }

    /// The same for many, in one request with one completion.
    template <class Map, class T>
    std::uint32_t initializeObjects(const Map* owner, std::vector<std::shared_ptr<T>> objects,
                                    std::string_view name, base::command::Task completion = {}) {
        const auto batch = std::make_shared<const decltype(objects)>(std::move(objects));
        auto build = [batch] {
            for (const auto& object : *batch) {
                object->initialize();
            }
        };
        auto finish = [this, owner, batch, completion = std::move(completion)] {
            for (const auto& object : *batch) {
                _settle(*owner, object);
            }
            if (completion) {
                completion();
            }
        };
        return _builds.start(*_engine, std::move(build), std::move(finish), name);
    }

    /// No completion runs after this. Objects whose build had not begun stay uninitialized.
    void cancelAll() { _builds.cancelAll(); }
    bool isBuilding() const { return !_builds.empty(); }

private:
    /// The id alone does not tell: it may have been given to a new object meanwhile.
    template <class Map, class T>
    void _settle(const Map& owner, const std::shared_ptr<T>& object) {
        const auto held = owner.find(object->getId());
        const bool kept = held != owner.end() && held->second == object;
        if (!object->isInitialize()) {
            // What it had made is released already; nothing may run on what is left.
            if (kept && _forget) {
                _forget(object->getId());
            }
        } else if (kept) {
            try {
                object->enable();
            } catch (const std::bad_alloc&) {
                // As a build that failed: released, which takes back what the enabling did, and
                // forgotten, so that adding it again makes it again, and its completion tells
                // that it was not built.
                common::log2Error(common::kCoreTag, "fail to enable %s: memory is too short",
                                  object->getId().c_str());
                object->release();
                if (_forget) {
                    _forget(object->getId());
                }
            }
        } else {
            object->release();
        }
    }

    IAppEngine* _engine;
    Forget _forget;
    PendingBuilds _builds;
};

}  // namespace orvex::app::api
