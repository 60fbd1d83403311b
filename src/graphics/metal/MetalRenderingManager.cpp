/*
 * Runs the cycle of a Metal frame on a layer. After initialize() and prepare(), a frame takes a
 * unit of the frame semaphore, gets a blit and a render command buffer from nextFrame(), opens
 * encoders on the render buffer, ends them, and closes with either swap() or
 * signalRenderingSemaphore(). Texture uploads travel on a second queue and signal events. The
 * frame's blit buffer waits for those events and then signals _frameEvent, which holds the render
 * buffer back until the pixels are there.
 */
#include "graphics/metal/MetalRenderingManager.h"

#include <stdexcept>

#include "common/Log.h"
#include "graphics/IDrawableView.h"
#include "graphics/metal/MetalGraphicsDevice.h"

namespace orvex::graphics {

namespace mtl = platform::metal;

namespace {

constexpr std::uint32_t kMaximumDrawableCount = 3;
constexpr auto kIdleTimeout = std::chrono::milliseconds(100);

}  // namespace

void FrameSemaphore::wait() {
    std::unique_lock lock(_mutex);
    // The predicate covers a signal that came before the wait as well as a spurious wake-up. It
    // also keeps the unsigned count from being decremented at zero.
    _changed.wait(lock, [this] { return _value > 0; });
    --_value;
}

bool FrameSemaphore::waitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(_mutex);
    // On a timeout the count stays as it was, so a later signal still adds its unit.
    if (!_changed.wait_for(lock, time, [this] { return _value > 0; })) {
        return false;
    }
    --_value;
    return true;
}

void FrameSemaphore::signal() {
    {
        const std::lock_guard lock(_mutex);
        ++_value;
    }
    // One signal adds one unit, so waking one waiter is enough. The lock is already released here,
    // so the woken thread does not run straight into it.
    _changed.notify_one();
}

std::uint32_t FrameSemaphore::value() const {
    const std::lock_guard lock(_mutex);
    // A snapshot: another thread may change the count as soon as the lock is gone.
    return _value;
}

MetalRenderingManager::MetalRenderingManager(MetalGraphicsDevice* device, mtl::DevicePtr gpu,
                                             std::shared_ptr<mtl::MetalLayer> layer)
    : _gpu(std::move(gpu)), _layer(std::move(layer)), _device(device) {}

MetalRenderingManager::~MetalRenderingManager() = default;

void MetalRenderingManager::initialize() {
    _frameIndex = 0;
    _depthBias = {0, 0};
    if (_layer) {
        _layer->setMaximumDrawableCount(kMaximumDrawableCount);
        _layer->setPixelFormat(mtl::PixelFormat::BGRA8Unorm);
    }
    // Read after the layer's maximum is set, because this number sizes both the semaphore and the
    // event slots. Without a layer it is 3.
    const std::uint32_t slots = getSwapChainImageCount();
    _frameSemaphore = std::make_shared<FrameSemaphore>(slots);
    // The idle semaphores start at zero, so that waitForIdle() blocks until a completion handler
    // signals.
    _idleSemaphores[0] = std::make_shared<FrameSemaphore>(0);
    _idleSemaphores[1] = std::make_shared<FrameSemaphore>(0);
    _events.assign(slots, {});
    _pendingEvents.clear();
    _renderQueue = _gpu->newCommandQueue();
    _blitQueue = _gpu->newCommandQueue();
    _ready = true;
    _drawableNeeded = true;
}

void MetalRenderingManager::prepare(const base::toolkit::SizeU& size) {
    if (size.width == 0 || size.height == 0 || !_layer || !_ready) {
        return;
    }
    _layer->setDrawableSize(size.width, size.height);
    // Comes after setDrawableSize(), since the depth texture takes its size from the layer.
    _createDefaultRenderTarget();
    nextFrame();
    // nextFrame() has just moved the index on, from 0 to 1 with 3 slots, so it is put back for the
    // first frame to use slot 0.
    _frameIndex = 0;
    _drawableTarget->acquireNextDrawable();
    _drawableTaken = true;
    _renderable = true;
}

