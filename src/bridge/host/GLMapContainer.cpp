/*
 * Runs an engine that draws through OpenGL ES into a layer. `initEngine` makes the context, frame
 * buffer and engine, `startEngine` starts it, and `startRendering` sets the frames going;
 * `stopRendering` and `stopEngine` lead back, and the destructor releases everything. `_isActive`
 * means started and announced, `_bufferCreated` that there is a buffer to draw into, and
 * `_safetyPause` that another container has asked for the screen. Work on the engine or buffer
 * needs this container's context, hence the `GLContext::Scope` around it. A layout that comes
 * while no frames run is only noted in `_preResized`, and made good on resuming.
 */
#include "bridge/host/GLMapContainer.h"

#include <orvex/maps/Exceptions.h>
#include <orvex/maps/Notifications.h>
#include <orvex/platform/Screen.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "app/AppEngine.h"
#include "app/config/ViewInfo.h"
#include "bridge/host/HostStep.h"
#include "common/Log.h"
#include "platform/Device.h"
#include "platform/GLContext.h"
#include "platform/GLFrameBuffer.h"
#include "platform/GLLayer.h"

namespace orvex::bridge {

namespace notification = maps::notification;
using base::toolkit::SizeU;
using common::kApiTag;
using platform::GLContext;

namespace {

/// Stands in for a side of 0, in points, so that a frame buffer can be made.
constexpr double kLeastSide = 2;
/// The engine is never told of fewer pixels than this.
constexpr std::uint32_t kLeastViewSide = 4;

constexpr platform::Version kFirstWithDisplayLink{3, 1};
using Sixtieths = std::chrono::duration<std::int64_t, std::ratio<1, 60>>;

constexpr float kAssumedPixelsPerInch = 100;
// In OpenGL ES a fragment shader has no default precision for floats, and one that declares them
// without it does not compile.
constexpr char kShaderHeader[] = "precision highp float;";

constexpr int kLowPerformanceModels[] = {4, 5, 6, 41, 42};
constexpr int kNormalPerformanceModels[] = {7, 45};

// Each side is treated by itself: 0 by 300 becomes 2 by 300.
platform::Rect WithSomeSize(platform::Rect frame) {
    frame.width = frame.width == 0 ? kLeastSide : frame.width;
    frame.height = frame.height == 0 ? kLeastSide : frame.height;
    return frame;
}

// A model in neither list counts as High: 42 gives Low, 45 Normal and 8 High.
app::PerformanceLevel PerformanceOf(int modelCode) {
    if (std::ranges::count(kLowPerformanceModels, modelCode) > 0) {
        return app::PerformanceLevel::Low;
    }
    if (std::ranges::count(kNormalPerformanceModels, modelCode) > 0) {
        return app::PerformanceLevel::Normal;
    }
    return app::PerformanceLevel::High;
}

/// All containers' contexts are in the share group of the first.
std::shared_ptr<GLContext> MakeSharedContext() {
    // Never destroyed: the driver may have shut down by the time that statics are.
    static auto& first = *new std::shared_ptr<GLContext>;
    // On the first call `first` is still null, so the context begins a share group of its own. If
    // that creation yields null, `first` stays null and the next call tries the same again.
    std::shared_ptr<GLContext> context = GLContext::Create(first.get());
    if (!first) {
        first = context;
    }
    return context;
}

}  // namespace

// Only the layer exists from here on; the context, frame buffer and engine wait for `initEngine`.
GLMapContainer::GLMapContainer(const platform::Rect& frame, std::string bundlePath,
                               bool proMotionDisplay)
    : MapContainer(WithSomeSize(frame), std::move(bundlePath), proMotionDisplay, "MapContainer"),
      _layer(std::make_unique<platform::GLLayer>()) {}

GLMapContainer::~GLMapContainer() {
    _logInfo("dealloc");
    // The observer captured `this`, so it must be gone before the members are.
    _othersStarting.remove();
    _doReleaseEngine();
}

void GLMapContainer::runOnDevice(const std::function<void()>& work) {
    const GLContext::Scope current(_context.get());
    work();
}

const platform::Layer* GLMapContainer::layer() const {
    return _layer.get();
}

// 0 until `initEngine` has made the frame buffer.
std::uint32_t GLMapContainer::mainFrameBufferObject() const {
    return _frameBuffer ? _frameBuffer->getHandle() : 0;
}

// Setting up

void GLMapContainer::initEngine() {
    hostStep(_logPrefix(), "the engine could not be made", [this] { _doInitEngine(); });
}

void GLMapContainer::_doInitEngine() {
    if (_engine && _engine->isActive()) {
        return;
    }
    _logInfo("initializeView");
    _resetState();
    _layer->setContentsScale(platform::Screen::Main().scale);

    // An engine knows its frame buffer by name, so a second call keeps both that and the context.
    if (!_context) {
        _context = MakeSharedContext();
    }
    const GLContext::Scope current(_context.get());
    _glContextOK = static_cast<bool>(current);
    if (current && !_frameBuffer) {
        _frameBuffer = std::make_unique<platform::GLFrameBuffer>();
    }
    // Without a frame buffer or a current context this clears `_glContextOK`, and no engine is
    // made below. If only the sizing fails the engine is still made, and `_doStartEngine` tries
    // the buffer again.
    _makeBuffer();

    // Has to follow the frame buffer and context, because it carries the handle of the one and the
    // renderer name of the other.
    app::AppInfo info = _describeApplication();
    if (_glContextOK && !_engine) {
        _engine = std::make_shared<app::AppEngine>(std::move(info), app::factory::CreateViewInfo);
    }
    // Also an engine whose initialisation failed before, for want of memory or a thread.
    if (_engine) {
        _engine->initialize();
    }
}

void GLMapContainer::_resetState() {
    _stopAnimation();
    _dropTouchConverter();
    _othersStarting.remove();
    // With `_bufferCreated` false, the next `_makeBuffer` builds the buffer anew even if the size
    // has not changed.
    _isActive = _bufferCreated = _safetyPause = _preResized = false;
    _animationFrameInterval = 1;
    _displayLinkSupported = platform::Version::Parse(platform::Device::Current().systemVersion) >=
                            kFirstWithDisplayLink;
}

app::AppInfo GLMapContainer::_describeApplication() const {
    app::AppInfo info = _setAppInfo(kAssumedPixelsPerInch);
    info.performanceLevel = PerformanceOf(platform::Device::Current().modelCode);
    info.deviceInfo.rendererName = _glContextOK ? _context->getRendererName() : "";
    info.deviceInfo.renderer.deviceType = graphics::device::GraphicsDeviceType::OpenGLES;
    info.deviceInfo.renderer.defaultFrameBuffer = mainFrameBufferObject();
    info.deviceInfo.renderer.shaderHeader = kShaderHeader;
    return info;
}

std::int64_t GLMapContainer::_getFreeDiskSpace() const {
    const std::int64_t bytes = MapContainer::_getFreeDiskSpace();
    std::printf("%" PRId64 "\n", bytes);
    return bytes;
}

// The lifecycle

void GLMapContainer::startEngine() {
    const bool started = hostStep(_logPrefix(), "the engine could not be started", [this] {
        // Registered once, however often the start is repeated, and before `_doStartEngine` posts
        // the same notification; `_onWillPause` ignores the container's own.
        if (!_othersStarting) {
            _othersStarting = platform::NotificationCenter::Default().addObserver(
                notification::kEngineStopDrawingOthers, nullptr,
                [this](const platform::Notification& notification) { _onWillPause(notification); });
        }
        _doStartEngine();
    });
    // This state arises when something throws after `_engine->start()` but before `_isActive` is
    // set, such as an observer of `kEngineStarted`.
    if (!started && !_isActive && _engine && _engine->isActive()) {
        // Started, but not announced: it stops again, to be started again.
        const GLContext::Scope current(_context.get());
        _engine->stop();
    }
}

void GLMapContainer::stopEngine() {
    // A stopped container has no need to give way. This happens first, so it holds even if the
    // stop below fails.
    _othersStarting.remove();
    hostStep(_logPrefix(), "the engine could not be stopped", [this] { _doStopEngine(); });
}

void GLMapContainer::startRendering() {
    hostStep(_logPrefix(), "the frames could not be started", [this] {
        // Returns at once if frames are already running. A container that gave way keeps its frame
        // driver, so in that case it is `_safetyResume` that brings the engine back.
        _doResumeEngine();
        _safetyResume();
    });
}

void GLMapContainer::stopRendering() {
    hostStep(_logPrefix(), "the frames could not be stopped", [this] { _doPauseEngine(); });
}

void GLMapContainer::_doStartEngine() {
    // Posted before the test, so the others give way even if there is no engine here or it is
    // already active.
    _post(notification::kEngineStopDrawingOthers);
    if (!_engine || _isActive) {
        return;
    }
    const GLContext::Scope current(_context.get());
    if (!_bufferCreated && !_makeBuffer()) {
        throw maps::OXInitializeException("Failed to create RenderBuffer");
    }
    _logInfo("initializing engine");
    if (!_initializeEngine()) {
        return;
    }
    _post(notification::kEngineCreateConfigs);
    // Set last, so that an exception on the way leaves it false and `startEngine` can tell that
    // the start was not completed.
    _isActive = true;
}

bool GLMapContainer::_initializeEngine() {
    if (!_context->makeCurrent()) {
        throw maps::OXInitializeException("Failed to create GLContext");
    }
    _engine->setViewSize(_getPixelSize());
    _engine->start();
    // Not an exception: `_doStartEngine` then returns quietly with `_isActive` still false.
    if (!_engine->isActive()) {
        // The engine has said why, and stays stopped.
        return false;
    }
    _logInfo("Engine started");
    _post(notification::kEngineStarted);
    _logInfo("Engine initializing squence completed");
    return true;
}

void GLMapContainer::_doStopEngine() {
    if (!_isActive) {
        return;
    }
    const GLContext::Scope current(_context.get());
    _engine->stop();
    // Cleared before the notification, so that observers already find the container stopped.
    _isActive = false;
    _logInfo("engine Stopped");
    _post(notification::kEngineStopped);
}

void GLMapContainer::_doResumeEngine() {
    if (!_isActive || isAnimating()) {
        return;
    }
    _logInfo("Resume engine");
    _post(notification::kEngineStopDrawingOthers);
    const GLContext::Scope current(_context.get());
    // Cleared once it has been taken, so that a start that runs short before leaves it owed.
    if (_preResized) {
        _setScreenInfo();
        _resizeFromLayer();
        _preResized = false;
    }
    _makeTouchConverter();
    _engine->resume();
    _engine->needDrawing();
    _startFrameDriver();
    _post(notification::kEngineRenderingStarted);
}

/// Also after the engine has stopped, which by itself leaves the frame driver running.
void GLMapContainer::_doPauseEngine() {
    if (!isAnimating()) {
        return;
    }
    _logInfo("Pause engine");
    // The driver goes first, so that no frame is asked of a paused engine.
    _stopAnimation();
    if (_engine) {
        runOnDevice([this] { _engine->pause(); });
    }
    _dropTouchConverter();
    _post(notification::kEngineRenderingStopped);
}

void GLMapContainer::_doReleaseEngine() {
    _logInfo("Release engine");
    // Observers hear of the coming end only if the engine was active, but `kEngineDidDestroy` is
    // posted in either case.
    if (_isActive) {
        _post(notification::kEngineWillDestroy);
    }
    _stopAnimation();
    _dropTouchConverter();
    {
        // The share group lives on, so what the engine has in it must go while there is a context.
        const GLContext::Scope current(_context.get());
        if (_engine) {
            // Called whatever `_isActive` says, as an engine can be running without having been
            // announced.
            _engine->stop();
            _engine->release();
        }
        _isActive = false;
        _engine.reset();
        _layer.reset();
        _frameBuffer.reset();
    }
    // A context that is still current is unbound before its reference is dropped.
    if (_context && _context->isCurrent()) {
        GLContext::ClearCurrent();
    }
    _context.reset();
    _post(notification::kEngineDidDestroy);
}

// Giving way to other containers

void GLMapContainer::_onWillPause(const platform::Notification& notification) {
    // The observer was registered for any sender, so the container's own notification arrives here
    // too.
    if (notification.sender != static_cast<const View*>(this)) {
        _enterSafetyPause();
    }
}

void GLMapContainer::_enterSafetyPause() {
    // The exchange makes repeated notifications pause the engine once, to match the single resume
    // in `_safetyResume`. The frame driver runs on; `_drawView` returns early while the flag is
    // set.
    if (!std::exchange(_safetyPause, true)) {
        _logInfo("SafetyPause enabled.");
        if (_engine) {
            runOnDevice([this] { _engine->pause(); });
        }
    }
}

void GLMapContainer::_safetyResume() {
    if (std::exchange(_safetyPause, false)) {
        _logInfo("SafetyPause disabled.");
        if (_engine) {
            runOnDevice([this] { _engine->resume(); });
        }
    }
}

void GLMapContainer::_onTouchIgnored() const {
    common::log2Warn(kApiTag, "Touch event ignored");
}

// Frames

void GLMapContainer::setAnimationFrameInterval(std::int64_t interval) {
    if (interval >= 1) {
        _animationFrameInterval = interval;
        // The timer gets its interval when it starts, so a new one takes effect only through a
        // restart. Values below 1 are ignored.
        _stopAnimation();
        _startFrameDriver();
    }
}

void GLMapContainer::_startFrameDriver() {
    if (_displayLinkSupported) {
        _startAnimation();
    } else {
        // Without a display link a timer stands in, counted in sixtieths of a second: an interval
        // of 2 is 2/60 s, about 33 ms.
        _startAnimation(std::chrono::duration_cast<platform::RunLoop::Duration>(
            Sixtieths(_animationFrameInterval)));
    }
}

void GLMapContainer::_drawView() {
    const GLContext::Scope current(_context.get());
    if (!current) {
        common::log2Error(kApiTag, "%s Set glContext failed!!", _logPrefix());
        return;
    }
    // iOS does not let an application in the background issue OpenGL ES commands, so this comes
    // before any drawing.
    if (!_isApplicationActive(kApiTag) || _safetyPause) {
        return;
    }
    // A buffer that could not be made earlier is tried again with each frame.
    if (!_bufferCreated && !_makeBuffer()) {
        common::log2Error(kApiTag, "%s RenderBuffer not created!!!", _logPrefix());
        return;
    }
    // If the engine reports that it drew nothing, nothing is presented and the last picture stays.
    if (_engine && _engine->render()) {
        _swapBuffers();
    }
}

void GLMapContainer::_swapBuffers() {
    // Only colour is shown, so the GPU need not write depth and stencil back to memory. The next
    // frame cannot count on their contents.
    _frameBuffer->discardDepthStencil();
    _layer->present(_context, *_frameBuffer);
}

// The size

bool GLMapContainer::_makeBuffer() {
    // Cleared on each call, so that afterwards it is true only if this very call made a new
    // buffer.
    _needResizeViewport = false;
    if (!_frameBuffer || !_context->makeCurrent()) {
        _glContextOK = false;
        return false;
    }
    const SizeU size = _getPixelSize();
    // An unchanged size keeps the buffer, and since the flag above stays false, `_resizeFromLayer`
    // posts no `kViewResized`.
    if (_bufferCreated && size == _frameBuffer->getSize()) {
        return true;
    }
    const double scale = platform::Screen::Main().scale;
    common::log2Info(kApiTag, "%s Trying to create new buffer: (%f, %f)", _logPrefix(),
                     bounds().width * scale, bounds().height * scale);
    // Drawn straight into the layer's picture, so that a present has nothing to copy.
    _bufferCreated = _needResizeViewport =
        _frameBuffer->resize(size, _layer->makePicture(_context, size));
    if (!_bufferCreated) {
        common::log2Error(kApiTag, "%s failed to make complete framebuffer object %x", _logPrefix(),
                          _frameBuffer->getStatus());
    }
    return _bufferCreated;
}

void GLMapContainer::layoutSubviews() {
    common::log2Debug(kApiTag, "[MapContainer] layoutSubviews %x", _logId());
    if (_isActive && isAnimating()) {
        const GLContext::Scope current(_context.get());
        _setScreenInfo();
        _resizeFromLayer();
    } else {
        // The engine may be missing or stopped here, so `_doResumeEngine` does the work later.
        _preResized = true;
    }
}

void GLMapContainer::_setScreenInfo() {
    const SizeU size = _getPixelSize();
    common::log2Debug(kApiTag, "[MapContainer] SetScreenInfo. %f, %f", double(size.width),
                      double(size.height));
    // Each side is raised by itself: 2 by 600 pixels are reported as 4 by 600, while the buffer
    // keeps the real size.
    _engine->setViewSize(
        {std::max(size.width, kLeastViewSide), std::max(size.height, kLeastViewSide)});
}

void GLMapContainer::_resizeFromLayer() {
    // Callers must have made the context current; both do so with a `GLContext::Scope` just
    // before.
    if (!_context || !_context->isCurrent()) {
        throw std::logic_error("unreachable code");
    }
    common::log2Debug(kApiTag, "[MapContainer] resizeFromLayer %x", _logId());
    common::log2Debug(kApiTag, "[MapContainer] New Size : %f, %f", double(_getPixelSize().width),
                      double(_getPixelSize().height));
    _makeBuffer();
    if (_needResizeViewport) {
        _post(notification::kViewResized);
        _engine->needDrawing();
    }
    // Done even if the buffer was kept.
    _resetTouches();
}

}  // namespace orvex::bridge
