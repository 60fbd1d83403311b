/*
 * Hosts the map inside a platform view by building one of two render containers, Metal or OpenGL
 * ES, and inserting it at index 0 of the subviews. The choice is made once, during construction,
 * from the host's flag, the device and the system version, so the flag has to be set before a
 * container is built. Afterwards the engine and rendering calls look the child up as a
 * `MapContainer` and forward to it. Where that lookup gives null, commands do nothing and queries
 * answer false or null.
 */
#include <orvex/maps/OXViewContainer.h>

#include <orvex/maps/APIResources.h>
#include <orvex/platform/Screen.h>

#include <cstdlib>

#include "bridge/host/GLMapContainer.h"
#include "bridge/host/MTLMapContainer.h"
#include "common/Log.h"
#include "platform/Device.h"
#include "platform/metal/Metal.h"
#include "public_api/values/ShortOfMemory.h"

namespace orvex::bridge {

namespace {

constexpr platform::Version kFirstWithMetal{13, 0};
constexpr char kDebugConsoleVariable[] = "DEBUG_CONSOLE";

// One flag for the whole process. `_checkRenderAPI` reads it as each container is constructed, so
// a later change leaves existing containers on the renderer they have.
constinit bool UseGL = false;

// A missing bundle is logged but does not stop construction: the render container is still created
// with whatever this returns.
std::string FindBundlePath() {
    const auto bundle = maps::APIResources::resourceBundle(/*open=*/true);
    if (!bundle) {
        common::log2Error(common::kApiTag, "The resource bundle is missing.");
    }
    return bundle ? bundle->path : "";
}

}  // namespace

void OXViewContainer::setUseGL(bool use) {
    UseGL = use;
}

bool OXViewContainer::useGL() {
    return UseGL;
}

void OXViewContainer::setUseMetal(bool use) {
    platform::metal::Device::SetRequested(use);
}

bool OXViewContainer::useMetal() {
    return platform::metal::Device::IsRequested();
}

OXViewContainer::OXViewContainer(const platform::Rect& frame)
    : View(frame), _renderMode(_checkRenderAPI()), _proMotionDisplay(_checkPromotionDisplay()) {
    // Only the presence of the variable counts, not its value: `DEBUG_CONSOLE=0` turns the console
    // on as well.
    if (std::getenv(kDebugConsoleVariable)) {
        common::setUseDebugConsole(true);
    }
    if (_renderMode == RenderMode::Metal) {
        _renderView =
            std::make_shared<MTLMapContainer>(bounds(), FindBundlePath(), _proMotionDisplay);
    } else {
        _renderView =
            std::make_shared<GLMapContainer>(bounds(), FindBundlePath(), _proMotionDisplay);
    }
    _renderView->setAutoresizing({.flexibleWidth = true, .flexibleHeight = true});
    insertSubview(_renderView, 0);
}

OXViewContainer::~OXViewContainer() = default;

void OXViewContainer::initEngine() {
    if (const auto container = _mapContainer()) {
        container->initEngine();
    }
}

void OXViewContainer::startEngine() {
    if (const auto container = _mapContainer()) {
        container->startEngine();
    }
}

void OXViewContainer::stopEngine() {
    if (const auto container = _mapContainer()) {
        container->stopEngine();
    }
}

void OXViewContainer::startRendering() {
    if (const auto container = _mapContainer()) {
        container->startRendering();
    }
}

void OXViewContainer::stopRendering() {
    if (const auto container = _mapContainer()) {
        container->stopRendering();
    }
}

void OXViewContainer::setPreferredFPS(std::int64_t framesPerSecond) {
    if (const auto container = _mapContainer()) {
        container->setPreferredFPS(framesPerSecond);
    }
}

bool OXViewContainer::engineStarted() const {
    const auto container = _mapContainer();
    // The null test comes first, so a container without a map child reads as not started instead
    // of being dereferenced.
    return container && container->isActive();
}

bool OXViewContainer::rendering() const {
    const auto container = _mapContainer();
    return container && container->isAnimating();
}

void OXViewContainer::setServiceSettings(const maps::ServiceSettings& settings) {
    if (const auto container = _mapContainer()) {
        maps::detail::DoOrDrop("setServiceSettings",
                               [&] { container->setServiceSettings(settings); });
    }
}

void OXViewContainer::setDelegate(const std::shared_ptr<ZelMapContainerDelegate>& delegate) {
    if (const auto container = _mapContainer()) {
        container->setDelegate(delegate);
    }
}

std::shared_ptr<app::IAppEngine> OXViewContainer::getEngine() const {
    const auto container = _mapContainer();
    return container ? container->getEngine() : nullptr;
}

RenderMode OXViewContainer::_checkRenderAPI() {
    const platform::Device& device = platform::Device::Current();
    // There is a Metal device only where the host or the environment asks for one.
    const auto gpu = UseGL ? nullptr : platform::metal::Device::CreateSystemDefaultDevice();
    // Either the device's own flag or the GPU family is enough. The `gpu` test guards the query,
    // because the pointer is null whenever GL is forced and may be null otherwise.
    const bool supported =
        device.supportsMetal ||
        (gpu && gpu->supportsFeatureSet(platform::metal::kFeatureSet_iOS_GPUFamily3_v3));
    // All three conditions must hold, and the version bound is inclusive: 13.0 can get Metal,
    // while 12.4 falls back to OpenGL ES even on capable hardware.
    const bool useMetal =
        supported && !UseGL && platform::Version::Parse(device.systemVersion) >= kFirstWithMetal;
    return useMetal ? RenderMode::Metal : RenderMode::OpenGLES;
}

bool OXViewContainer::_checkPromotionDisplay() {
    // The comparison is strict: a screen whose maximum equals the default rate does not count as a
    // ProMotion display.
    return platform::Screen::Main().maximumFramesPerSecond > MapContainer::kDefaultFramesPerSecond;
}

std::shared_ptr<MapContainer> OXViewContainer::_mapContainer() const {
    // The result shares ownership, so the container stays alive for the length of the forwarded
    // call. It is null both for an empty `_renderView` and for a view that is not a
    // `MapContainer`.
    return std::dynamic_pointer_cast<MapContainer>(_renderView);
}

}  // namespace orvex::bridge