void MetalRenderingManager::waitRenderingSemaphore() {
    if (_frameSemaphore) {
        _frameSemaphore->wait();
    }
}

void MetalRenderingManager::nextFrame() {
    const std::uint32_t slots = getSwapChainImageCount();
    // With 3 slots the index runs 0, 1, 2, 0. The events cleared below are then those added when
    // this slot was last in use.
    _frameIndex = slots > 0 ? (_frameIndex + 1) % slots : 0;
    _blitBuffer = _renderQueue->commandBuffer();
    _renderBuffer = _renderQueue->commandBuffer();
    if (_frameIndex < _events.size()) {
        _events[_frameIndex].clear();
    }
    // Enqueueing fixes the order on the shared render queue, blit before render, whatever the
    // order of the commits. The render buffer waits on an event that the blit buffer signals, so
    // the reverse order could stall the queue.
    _blitBuffer->enqueue();
    _renderBuffer->enqueue();
    // A new event for the frame starts below 1. A reused one would already have reached the value
    // and let the render buffer through at once.
    _frameEvent = _gpu->newEvent();
    // Encoded before any render encoder exists, so that it holds back all the drawing of the
    // buffer.
    _renderBuffer->encodeWaitForEvent(_frameEvent, 1);
}

void MetalRenderingManager::clearRenderCommandEncoders() {
    _encoders.clear();
}

void MetalRenderingManager::endRenderCommandEncoding() {
    // The ended encoders stay in the map and can still be looked up until
    // clearRenderCommandEncoders() drops them. Metal does not accept a commit while an encoder is
    // open, so this has to run before swap().
    for (const auto& [key, encoder] : _encoders) {
        encoder->endEncoding();
    }
}

void MetalRenderingManager::swap() {
    // Also the uploads of a frame in which no technique asked for them.
    encodeEventWait();
    // Follows the waits for the uploads in the same buffer, so the signal also means that those
    // uploads are finished.
    _blitBuffer->encodeSignalEvent(_frameEvent, 1);
    _blitBuffer->commit();
    // Only a drawable of this frame: an older one may be on the screen already.
    if (_drawableTaken && _drawableTarget) {
        _renderBuffer->presentDrawable(_drawableTarget->takeDrawable());
    }
    _drawableTaken = false;
    // Handlers must be added before the commit. The lambda holds its own shared pointer, so the
    // semaphore outlives a manager that is destroyed or initialized again while the GPU is still
    // busy.
    _renderBuffer->addCompletedHandler(
        [semaphore = _frameSemaphore](mtl::CommandBuffer&) { semaphore->signal(); });
    _renderBuffer->commit();
}

void MetalRenderingManager::signalRenderingSemaphore() {
    if (_blitBuffer && _renderBuffer) {
        // The buffers are committed even without a present: they are already enqueued, and later
        // buffers on the queue cannot run before them. The waits are encoded here too, so pending
        // uploads are not carried over.
        encodeEventWait();
        _blitBuffer->encodeSignalEvent(_frameEvent, 1);
        _blitBuffer->commit();
        _renderBuffer->commit();
    }
    if (_frameSemaphore) {
        // Gives the unit back directly, since no completion handler was added on this path.
        // Calling this after swap() for the same frame would return two units for one wait.
        _frameSemaphore->signal();
    }
}

void MetalRenderingManager::resize(const base::toolkit::SizeU& size) {
    const auto [width, height] = getLayerSize();
    if (!_layer || (width == size.width && height == size.height)) {
        return;
    }
    _layer->setDrawableSize(size.width, size.height);
    // Colour and depth are used in the same pass, so the depth texture is made anew at the new
    // size. An unchanged size returned above and keeps the old one.
    auto depth = _createDepthTexture(size, {});
    if (_drawableTarget) {
        _drawableTarget->resizeLayer(size.width, size.height, std::move(depth));
        // The old drawables went with the old size.
        if (_drawableTaken) {
            _drawableTarget->acquireNextDrawable();
        }
    }
}

