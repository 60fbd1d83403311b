#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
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

    /// An object whose hook throws is not initialized: what the hook made is released, one error
    /// line says so, and a later call may try again. Its owner asks `isInitialize` afterwards and
    /// keeps the object only if it holds, so that nothing runs on a half-made one.
    void initialize() override {
        const std::lock_guard guard(_lock);
        if (std::exchange(_initialized, true)) {
            return;
        }
        try {
            _doInitialize();
            return;
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag, "fail to initialize %s: %s", _id.c_str(),
                              error.what());
        } catch (...) {
            common::log2Error(common::kCoreTag, "fail to initialize %s", _id.c_str());
        }
        _initialized = false;
        _takeBackHalfMade();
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
    /// Releases what an initialization that threw had made. Each release copes with parts that
    /// were never made; one that throws all the same leaves its line, and nothing more is tried.
    void _takeBackHalfMade() noexcept {
        try {
            _doRelease();
        } catch (...) {
            common::log2Error(common::kCoreTag, "fail to release %s", _id.c_str());
        }
    }

    std::string _id;
    /// Against the processing worker, which initializes the objects that it builds while the
    /// frame thread may already release or query them.
    mutable base::concurrency::Spinlock _lock;
    bool _enabled = false;
    bool _initialized = false;
};

/// Initializes `object`, and answers whether it holds: an owner keeps only an object that does.
template <class Object>
bool InitializeHolds(Object& object) {
    object.initialize();
    return object.isInitialize();
}

/// Runs `keep`, which puts an initialized `object` in its owner's tables and registrations, and
/// answers whether that held. Where memory runs short in it, `takeBack` undoes what `keep` did (it
/// must cope with what was never done), the object is released, with one error line, and the answer
/// is false: the owner keeps nothing of it, so that the next call makes it again.
template <class Object, class Keep, class TakeBack>
bool KeepWhole(Object& object, Keep&& keep, TakeBack&& takeBack) {
    try {
        keep();
        return true;
    } catch (const std::bad_alloc&) {
        takeBack();
        object.release();
        common::log2Error(common::kCoreTag, "fail to keep %s: memory is too short",
                          object.getId().c_str());
        return false;
    }
}

/// Initializes `object` and keeps it, enabled, in `table` under `id`, which holds none: whole or
/// not at all, as `KeepWhole` says. Answers whether it was kept.
template <class Object, class Table>
bool MakeAndKeep(const std::shared_ptr<Object>& object, Table& table, const std::string& id) {
    return InitializeHolds(*object) && KeepWhole(
                                           *object,
                                           [&] {
                                               table.emplace(id, object);
                                               object->enable();
                                           },
                                           [&] { table.erase(id); });
}

/// Initializes a part that its owner cannot do without, and throws where it does not hold, so that
/// the owner's own initialization fails as a whole and is released.
template <class Object>
void InitializeWhole(Object& object) {
    if (!InitializeHolds(object)) {
        throw std::runtime_error("a part could not be made");
    }
}

}  // namespace orvex::app::api
