/*
 * Does the part of hosting an engine that doesn't depend on the graphics device: describes the
 * machine and its paths for a new engine, drives frames, passes touches and scrolls on as engine
 * input, and posts the lifecycle's notifications. A subclass asks for the description when it sets
 * the engine up, makes the touch converter and starts the animation when frames start, and takes
 * both down when they stop. Input reaches the engine only while a converter exists, frames are
 * driven and the subclass says it is ready; the delegate hears of touches either way.
 */
#include "bridge/host/MapContainer.h"

#include <orvex/platform/Application.h>
#include <orvex/platform/NotificationCenter.h>
#include <orvex/platform/Screen.h>

#include <filesystem>
#include <utility>

#include "app/IAppEngine.h"
#include "app/input/touch/ITouchEventReceiver.h"
#include "bridge/AssetAccessorIOS.h"
#include "bridge/host/TouchEventConverter.h"
#include "common/Log.h"
#include "common/StringUtils.h"
#include "content/asset/AssetManager.h"
#include "math/Truncate.h"
#include "platform/Backup.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"

namespace orvex::bridge {

using common::kApiTag;
using common::StringUtils;
using platform::Application;
using platform::Device;
using platform::Screen;
using platform::Touches;
using platform::TouchEvent;

namespace {

// Compared with >=, so 13.4 itself gets the scroll recognizer and 13.3 does not.
constexpr platform::Version kFirstWithScrolling{13, 4};

/// A scroll's finger lifts where it would be this many seconds on, so that the map coasts.
constexpr double kScrollFollowThrough = 0.016;

// The folders with a leading slash are appended to a path as they stand. The map cache folder has
// none, because its name is also logged by itself and `_prepareCacheDirectory` puts the slash in.
constexpr char kAssetFolder[] = "/assets/";
constexpr char kMapCacheFolder[] = "vectormap";
constexpr char kConfigCacheFolder[] = "/config";
constexpr char kVersionOfLastRunKey[] = "VersionOfLastRun";

// A model that the device table doesn't know is named by its raw system identifier, so the engine
// still gets something to tell devices apart by.
app::SystemInfo DescribeSystem(std::int64_t freeDiskSpace) {
    const Device& device = Device::Current();
    const platform::Version& os = device.osVersion;
    return {
        .processorCount = device.processorCount,
        .freeDiskSpace = static_cast<std::uint64_t>(freeDiskSpace),
        .freeMemory = Device::FreeMemory(),
        .osType = app::OsType::Ios,
        .deviceName =
            device.modelCode == Device::kUnknownModel ? device.systemIdentifier : device.modelName,
        .deviceVersion = StringUtils::StringWithUtf8Format("%d.%d", device.deviceVersion.major,
                                                           device.deviceVersion.minor),
        .osVersion = StringUtils::StringWithUtf8Format("os:%d.%d.%d", os.major, os.minor, os.patch),
    };
}

std::shared_ptr<content::asset::AssetManager> MakeAssetManager(
    const std::string& rootPath, const maps::ServiceSettings& settings) {
    auto accessor = std::make_shared<app::ios::AssetAccessorIOS>();
    accessor->setRootPath(rootPath);
    auto assets = std::make_shared<content::asset::AssetManager>();
    assets->setAssetAccessor(std::move(accessor));
    assets->setServiceSettings({.viewPrefix = settings.viewPrefix,
                                .developmentViewPrefix = settings.developmentViewPrefix,
                                .fontEndpoint = settings.fontEndpoint,
                                .appKey = settings.appKey,
                                .trustFile = settings.trustFile});
    return assets;
}

}  // namespace

// The prefix is built before the body runs, which works because `_logId` uses nothing but the
// object's address. Every log line of the container needs it, so it is made here once and stays
// constant.
MapContainer::MapContainer(const platform::Rect& frame, std::string bundlePath,
                           bool proMotionDisplay, const char* logName)
    : View(frame),
      _bundlePath(std::move(bundlePath)),
      _proMotionDisplay(proMotionDisplay),
      _prefix(StringUtils::StringWithUtf8Format("[%s(%x)]", logName, _logId())) {
    setMultipleTouchEnabled(true);
    if (platform::Version::Parse(Device::Current().systemVersion) >= kFirstWithScrolling) {
        setScrollRecognizer([this](const auto& gesture) { _handleScrollGesture(gesture); });
    }
}

// Defined here rather than in the header, because destroying the `unique_ptr` to the touch
// converter needs the complete type, which the header only declares.
MapContainer::~MapContainer() = default;

// Only stores the rate. `_startAnimation` reads it when it makes a driver, so frames that already
// run keep their old rate until they are stopped and started again.
void MapContainer::setPreferredFPS(std::int64_t framesPerSecond) {
    _preferredFramesPerSecond = framesPerSecond;
}

void MapContainer::setDelegate(std::weak_ptr<ZelMapContainerDelegate> delegate) {
    _delegate = std::move(delegate);
}

// Read by `_setAppInfo` while the engine is being described, so the settings have to be here
// before `initEngine` to reach the engine that it makes.
void MapContainer::setServiceSettings(maps::ServiceSettings settings) {
    _serviceSettings = std::move(settings);
}

// What the engine is told

app::AppInfo MapContainer::_setAppInfo(float assumedPixelsPerInch) const {
    const Application& application = Application::Shared();
    const platform::Bundle& mainBundle = application.mainBundle();
    const Screen& screen = Screen::Main();

    app::AppInfo info;
    info.systemInfo = DescribeSystem(_getFreeDiskSpace());
    info.deviceInfo.renderer.renderTarget =
        graphics::device::RenderTargetDescriptor::ColorDepthStencil();
    info.deviceInfo.display.setScreenScale(static_cast<float>(screen.scale));
    // A screen that reports no density, as 0, gets the subclass's assumption: the Metal container
    // passes 200.
    info.deviceInfo.display.pixelsPerInch =
        screen.pixelsPerInch > 0 ? static_cast<float>(screen.pixelsPerInch) : assumedPixelsPerInch;
    info.appName = mainBundle.identifier;
    info.appKey = _serviceSettings.appKey;

    // Without a bundle there is no root, rather than one at the top of the file system.
    info.paths = {.documentDirectoryPath = application.documentDirectory(),
                  .cacheDirectoryPath = application.cacheDirectory(),
                  .rootPath = _bundlePath.empty() ? "" : _bundlePath + kAssetFolder};
    // Both touch the disk, although the method is const and reads like a plain description.
    // Calling it twice in one run is harmless: the second pass finds the directory made and the
    // version already stored, so it clears nothing.
    _prepareCacheDirectory(info.paths.cacheDirectoryPath);
    _clearConfigCache(info.paths.cacheDirectoryPath);
    info.assetManager = MakeAssetManager(info.paths.rootPath, _serviceSettings);

    // A short version of "2.1" and a version of "57" give "2.1(57)".
    info.appVersion = mainBundle.shortVersion + "(" + mainBundle.version + ")";
    info.sdkVersion = platform::Bundle::Framework().shortVersion;
    common::log2Info(kApiTag, "Version : %s", info.sdkVersion.c_str());
    return info;
}

std::int64_t MapContainer::_getFreeDiskSpace() const {
    return Device::FreeDiskSpace();
}

void MapContainer::_prepareCacheDirectory(const std::string& cacheDirectory) const {
    const std::string directory = cacheDirectory + "/" + kMapCacheFolder;
    // A directory that cannot be made cannot be marked either, which is what gets reported.
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    if (const std::error_code error = platform::ExcludeFromBackup(directory)) {
        common::log2Error(kApiTag, "Error excluding %s from backup %d", kMapCacheFolder,
                          error.value());
    }
}

// Compares the bundle's version, not its short version, with the one stored by the last run. With
// "57" stored and "58" running, the config folder is removed and "58" stored, so that a new build
// doesn't read what an older one cached. With nothing stored, nothing is removed.
void MapContainer::_clearConfigCache(const std::string& cacheDirectory) const {
    const std::string& version = Application::Shared().mainBundle().version;
    platform::UserDefaults defaults = platform::UserDefaults::Standard();
    if (const auto lastVersion = defaults.value(kVersionOfLastRunKey); !lastVersion) {
        _logInfo("First run.");
    } else if (lastVersion == version) {
        _logInfo("Not first run.");
    } else {
        std::error_code error;
        const auto removed =
            std::filesystem::remove_all(cacheDirectory + kConfigCacheFolder, error);
        _logInfo(!error && removed > 0 ? "Clear config caches" : "Clear config caches failed");
    }
    defaults.setValue(kVersionOfLastRunKey, version);
    defaults.synchronize();
}

// Cuts rather than rounds: at a scale of 3, a width of 333.3 is 999.9 and becomes 999. The Metal
// container compares this size with the last one to decide whether a layout is a resize, so both
// have to come from here.
base::toolkit::SizeU MapContainer::_getPixelSize() const {
    const double scale = Screen::Main().scale;
    return {math::truncateTo<std::uint32_t>(bounds().width * scale),
            math::truncateTo<std::uint32_t>(bounds().height * scale)};
}

// Frames

void MapContainer::_startAnimation(std::optional<platform::RunLoop::Duration> interval) {
    // A running driver is kept, and the interval of this call is dropped; to change the pace, call
    // `_stopAnimation` first.
    if (_isAnimating) {
        return;
    }
    const auto tick = [this] {
        // The host's handlers run inside the frame, and may let go of the container.
        const std::shared_ptr<View> keepAlive = weak_from_this().lock();
        _drawView();
    };
    platform::RunLoop& loop = platform::RunLoop::Current();
    // The preferred rate matters only for the display link. With an interval given, the timer
    // alone sets the pace.
    const int rate = math::truncateTo<int>(static_cast<double>(_preferredFramesPerSecond));
    _frameDriver = interval ? loop.every(*interval, tick) : loop.displayLink(rate, tick);
    // Only once there is a driver: frames that could not be driven are started by the next call.
    _isAnimating = true;
}

void MapContainer::_stopAnimation() {
    // Clearing the flag also shuts off engine input, since `_takesInput` checks it.
    _frameDriver.invalidate();
    _isAnimating = false;
}

// Any state but Active counts as not active, and each refused tick logs one warning.
bool MapContainer::_isApplicationActive(const char* tag) const {
    if (Application::Shared().state() == platform::ApplicationState::Active) {
        return true;
    }
    common::log2Warn(tag, "%s Skip rendering because the application is not in active state.",
                     _logPrefix());
    return false;
}

// Input

void MapContainer::touchesBegan(const Touches& touches, const TouchEvent& event) {
    // The four touch methods differ only in the phase for the engine and the delegate's member
    // function of the same name; `_handleTouches` does the rest.
    _handleTouches(touches, event, Phase::Began, &ZelMapContainerDelegate::touchesBegan);
}

void MapContainer::touchesMoved(const Touches& touches, const TouchEvent& event) {
    _handleTouches(touches, event, Phase::Moved, &ZelMapContainerDelegate::touchesMoved);
}

void MapContainer::touchesEnded(const Touches& touches, const TouchEvent& event) {
    _handleTouches(touches, event, Phase::Ended, &ZelMapContainerDelegate::touchesEnded);
}

void MapContainer::touchesCancelled(const Touches& touches, const TouchEvent& event) {
    _handleTouches(touches, event, Phase::Cancelled, &ZelMapContainerDelegate::touchesCancelled);
}

// The converter is handed the engine as it is now, so `_engine` has to be set before. The new one
// is made before the old one is replaced, so if making it throws, the old one stays.
void MapContainer::_makeTouchConverter() {
    _touchEventConverter =
        std::make_unique<app::input::touch::ios::TouchEventConverter>(*this, _engine);
}

void MapContainer::_dropTouchConverter() {
    _touchEventConverter.reset();
}

// Dereferences `_engine` without a check: the caller makes sure that there is one, as the Metal
// container's `_setScreenInfo` does.
void MapContainer::_resetTouches() const {
    if (auto* receiver = _engine->getTouchEventReceiver()) {
        receiver->resetAll();
    }
}

// The subclass is asked last, because `_isReadyForInput` is to be answered on the understanding
// that frames are driven.
bool MapContainer::_takesInput() const {
    return _touchEventConverter && _isAnimating && _isReadyForInput();
}

void MapContainer::_handleTouches(const Touches& touches, const TouchEvent& event, Phase phase,
                                  TouchHandler handler) {
    if (_takesInput()) {
        _touchEventConverter->dispatchConvertEvent(touches, event.allTouches, phase);
    } else {
        _onTouchIgnored();
    }
    // Comes after the engine and outside the check, so the host hears of a touch whether or not
    // the engine took it. The locked pointer keeps the delegate alive through the call, even if
    // its handler drops the last other reference.
    if (const auto delegate = _delegate.lock()) {
        std::invoke(handler, *delegate, touches);
    }
}

/// A scroll is one finger that starts at the centre.
void MapContainer::_handleScrollGesture(const platform::ScrollGesture& gesture) {
    // Checked for each event, so a scroll under way stops reaching the engine as soon as the
    // frames stop. Unlike touches, scrolls are not passed to the delegate.
    if (!_takesInput()) {
        return;
    }
    // Each point is worked out afresh from the centre plus the gesture's translation, not from the
    // point before, so the translation has to cover the whole way since the scroll began.
    const auto dispatch = [&](Phase phase, const platform::Point& further = {}) {
        _touchEventConverter->dispatchPanRecognizerEvent(
            bounds().center() + gesture.translation + further, _scrollPointID, phase);
    };
    switch (gesture.state) {
        using enum platform::ScrollGesture::State;
        case Began:
            return dispatch(Phase::Began);
        case Changed:
            return dispatch(Phase::Moved);
        case Ended:
            // A velocity of 500 lifts the finger 500 * 0.016 = 8 further on than the translation
            // alone; a cancelled scroll gets no such lead.
            return dispatch(Phase::Ended, gesture.velocity * kScrollFollowThrough);
        case Cancelled:
            return dispatch(Phase::Cancelled);
    }
}

// Telling others

void MapContainer::_post(std::string_view name) const noexcept {
    // The sender travels on as a bare address. A class with two bases can have a different address
    // for each, so the cast settles that observers are given the one of the `View`.
    _deliver(name, static_cast<const View*>(this));
}

void MapContainer::_postWithoutSender(std::string_view name) const noexcept {
    _deliver(name, nullptr);
}

void MapContainer::_deliver(std::string_view name, const void* sender) const noexcept {
    // Observers run inside the lifecycle's calls and the teardown, into which nothing of theirs may
    // throw: one that fails fails alone, and the engine's step goes on.
    try {
        platform::NotificationCenter::Default().post(name, sender);
    } catch (const std::exception& error) {
        // A `string_view` need not end in a zero, so the length is passed along with the
        // characters.
        common::log2Error(kApiTag, "%s the notification %.*s failed: %s", _logPrefix(),
                          static_cast<int>(name.size()), name.data(), error.what());
    } catch (...) {
        common::log2Error(kApiTag, "%s the notification %.*s failed", _logPrefix(),
                          static_cast<int>(name.size()), name.data());
    }
}

// The cast to unsigned drops the high half of a 64-bit address: 0x11f2e3d40 is logged as 1f2e3d40.
// It serves the log only, since two addresses can share their low bits.
unsigned MapContainer::_logId() const {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this));
}

void MapContainer::_logInfo(const char* text) const {
    common::log2Info(kApiTag, "%s %s", _logPrefix(), text);
}

}  // namespace orvex::bridge