void MetalRenderingManager::reset() {
    // MetalTexture2D asks isReady() before it takes a blit buffer, so uploads are dropped from
    // here on instead of reaching the queues released below. The layer and the device stay, which
    // lets initialize() and prepare() start again.
    _ready = false;
    _renderable = false;
    _targets.clear();
    _records.clear();
    _frameIndex = 0;
    _renderQueue.reset();
    _blitQueue.reset();
    _encoders.clear();
    _events.clear();
    _pendingEvents.clear();
    _drawableTaken = false;
}

void MetalRenderingManager::waitForIdle() {
    const mtl::CommandQueuePtr* queues[] = {&_renderQueue, &_blitQueue};
    for (int i = 0; i < 2; ++i) {
        if (!*queues[i] || !_idleSemaphores[i]) {
            continue;
        }
        // An empty buffer goes in behind the committed work, and its completion marks the end of
        // that work. The result of the wait is not reported, so callers cannot tell a timeout from
        // an idle queue; both queues together take up to 200 ms.
        const mtl::CommandBufferPtr buffer = (*queues[i])->commandBuffer();
        buffer->addCompletedHandler(
            [semaphore = _idleSemaphores[i]](mtl::CommandBuffer&) { semaphore->signal(); });
        buffer->commit();
        _idleSemaphores[i]->waitFor(kIdleTimeout);
    }
}

void MetalRenderingManager::addRenderViewResizeListener(const IDrawableView* view) {
    _listened.insert(view);
}

void MetalRenderingManager::onRenderViewResized(const IDrawableView& view) {
    if (!_listened.contains(&view)) {
        return;
    }
    // The old targets must go first, because recreating appends: otherwise index 1 would still
    // find the target of the old size. With an empty viewport the view is left without targets,
    // but its records remain for the next resize.
    _targets.erase(&view);
    recreateAdditionalRenderTargets(&view, view.getViewportRectangle());
}

std::uint32_t MetalRenderingManager::getSwapChainImageCount() const {
    return _layer ? static_cast<std::uint32_t>(_layer->maximumDrawableCount())
                  : kMaximumDrawableCount;
}

void MetalRenderingManager::acquireNextDrawable() {
    if (_drawableTarget) {
        _drawableTarget->acquireNextDrawable();
        _drawableTaken = true;
    }
}

void MetalRenderingManager::clearDrawable(const std::array<float, 4>& color) {
    if (!_renderBuffer || !_drawableTarget) {
        return;
    }
    // The flag makes repeated calls share one drawable until setNeedDrawable(true) asks for
    // another.
    if (_drawableNeeded) {
        acquireNextDrawable();
        _drawableNeeded = false;
    }
    mtl::RenderPassDescriptor descriptor;
    descriptor.colorAttachments[0].texture = _drawableTarget->getMTLColorTexture(0);
    descriptor.colorAttachments[0].clearColor = {color[0], color[1], color[2], color[3]};
    // The load action does the clearing, so the encoder needs no draw call. Storing the result
    // keeps it for the present.
    descriptor.colorAttachments[0].loadAction = mtl::LoadAction::Clear;
    descriptor.colorAttachments[0].storeAction = mtl::StoreAction::Store;
    // The layer can fail to supply a drawable, and then there is no texture to open a pass on.
    if (!descriptor.colorAttachments[0].texture) {
        return;
    }
    makeNewRenderCommandEncoder(nullptr, 0, descriptor);
}

