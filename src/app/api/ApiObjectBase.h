#pragma once

#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "app/AppFwd.h"
#include "app/api/IApiObject.h"
#include "base/concurrency/Spinlock.h"
#include "base/object/ObjectBase.h"
#include "common/Log.h"

namespace orvex::app::api {

/// The lifecycle of an API object with interface `I`; subclasses fill in the hooks that they need.
/// Destruction does not release.
///
/// `initialize` and `release` run their hooks under the object's lock and log what those throw. So
/// a hook must not call `initialize`, `release`, `enable` or `isInitialize` of its own object.
template <class I = IApiObject>
class ApiObjectBase : public base::object::ObjectBase<I> {
public:
    ApiObjectBase(IAppEngine* engine, view::IRenderView* renderView, std::string id)
        : _renderView(renderView), _engine(engine), _id(std::move(id)) {}

    /// An object whose hook has thrown counts as initialized, and shows what it managed to build.
    void initialize() override {
        const std::lock_guard guard(_lock);
        if (std::exchange(_initialized, true)) {
            return;
        }
        try {
            _doInitialize();
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag, "fail to initialize %s: %s", _id.c_str(),
                              error.what());
        } catch (...) {
            common::log2Error(common::kCoreTag, "fail to initialize %s", _id.c_str());
        }
    }

    void release() override {
        const std::lock_guard guard(_lock);
        if (!_initialized || !_renderView) {
            return;
        }
        try {
            ApiObjectBase::disable();
            _initialized = false;
            _doRelease();
            _renderView = nullptr;
            _engine = nullptr;
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag, "fail to release %s: %s", _id.c_str(),
                              error.what());
        } catch (...) {
            common::log2Error(common::kCoreTag, "fail to release %s", _id.c_str());
        }
    }

    void enable() override {
        if (isInitialize() && !std::exchange(_enabled, true)) {
            _doEnable();
        }
    }

    void disable() override {
        if (std::exchange(_enabled, false)) {
            _doDisable();
        }
    }

    bool isEnable() const override { return _enabled; }

    bool isInitialize() const override {
        const std::lock_guard guard(_lock);
        return _initialized;
    }

    const std::string& getId() const override { return _id; }

protected:
    virtual void _doInitialize() {}
    virtual void _doRelease() {}
    virtual void _doEnable() {}
    virtual void _doDisable() {}

    /// Neither is owned; both are null after `release`.
    view::IRenderView* _renderView;
    IAppEngine* _engine;

private:
    std::string _id;
    /// Against the processing worker, which initializes the objects that it builds while the
    /// frame thread may already release or query them.
    mutable base::concurrency::Spinlock _lock;
    bool _enabled = false;
    bool _initialized = false;
};

}  // namespace orvex::app::api
