#include "bridge/host/MTLMapContainer.h"

#include <orvex/maps/Notifications.h>
#include <orvex/platform/Screen.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "app/MTLAppEngine.h"
#include "app/config/ViewInfo.h"
#include "app/input/touch/ITouchEventReceiver.h"
#include "bridge/host/HostStep.h"
#include "common/Log.h"
#include "platform/Device.h"
#include "platform/GLContext.h"
#include "platform/GLLayer.h"
#include "platform/metal/Metal.h"

namespace orvex::bridge {

namespace notification = maps::notification;
using common::kApiTag;
namespace mtl = platform::metal;

namespace {

constexpr float kAssumedPixelsPerInch = 200;

/// Models whose GPUs draw some shaders wrongly when these are compiled with fast math.
bool NeedsPreciseMath(int modelCode) {
    constexpr int kModels[] = {11, 16, 17, 56, 58, 68};
    return std::ranges::find(kModels, modelCode) != std::end(kModels);
}

app::MTLAppEngine* MetalEngine(const std::shared_ptr<app::IAppEngine>& engine) {
    return dynamic_cast<app::MTLAppEngine*>(engine.get());
}

}  // namespace

MTLMapContainer::MTLMapContainer(const platform::Rect& frame, std::string bundlePath,
                                 bool proMotionDisplay)
    : MapContainer(frame, std::move(bundlePath), proMotionDisplay, "MTLMapContainer"),
      _metalLayer(std::make_shared<mtl::MetalLayer>()),
      _picture(std::make_unique<platform::GLLayer>()) {
    _owedFramesCheck = platform::RunLoop::Current().beforeEachTurn([this] { _startOwedFrames(); });
}

MTLMapContainer::~MTLMapContainer() {
    stopRendering();
    stopEngine();
    _postWithoutSender(notification::kEngineWillDestroy);
    if (_engine) {
        _engine->release();
        _engine.reset();
    }
    _logInfo("dealloc");
    _postWithoutSender(notification::kEngineDidDestroy);
    _metalLayer->setPresentHandler(nullptr);
    const platform::GLContext::Scope current(_context.get());
    _picture.reset();
}

const platform::Layer* MTLMapContainer::layer() const {
    return _picture.get();
}

void MTLMapContainer::initEngine() {
    hostStep(_logPrefix(), "the engine could not be made", [this] { _doInitEngine(); });
}

void MTLMapContainer::_doInitEngine() {
    // Set up again under a started engine, the container would forget that it runs, and a start
    // would make the host's views a second time; so it is refused, as on OpenGL ES.
    if (_engine && _isActive) {
        return;
    }
    _logInfo("initializeView");
    _isActive = false;
    _stopAnimation();
    _dropTouchConverter();

    if (!_context) {
        _context = platform::GLContext::Create();
    }
    if (!_gpu && _context) {
        _gpu = mtl::Device::Create(_context->getNativeHandle());
    }
    _metalLayer->setOpaque(true);
    _metalLayer->setDevice(_gpu);
    const double scale = platform::Screen::Main().scale;
    _metalLayer->setContentsScale(scale);
    _picture->setContentsScale(scale);
    // Each presented drawable becomes the picture that windows show.
    _metalLayer->setPresentHandler([this](const mtl::Drawable& drawable) {
        const platform::GLContext::Scope current(_context.get());
        if (current && drawable.texture()) {
            _picture->presentTopDown(_context, drawable.texture()->glName(),
                                     {static_cast<std::uint32_t>(drawable.texture()->width()),
                                      static_cast<std::uint32_t>(drawable.texture()->height())});
        }
    });

    _surfaceSize = {0, 0};
    app::AppInfo info = _setAppInfo(kAssumedPixelsPerInch);
    info.deviceInfo.renderer.deviceType = graphics::device::GraphicsDeviceType::Metal;
    info.deviceInfo.renderer.nativeDevice = _gpu.get();
    info.deviceInfo.renderer.nativeLayer = _metalLayer.get();
    info.deviceInfo.rendererName = _gpu ? _gpu->name() : "";
    if (NeedsPreciseMath(platform::Device::Current().modelCode)) {
        info.deviceInfo.renderer.fastMath = false;
    }
    const base::toolkit::SizeU size = _getPixelSize();
    if (!_engine && _gpu) {
        _engine =
            std::make_shared<app::MTLAppEngine>(std::move(info), app::factory::CreateViewInfo);
        _engine->setViewSize(size);
    }
    // Also an engine whose initialisation failed before, for want of memory or a thread; one that
    // is initialised takes the call as done.
    if (_engine) {
        _engine->initialize();
    }
    _surfaceSize = size;
}

void MTLMapContainer::startEngine() {
    hostStep(_logPrefix(), "the engine could not be started", [this] { _doStartEngine(); });
}

void MTLMapContainer::_doStartEngine() {
    if (!_engine || _isActive) {
        return;
    }
    _engine->start();
    if (!_engine->isActive()) {
        // The engine has said why, and stays stopped.
        return;
    }
    _post(notification::kEngineStarted);
    _logInfo("StartEngine");
    _post(notification::kEngineCreateConfigs);
    _isActive = true;
}

void MTLMapContainer::startRendering() {
    hostStep(_logPrefix(), "the frames could not be started", [this] { _doStartRendering(); });
}

void MTLMapContainer::_doStartRendering() {
    if (!_isActive || isAnimating()) {
        return;
    }
    // First, so that a converter that cannot be made leaves the engine as it was.
    _makeTouchConverter();
    _engine->resume();
    _logInfo("StartDrawing");
    _engine->needDrawing();
    _startAnimation();
    _post(notification::kEngineRenderingStarted);
}

void MTLMapContainer::stopRendering() {
    _framesOwed = false;
    hostStep(_logPrefix(), "the frames could not be stopped", [this] { _doStopRendering(); });
}

void MTLMapContainer::_doStopRendering() {
    if (!_isActive || !isAnimating()) {
        return;
    }
    _stopAnimation();
    _dropTouchConverter();
    _engine->pause();
    _logInfo("StopRendering");
    _post(notification::kEngineRenderingStopped);
}

void MTLMapContainer::stopEngine() {
    _framesOwed = false;
    hostStep(_logPrefix(), "the engine could not be stopped", [this] { _doStopEngine(); });
}

void MTLMapContainer::_doStopEngine() {
    if (!_isActive) {
        return;
    }
    _engine->stop();
    _isActive = false;
    _logInfo("StopEngine");
    _post(notification::kEngineStopped);
}

void MTLMapContainer::layoutSubviews() {
    common::log2Debug(kApiTag, "%s layoutSubviews", _logPrefix());
    const bool wasAnimating = isAnimating() || _framesOwed;
    hostStep(_logPrefix(), "the new size could not be taken", [this] { _setScreenInfo(); });
    // Frames that the resize stopped run again, also where it ran short part way; and where memory
    // is still too short for that, by a later layout.
    if (wasAnimating && !isAnimating()) {
        startRendering();
    }
    _framesOwed = wasAnimating && !isAnimating();
}

void MTLMapContainer::_startOwedFrames() {
    if (_framesOwed) {
        startRendering();
        _framesOwed = !isAnimating();
    }
}

void MTLMapContainer::_setScreenInfo() {
    const base::toolkit::SizeU size = _getPixelSize();
    if (!_engine || size == _surfaceSize) {
        return;
    }
    const bool wasAnimating = isAnimating();
    stopRendering();
    _resetTouches();
    _surfaceSize = size;
    common::log2Debug(kApiTag, "%s New Size : %f, %f", _logPrefix(), double(size.width),
                      double(size.height));
    _engine->setViewSize(size);
    _post(notification::kViewResized);
    if (wasAnimating) {
        startRendering();
    }
}

void MTLMapContainer::_drawView() {
    if (_isApplicationActive(common::kCoreTag) && _engine) {
        // The whole frame in the device's context: each of the layer's calls would otherwise switch
        // to it and back, and every switch makes the driver flush what it was given.
        std::optional<mtl::Device::Scope> current;
        if (_gpu) {
            current.emplace(*_gpu);
        }
        _engine->render();
    }
}

bool MTLMapContainer::_isReadyForInput() const {
    const app::MTLAppEngine* engine = MetalEngine(_engine);
    return engine && engine->isDrawingReady();
}

}  // namespace orvex::bridge