void MetalRenderingManager::makeNewRenderCommandEncoder(
    const IDrawableView* view, std::uint32_t targetIndex,
    const mtl::RenderPassDescriptor& descriptor) {
    if (!_renderBuffer) {
        return;
    }
    // Index 0 drops the view from the key. Views A and B both get {null, 0} for target 0, but {A,
    // 1} and {B, 1} for target 1. getRenderCommandEncoder() must build its key in the same way.
    _encoders[{targetIndex == 0 ? nullptr : view, targetIndex}] =
        _renderBuffer->renderCommandEncoderWithDescriptor(descriptor);
}

mtl::RenderCommandEncoder* MetalRenderingManager::getRenderCommandEncoder(
    const IDrawableView* view, std::uint32_t targetIndex) const {
    const auto found = _encoders.find({targetIndex == 0 ? nullptr : view, targetIndex});
    return found != _encoders.end() ? found->second.get() : nullptr;
}

const std::shared_ptr<MetalRenderTarget>& MetalRenderingManager::getRenderTarget(
    const IDrawableView* view, std::uint32_t index) const {
    if (index == 0) {
        if (!_drawableTarget) {
            throw std::out_of_range("there is no drawable target yet");
        }
        return _drawableTarget;
    }
    const auto found = _targets.find(view);
    if (found == _targets.end() || index > found->second.size()) {
        throw std::out_of_range("the view has no render target " + std::to_string(index));
    }
    // A view's own targets count from 1. With two of them, 1 and 2 are valid and 3 throws. The
    // reference points into the vector, so it must not be kept across a call that creates or
    // releases targets.
    return found->second[index - 1];
}

std::shared_ptr<MetalRenderTarget> MetalRenderingManager::findRenderTarget(
    const IDrawableView* view, std::uint32_t index) const {
    if (index == 0) {
        return _drawableTarget;
    }
    const auto found = _targets.find(view);
    return found != _targets.end() && index <= found->second.size() ? found->second[index - 1]
                                                                    : nullptr;
}

void MetalRenderingManager::createTextureRenderTarget(const IDrawableView* view,
                                                      const MetalRenderTargetCreateInfo& info,
                                                      bool remember) {
    if (info.size.width == 0 || info.size.height == 0) {
        return;
    }
    auto descriptor = mtl::TextureDescriptor::texture2DDescriptor(
        static_cast<mtl::PixelFormat>(info.colorPixelFormat), info.size.width, info.size.height,
        false);
    // Private storage is reachable by the GPU alone. The usage allows drawing into the texture in
    // one pass and sampling it in another.
    descriptor.storageMode = mtl::StorageMode::Private;
    descriptor.usage = mtl::TextureUsage::ShaderRead | mtl::TextureUsage::RenderTarget;
    const mtl::TexturePtr texture = _gpu->newTexture(descriptor);
    if (!texture) {
        common::log2Error(common::kCoreTag, "a render target of %ux%u cannot be made",
                          info.size.width, info.size.height);
        return;
    }
    const auto sampler = _device->findOrCreateSamplerState(
        {info.minFilter, info.magFilter, info.wrapS, info.wrapT, false});
    MetalRenderTarget::Textures colors;
    // At least one colour is made even for a count of 0, because the constructor of
    // MetalRenderTarget throws on an empty list.
    for (std::uint32_t i = 0; i < std::max<std::uint32_t>(info.colorTextureCount, 1); ++i) {
        colors.push_back(
            std::make_shared<texture::MetalTexture2D>(_device, texture, sampler, false));
    }
    // Targets are numbered by the order of these calls: the first one made for a view becomes
    // index 1.
    _targets[view].push_back(std::make_shared<MetalRenderTarget>(
        std::move(colors), _createDepthTexture(info.size, info.depth)));
    if (remember) {
        _records[view].push_back(info);
    }
}

