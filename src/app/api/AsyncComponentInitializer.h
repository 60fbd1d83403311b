#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/api/ApiObjectBase.h"
#include "app/api/PendingBuilds.h"

namespace orvex::app::api {

/// Builds new geometry for an existing item on the processing thread, while the old stays on
/// screen. A member of the item, which initializes, enables, disables and releases it with itself.
/// `Component` is an API object whose `initialize` does the work.
template <class Component>
class AsyncComponentInitializer final : public ApiObjectBase<> {
public:
    using ApiObjectBase::ApiObjectBase;

    /// `completion` runs on the frame thread once `component` is initialized, and puts it in place;
    /// a release cancels it. A component whose initialization failed (memory ran short) is not put
    /// in place: what it had made is released, and the item keeps what it showed. While this is
    /// disabled the request waits, and only the latest is kept.
    void initializeComponent(std::shared_ptr<Component> component, base::command::Task completion,
                             std::string_view name) {
        Request request{std::move(component), std::move(completion), std::string(name)};
        if (isEnable()) {
            _doInitializeComponent(std::move(request));
        } else {
            _deferred = std::move(request);
        }
    }

    bool isBuilding() const { return !_builds.empty(); }

private:
    struct Request {
        std::shared_ptr<Component> component;
        base::command::Task completion;
        std::string name;
    };

    void _doInitializeComponent(Request request) {
        auto build = [component = request.component] { component->initialize(); };
        auto finish = [component = std::move(request.component),
                       completion = std::move(request.completion)] {
            if (completion && component->isInitialize()) {
                completion();
            }
        };
        _builds.start(*_engine, std::move(build), std::move(finish), request.name);
    }

    void _doEnable() override {
        if (_deferred.component) {
            _doInitializeComponent(std::exchange(_deferred, {}));
        }
    }

    void _doRelease() override {
        _builds.cancelAll();
        _deferred = {};
    }

    PendingBuilds _builds;
    Request _deferred;
};

}  // namespace orvex::app::api
