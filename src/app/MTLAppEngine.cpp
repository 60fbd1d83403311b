/*
 * Drives the Metal device through the engine's start, frame, resize and stop steps. A frame passes
 * from `render` through `_render`, which decides whether to draw and takes a frame slot, to
 * `_drawFrame`, which must see that slot handed on or given back. `_device` is the shared state:
 * it is set by `_doInitialize`, needed by `_doStart` and cleared by `_doRelease`.
 */
#include "app/MTLAppEngine.h"

#include <exception>

#include "graphics/metal/MetalGraphicsDevice.h"
#include "graphics/metal/MetalRenderingManager.h"
#include "view/IRenderView.h"

namespace orvex::app {

namespace {

/// A surface without area still gets a device of some size.
constexpr std::uint32_t kSmallestSide = 2;

}  // namespace

// Stops here because, once the base destructor runs, virtual calls no longer reach this class's
// overrides and `_device` is gone.
MTLAppEngine::~MTLAppEngine() {
    stop();
}

bool MTLAppEngine::isDrawingReady() const {
    const graphics::MetalRenderingManager* manager = getRenderingManager();
    return manager && manager->isReady();
}

void MTLAppEngine::waitForIdle() {
    if (graphics::MetalRenderingManager* manager = getRenderingManager()) {
        manager->waitForIdle();
    }
}

graphics::MetalRenderingManager* MTLAppEngine::getRenderingManager() const {
    return _device ? _device->getRenderingManager() : nullptr;
}

bool MTLAppEngine::render() {
    try {
        return _render();
    } catch (const std::exception& error) {
        // What reads, builds or draws one input catches for itself; this is the frame's own work.
        _giveUpFrame(error);
        return false;
    }
}

bool MTLAppEngine::_render() {
    if (!_preUpdate()) {
        return false;
    }
    graphics::MetalRenderingManager* manager = getRenderingManager();
    // These tests come before the semaphore wait, so a frame that is skipped takes no slot and
    // still gets its `_postUpdate`.
    if (!manager || !manager->isReady() || !manager->isRenderable() || !_isDrawingNeeded()) {
        _postUpdate();
        return false;
    }
    manager->waitRenderingSemaphore();
    bool drew = false;
    try {
        _drawFrame(*manager, drew);
    } catch (...) {
        // The slot that this frame took must come back, or frames in flight run out.
        manager->setNeedDrawable(true);
        throw;
    }
    _postRender();
    _postUpdate();
    return drew;
}

void MTLAppEngine::_drawFrame(graphics::MetalRenderingManager& manager, bool& drew) {
    bool ended = false;
    try {
        const std::uint32_t slots = manager.getSwapChainImageCount();
        // Picks the index after the current one, wrapping round: with 3 slots and current index 2,
        // (2 + 1) % 3 gives 0. Without slots it passes 0, as a modulo by zero is undefined.
        _device->getResourceManager()->autoReleaseResources(
            slots > 0 ? (manager.getCurrentSwapchainIndex() + 1) % slots : 0);
        // The first frame after a start stays on the current index; each later one advances, and
        // does so after the release above has read the old index.
        if (!std::exchange(_firstFrame, false)) {
            manager.nextFrame();
        }
        manager.clearRenderCommandEncoders();
        _preRender();
        drew = _drawViews();
        if (drew) {
            manager.endRenderCommandEncoding();
            // Set before `swap`, so that if `swap` throws, the handler below does not signal the
            // semaphore as well.
            ended = true;
            manager.swap();
        } else {
            // Nothing was drawn, so nothing is swapped and the slot goes back directly.
            ended = true;
            manager.signalRenderingSemaphore();
        }
        manager.setNeedDrawable(true);
    } catch (...) {
        if (!ended) {
            manager.signalRenderingSemaphore();
        }
        throw;
    }
}

void MTLAppEngine::removeRenderView(const std::string& name) {
    // Looked up before the base class removes the view, and held so that the pointer is still
    // valid when its render targets are released.
    const auto view = getRenderView(name);
    AppEngineBase::removeRenderView(name);
    if (graphics::MetalRenderingManager* manager = getRenderingManager(); manager && view) {
        manager->releaseRenderTargets(view.get());
    }
}

std::shared_ptr<view::IRenderView> MTLAppEngine::_createRenderView(
    const std::string& name, const base::toolkit::RectangleI& viewport,
    const content::ContentManagerOption& option) {
    auto view = AppEngineBase::_createRenderView(name, viewport, option);
    if (graphics::MetalRenderingManager* manager = getRenderingManager(); manager && view) {
        manager->addRenderViewResizeListener(view.get());
    }
    return view;
}

void MTLAppEngine::_doInitialize() {
    base::toolkit::SizeU size = getViewSize();
    // Each side is raised on its own: 0 x 600 becomes 2 x 600.
    size.width = size.width == 0 ? kSmallestSide : size.width;
    size.height = size.height == 0 ? kSmallestSide : size.height;
    auto device =
        std::make_shared<graphics::MetalGraphicsDevice>(getAppInfo().deviceInfo, getAssetManager());
    device->setViewSize(size);
    device->initialize();
    // Stored only once initialized, so a throw above leaves the engine without a device.
    _device = std::move(device);
}

void MTLAppEngine::_doRelease() {
    // Emptying `_device` first makes `getRenderingManager` answer null during the teardown, and a
    // second release do nothing.
    if (const auto device = std::exchange(_device, nullptr)) {
        if (graphics::MetalRenderingManager* manager = device->getRenderingManager()) {
            manager->destroy();
        }
        device->release();
    }
}

void MTLAppEngine::_doStart() {
    if (!_device) {
        throw std::runtime_error("the engine has no device");
    }
    graphics::MetalRenderingManager* manager = _device->getRenderingManager();
    manager->initialize();
    manager->prepare(_device->getViewSize());
    // Without a renderable surface the resources wait for `_updateViewSize`, which prepares them
    // at a later size change.
    if (manager->isRenderable()) {
        _device->prepareResources();
    }
    _createTouchEventManager();
    _started = true;
    _firstFrame = true;
}

void MTLAppEngine::_doStop() {
    // Views go first, while the device's resources and rendering manager are still in place.
    _releaseAllView();
    if (_device) {
        _device->unprepareResources();
        _device->getRenderingManager()->reset();
    }
    _started = false;
}

void MTLAppEngine::_updateViewSize() {
    if (!_device || !_started) {
        return;
    }
    _device->setViewSize(getViewSize());
    graphics::MetalRenderingManager* manager = _device->getRenderingManager();
    if (manager->isRenderable()) {
        manager->resize(getViewSize());
    } else {
        manager->prepare(getViewSize());
        _device->prepareResources();
    }
}

graphics::device::IGraphicsDevice* MTLAppEngine::_getGraphicsDevice() const {
    return _device.get();
}

bool MTLAppEngine::_prepareView(view::IRenderView&, bool first) {
    // Only the view marked as first asks for a clear, so later ones keep what is already drawn.
    getRenderingManager()->setNeedClear(first);
    return first;
}

void MTLAppEngine::_clearSurface() {
    if (graphics::MetalRenderingManager* manager = getRenderingManager()) {
        manager->clearDrawable(kNoViewColor);
    }
}

}  // namespace orvex::app
