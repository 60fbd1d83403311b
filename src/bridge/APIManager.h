#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "bridge/MapAppModule.h"

namespace orvex::bridge {

/// The base of the bridge managers, each of which implements one protocol for all the views of an
/// engine. An operation converts its arguments, and then is one call of `_post` or `_query`:
///
///     _post<api::MapViewInfoManager>(viewName, &api::MapViewInfoManager::setVisible, visible);
///     return _query<api::MapViewInfoManager>(viewName, &api::MapViewInfoManager::isVisible);
///
/// In place of a method, both take a lambda of `(Manager&)` or of `(Manager&, const HostedView&)`.
/// Both throw `OXInitializeException` once the engine has been stopped. UI thread only.
class APIManager {
public:
    explicit APIManager(std::shared_ptr<MapAppModule> appModule)
        : _appModule(std::move(appModule)) {}

    /// Does nothing without a module.
    void checkInitialized() const;

    /// Null without a module.
    std::shared_ptr<app::IAppEngine> getEngine() const;
    const std::shared_ptr<MapAppModule>& getAppModule() const { return _appModule; }

protected:
    /// Has `operation` called on the view's `Manager` in a later frame, with copies of the
    /// arguments. It is not called if the view or its manager is missing then, nor where memory is
    /// too short to post it, which is one error line.
    template <class Manager, class Operation, class... Arguments>
    void _post(const std::string& viewName, Operation operation, Arguments... arguments) const {
        checkInitialized();
        try {
            _postToView(viewName, [operation = std::move(operation),
                                   ... arguments = std::move(arguments)](const HostedView& view) {
                if (const auto manager = view.find<Manager>()) {
                    _call(operation, *manager, view, arguments...);
                }
            });
        } catch (const std::bad_alloc&) {
            _dropForWantOfMemory(viewName);
        }
    }

    /// Calls `operation` on the view's `Manager` now. Nothing if the view or its manager is
    /// missing.
    template <class Manager, class Operation, class... Arguments>
    auto _tryQuery(const std::string& viewName, Operation operation,
                   const Arguments&... arguments) const {
        using Result = decltype(_call(operation, std::declval<Manager&>(),
                                      std::declval<const HostedView&>(), arguments...));
        if (const auto view = _findView(viewName)) {
            if (const auto manager = view->template find<Manager>()) {
                return std::optional<Result>(_call(operation, *manager, *view, arguments...));
            }
        }
        return std::optional<Result>();
    }

    /// The same, with zero in place of nothing.
    template <class Manager, class Operation, class... Arguments>
    auto _query(const std::string& viewName, Operation operation,
                const Arguments&... arguments) const {
        auto result = _tryQuery<Manager>(viewName, operation, arguments...);
        return std::move(result).value_or(typename decltype(result)::value_type());
    }

    /// Has `make`, the engine's making of a layer, an animator or a GUI under an id, called on the
    /// view's `Manager` in a later frame, as `_post` does, and then tells the host's `made` whether
    /// the engine holds one under that id, as `holds` of the manager answers (it must allocate
    /// nothing). That is false where the engine could not make it (memory ran short), which the
    /// engine does not keep, so that the same id makes it again; where the command itself throws,
    /// `made` is told the same before the failure goes on. `made` runs in that frame, once, only
    /// while the view is hosted, and allocates nothing of its own as it runs; it does not run where
    /// the view or its manager is missing then.
    template <class Manager, class Make, class Holds>
    void _postMaking(const std::string& viewName, std::function<void(bool)> made, Make make,
                     Holds holds) const {
        auto outcome = std::make_shared<bool>(false);
        std::function<void()> tell;
        if (made) {
            tell = _whileHosted(viewName, [outcome, made = std::move(made)] { made(*outcome); });
        }
        _post<Manager>(viewName,
                       [make = std::move(make), holds = std::move(holds), outcome,
                        tell = std::move(tell)](Manager& manager, const HostedView& view) {
                           const auto told = [&] {
                               *outcome = holds(manager);
                               if (tell) {
                                   tell();
                               }
                           };
                           try {
                               _call(make, manager, view);
                           } catch (...) {
                               told();
                               throw;
                           }
                           told();
                       });
    }

    /// The host's `completion` as the engine is to hold it: it never runs once the view has gone,
    /// even if the engine had queued it by then. Empty stays empty.
    std::function<void()> _whileHosted(const std::string& viewName,
                                       std::function<void()> completion) const {
        return _appModule ? _appModule->whileHosted(viewName, std::move(completion))
                          : std::move(completion);
    }

private:
    template <class Operation, class Manager, class... Arguments>
    static auto _call(const Operation& operation, Manager& manager, const HostedView& view,
                      const Arguments&... arguments) {
        if constexpr (std::invocable<const Operation&, Manager&, const Arguments&...>) {
            return std::invoke(operation, manager, arguments...);
        } else {
            return std::invoke(operation, manager, view, arguments...);
        }
    }

    /// Posts `task`; where memory is too short for it, it is dropped with one error line.
    void _postToView(const std::string& viewName, MapAppModule::ViewTask task) const;
    /// The error line of a call that memory was too short to post.
    static void _dropForWantOfMemory(const std::string& viewName) noexcept;
    std::optional<HostedView> _findView(const std::string& viewName) const;

    const std::shared_ptr<MapAppModule> _appModule;
};

}  // namespace orvex::bridge