void MetalRenderingManager::recreateAdditionalRenderTargets(
    const IDrawableView* view, const base::toolkit::RectangleI& viewport) {
    const auto found = _records.find(view);
    if (found == _records.end() || viewport.width <= 0 || viewport.height <= 0) {
        return;
    }
    // A copy, so the stored record keeps its own size while the new target takes the viewport's.
    for (MetalRenderTargetCreateInfo info : found->second) {
        info.size = {static_cast<std::uint32_t>(viewport.width),
                     static_cast<std::uint32_t>(viewport.height)};
        // Must pass false: remembering would append to the very vector this loop walks and
        // invalidate its iterators.
        createTextureRenderTarget(view, info, false);
    }
}

void MetalRenderingManager::releaseRenderTargets(const IDrawableView* view) {
    _targets.erase(view);
    _records.erase(view);
    // Encoders of target 0 are stored under a null view, so they survive the release of a real
    // view.
    std::erase_if(_encoders, [view](const auto& entry) { return entry.first.first == view; });
}

mtl::CommandBufferPtr MetalRenderingManager::getBlitCommandBuffer() {
    // Taken from the upload queue, not from the frame's, so an upload can be committed before the
    // frame's own buffers are.
    mtl::CommandBufferPtr buffer = _blitQueue->commandBuffer();
    buffer->enqueue();
    return buffer;
}

void MetalRenderingManager::commitBlitCommandBuffer(const mtl::CommandBufferPtr& buffer,
                                                    const mtl::EventPtr& event) {
    // The signal is encoded after the copies, so the caller must have ended its blit encoder. The
    // event should also go through addEvent(), or no frame will wait for it.
    buffer->encodeSignalEvent(event, 1);
    buffer->commit();
}

void MetalRenderingManager::addEvent(mtl::EventPtr event) {
    if (_frameIndex < _events.size()) {
        // Two lists with different lives: the slot keeps the event until the index comes round
        // again, the pending list until its wait is encoded. The copy comes first because the move
        // below empties `event`.
        _events[_frameIndex].push_back(event);
    }
    _pendingEvents.push_back(std::move(event));
}

void MetalRenderingManager::encodeEventWait() {
    // Without a frame buffer the events stay pending, so uploads made before the first frame are
    // waited for by that frame.
    if (!_blitBuffer) {
        return;
    }
    for (const auto& event : _pendingEvents) {
        _blitBuffer->encodeWaitForEvent(event, 1);
    }
    _pendingEvents.clear();
}

base::toolkit::SizeU MetalRenderingManager::getLayerSize() const {
    if (!_layer) {
        return {0, 0};
    }
    const auto [width, height] = _layer->drawableSize();
    return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::uint64_t MetalRenderingManager::getLayerFormat() const {
    return _layer ? static_cast<std::uint64_t>(_layer->pixelFormat())
                  : static_cast<std::uint64_t>(mtl::PixelFormat::BGRA8Unorm);
}

std::shared_ptr<texture::ITexture> MetalRenderingManager::_createDepthTexture(
    const base::toolkit::SizeU& size, const DepthTargetCreateInfo& info) {
    // The format is fixed, so `info` contributes the sampler settings alone.
    auto descriptor = mtl::TextureDescriptor::texture2DDescriptor(
        mtl::PixelFormat::Depth32FloatStencil8, size.width, size.height, false);
    descriptor.usage = mtl::TextureUsage::ShaderRead | mtl::TextureUsage::RenderTarget;
    descriptor.storageMode = mtl::StorageMode::Private;
    const auto sampler = _device->findOrCreateSamplerState(
        {info.minFilter, info.magFilter, info.wrapS, info.wrapT, false});
    return std::make_shared<texture::MetalTexture2D>(_device, _gpu->newTexture(descriptor), sampler,
                                                     false);
}

void MetalRenderingManager::_createDefaultRenderTarget() {
    _drawableTarget = std::make_shared<MetalRenderTarget>(
        _layer, _createDepthTexture(getLayerSize(), {.minFilter = SamplerFilterType::Linear,
                                                     .magFilter = SamplerFilterType::Linear}));
}

}  // namespace orvex::graphics
