#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "app/AppFwd.h"

namespace orvex::app::api {

/// The API managers of one view, in the order in which they were added: each may rely on those
/// before it. A member of the view manager. Frame thread only.
class ApiManagerRegistry {
public:
    /// Registers and initializes `manager`, but does not enable it. If its name is taken, warns
    /// and returns false. One whose initializing throws is not kept, and the throw goes on.
    bool add(const std::shared_ptr<IApiManager>& manager);

    /// The manager of that name; if there is none, warns and returns null.
    std::shared_ptr<IApiManager> get(std::string_view name) const;

    /// Disables, releases and drops the manager of that name, if there is one.
    void remove(std::string_view name);

    /// Disables the managers that are enabled, and remembers them for `enableAll`, beside those
    /// that an `enableAll` left paused.
    void disableAll();

    /// Enables exactly those again, in the same order. Where one of them throws, it and those
    /// after it stay paused for the next call, and the throw goes on.
    void enableAll();

    /// Disables all in order, then releases them last first. They can still be found afterwards,
    /// until `clear`, since tearing down a configuration asks for some.
    void releaseAll();
    void clear();

private:
    using Managers = std::vector<std::shared_ptr<IApiManager>>;

    std::shared_ptr<IApiManager> _find(std::string_view name) const;

    /// A view has about twenty, so a scan beats a hash. Walks that call out take a copy.
    Managers _managers;
    Managers _paused;
};

}  // namespace orvex::app::api
