#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/device/GraphicsDeviceInfo.h"

namespace orvex::content::asset {
class AssetManager;
}

namespace orvex::app {

enum class PerformanceLevel : std::uint32_t { Low = 0, Normal = 1, High = 2 };

/// The host system, as the map service numbers it. `Ios` hosts stamp their touches in seconds,
/// all others in milliseconds.
enum class OsType : std::uint32_t { Unknown = 0, Ios = 1, Android = 2, Osx = 3, Windows = 4 };

enum class DeviceType : std::uint32_t { Default = 0, Watch = 1 };

struct AppPaths {
    std::string documentDirectoryPath;
    std::string cacheDirectoryPath;
    std::string rootPath;  ///< Of the resource bundle. The engine does not start without it.
};

struct SystemInfo {
    static constexpr std::uint64_t kGibibyte = 1 << 30;

    std::uint32_t processorCount = 1;
    std::uint64_t freeDiskSpace = kGibibyte;
    std::uint64_t freeMemory = kGibibyte;
    OsType osType = OsType::Unknown;
    DeviceType deviceType = DeviceType::Default;
    std::string deviceName;
    std::string deviceVersion;
    std::string osVersion = "0.0.0";
};

/// What the host tells the engine about itself and the device, once. The engine keeps a copy.
struct AppInfo {
    std::string appName = "orvex_map";
    std::string appKey;  ///< Leaves the process only enciphered, in requests to the map service.
    std::string appVersion = "0.0.0";
    std::string sdkVersion = "0.0.0";
    std::string reservedText1;
    std::string reservedText2;
    PerformanceLevel performanceLevel = PerformanceLevel::High;
    std::shared_ptr<content::asset::AssetManager> assetManager;
    graphics::device::GraphicsDeviceInfo deviceInfo;
    std::uint32_t reservedValue1 = 2048;
    std::uint32_t reservedValue2 = 5000;
    AppPaths paths;
    SystemInfo systemInfo;
    std::uint32_t maxLevel = 24;  ///< Per-level styles are built for levels 0 to this one.
};

}  // namespace orvex::app
