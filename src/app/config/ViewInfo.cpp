#include "app/config/ViewInfo.h"

#include "app/AppInfo.h"
#include "app/config/MapViewManager.h"
#include "app/config/WayscapeViewManager.h"
#include "base/LibName.h"
#include "base/toolkit/BlowFish.h"
#include "base/toolkit/Timer.h"
#include "common/Log.h"
#include "content/asset/AssetManager.h"

namespace orvex::app::config {

using base::toolkit::WallTime;

namespace {

const char* NameOf(OsType type) {
    switch (type) {
        case OsType::Ios:
            return "ios";
        case OsType::Android:
            return "android";
        case OsType::Osx:
            return "osx";
        case OsType::Windows:
            return "windows";
        default:
            return "unkown";
    }
}

}  // namespace

std::string MakeAppInfoItem(const AppInfo& appInfo, const std::string& details) {
    const std::string plain = "id=" + appInfo.appName + "&key=" + appInfo.appKey + details +
                              "&time=" + std::to_string(WallTime::GetCurrentDayT());
    return "app_info=" + base::toolkit::BlowFish::Encode(plain, base::LibName);
}

std::string ViewInfoBase::ConfigAddress(bool dev) const {
    const content::ServiceSettings settings = _appInfo.assetManager->getServiceSettings();
    return dev ? settings.developmentViewPrefix : settings.viewPrefix;
}

base::io::Uri ViewInfoBase::getUri() const {
    const std::string prefix = ConfigAddress(!_data.service);
    if (prefix.empty()) {
        common::log2Error(common::kCoreTag, "the service settings have no %s",
                          _data.service ? "viewPrefix" : "developmentViewPrefix");
        return {};
    }
    const std::string details = "&os=" + _getOsTypeString() + "&sdk=" + _appInfo.sdkVersion +
                                "&device=" + _appInfo.systemInfo.deviceName;
    return prefix + _data.appName + "/" + _data.viewKind + "?" +
           MakeAppInfoItem(_appInfo, details) + "&t=" + std::to_string(WallTime::GetCurrentTimeT());
}

std::string ViewInfoBase::_getOsTypeString() const {
    return NameOf(_appInfo.systemInfo.osType) + ("-" + _appInfo.systemInfo.osVersion);
}

std::shared_ptr<base::object::IObject> MapViewInfo::memberwiseClone() const {
    return std::make_shared<MapViewInfo>(*this);
}

std::shared_ptr<IViewManager> MapViewInfo::createViewManager(IAppEngine* engine,
                                                             view::IRenderView* view) {
    common::log2Info(common::kCoreTag, "start to make a map view");
    return std::make_shared<MapViewManager>(engine, view);
}

std::shared_ptr<base::object::IObject> WayscapeViewInfo::memberwiseClone() const {
    return std::make_shared<WayscapeViewInfo>(*this);
}

std::shared_ptr<IViewManager> WayscapeViewInfo::createViewManager(IAppEngine* engine,
                                                                  view::IRenderView* view) {
    common::log2Info(common::kCoreTag, "start to make a panorama view");
    return std::make_shared<WayscapeViewManager>(engine, view);
}

}  // namespace orvex::app::config

namespace orvex::app::factory {

std::shared_ptr<config::IViewInfo> CreateMapViewInfo(const config::ViewInfoData& data,
                                                     const AppInfo& appInfo) {
    return std::make_shared<config::MapViewInfo>(data, appInfo);
}

std::shared_ptr<config::IViewInfo> CreateViewInfo(const config::ViewInfoData& data,
                                                  const AppInfo& appInfo) {
    switch (data.type) {
        case config::ViewType::Map:
            return CreateMapViewInfo(data, appInfo);
        case config::ViewType::Wayscape:
            return std::make_shared<config::WayscapeViewInfo>(data, appInfo);
        default:
            return nullptr;
    }
}

}  // namespace orvex::app::factory
