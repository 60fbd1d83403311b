/*
 * Reaches the application module on behalf of the managers. Without a module, posting and looking
 * up do nothing, while a stopped engine makes both throw before the module is asked for the view.
 */
#include "bridge/APIManager.h"

#include "common/Log.h"
#include "public_api/values/ShortOfMemory.h"

namespace orvex::bridge {

void APIManager::checkInitialized() const {
    if (_appModule) {
        _appModule->checkInitialized();
    }
}

std::shared_ptr<app::IAppEngine> APIManager::getEngine() const {
    return _appModule ? _appModule->engine() : nullptr;
}

// Without a module the task is destroyed without running, and the caller is not told.
void APIManager::_postToView(const std::string& viewName, MapAppModule::ViewTask task) const {
    checkInitialized();
    if (_appModule) {
        _appModule->post(viewName, std::move(task));
    }
}

void APIManager::_dropForWantOfMemory(const std::string& viewName) noexcept {
    common::log2Error(common::kApiTag, "a call for the view %s is dropped: memory is too short",
                      viewName.c_str());
    maps::detail::DroppedChanges::note();
}

std::optional<HostedView> APIManager::_findView(const std::string& viewName) const {
    checkInitialized();
    return _appModule ? _appModule->findView(viewName) : std::nullopt;
}

}  // namespace orvex::bridge
