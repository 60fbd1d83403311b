#include "app/ApiManagerRegistry.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "app/IApiManager.h"
#include "app/ReleaseStep.h"
#include "common/Log.h"

namespace orvex::app::api {

bool ApiManagerRegistry::add(const std::shared_ptr<IApiManager>& manager) {
    if (_find(manager->getName())) {
        common::log2Warn(common::kCoreTag, "같은 이름을 가진 UI 추가");
        return false;
    }
    // Found while it is made, as it may look for itself; kept only once it is whole.
    _managers.push_back(manager);
    try {
        manager->initialize();
    } catch (...) {
        std::erase(_managers, manager);
        throw;
    }
    return true;
}

std::shared_ptr<IApiManager> ApiManagerRegistry::get(std::string_view name) const {
    auto manager = _find(name);
    if (!manager) {
        common::log2Warn(common::kCoreTag, "UI가 없다: %s(old version or deprecated)",
                         std::string(name).c_str());
    }
    return manager;
}

void ApiManagerRegistry::remove(std::string_view name) {
    if (const auto manager = _find(name)) {
        manager->disable();
        manager->release();
        std::erase(_managers, manager);
        std::erase(_paused, manager);
    }
}

void ApiManagerRegistry::disableAll() {
    const Managers managers = _managers;
    // Room is taken before any is disabled, so that each one disabled is remembered.
    _paused.reserve(managers.size());
    for (const auto& manager : managers) {
        if (manager->isEnable()) {
            if (std::ranges::find(_paused, manager) == _paused.end()) {
                _paused.push_back(manager);
            }
            manager->disable();
        }
    }
    // In the order of the table, beside those that an `enableAll` that ran short left paused.
    std::ranges::sort(_paused, {}, [&managers](const auto& manager) {
        return std::ranges::find(managers, manager) - managers.begin();
    });
}

void ApiManagerRegistry::enableAll() {
    // One whose enabling throws stays paused with those after it, for the next call.
    std::size_t enabled = 0;
    try {
        for (; enabled < _paused.size(); ++enabled) {
            _paused[enabled]->enable();
        }
    } catch (...) {
        _paused.erase(_paused.begin(), _paused.begin() + static_cast<std::ptrdiff_t>(enabled));
        throw;
    }
    _paused.clear();
}

void ApiManagerRegistry::releaseAll() {
    // By index and without copies, as a stop may have no memory to spare; a manager's release may
    // still add to or take from the table.
    _paused.clear();
    for (std::size_t i = 0; i < _managers.size(); ++i) {
        const std::shared_ptr<IApiManager> manager = _managers[i];
        releaseStep("an API manager", [&manager] {
            if (manager->isEnable()) {
                manager->disable();
            }
        });
    }
    for (std::size_t i = _managers.size(); i-- > 0;) {
        if (i < _managers.size()) {
            const std::shared_ptr<IApiManager> manager = _managers[i];
            releaseStep("an API manager", [&manager] { manager->release(); });
        }
    }
}

void ApiManagerRegistry::clear() {
    _paused.clear();
    _managers.clear();
}

std::shared_ptr<IApiManager> ApiManagerRegistry::_find(std::string_view name) const {
    const auto found = std::ranges::find_if(
        _managers, [name](const auto& manager) { return manager->getName() == name; });
    return found != _managers.end() ? *found : nullptr;
}

}  // namespace orvex::app::api
