#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <chrono>
#include <set>
#include "base/toolkit/Rectangle.h"
#include "base/toolkit/Size.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/metal/MetalTexture.h"
#include "platform/metal/Metal.h"

namespace orvex::graphics {

class MetalGraphicsDevice;

/// The sampler and format of a view's depth-stencil texture. The format is always 260.
struct DepthTargetCreateInfo {
    std::uint64_t pixelFormat = 260;
    SamplerFilterType minFilter = SamplerFilterType::Nearest;
    SamplerFilterType magFilter = SamplerFilterType::Nearest;
    SamplerWrapType wrapS = SamplerWrapType::ClampToEdge;
    SamplerWrapType wrapT = SamplerWrapType::ClampToEdge;
};

/// One off-screen target of a view.
struct MetalRenderTargetCreateInfo {
    std::uint32_t slot = 0;  ///< The technique's number for it; only carried along.
    std::uint32_t colorTextureCount = 1;
    base::toolkit::SizeU size{0, 0};
    std::uint64_t colorPixelFormat = 80;
    SamplerFilterType minFilter = SamplerFilterType::Linear;
    SamplerFilterType magFilter = SamplerFilterType::Linear;
    SamplerWrapType wrapS = SamplerWrapType::ClampToEdge;
    SamplerWrapType wrapT = SamplerWrapType::ClampToEdge;
    DepthTargetCreateInfo depth;
};

/// A counting semaphore that completion handlers on other threads may signal.
class FrameSemaphore {
public:
    explicit FrameSemaphore(std::uint32_t value = 0) : _value(value) {}
    void wait();
    /// False if the time ran out first.
    bool waitFor(std::chrono::milliseconds time);
    void signal();
    std::uint32_t value() const;

private:
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::uint32_t _value;
};

/// Ties the engine's frames to the layer: the queues, the frame's command buffers, at most as many
/// frames in flight as the layer has drawables, and each frame's encoders and targets. Frame thread
/// only, but for the completion handlers.
class MetalRenderingManager {
public:
    using Encoder = platform::metal::RenderCommandEncoderPtr;
    using Targets = std::vector<std::shared_ptr<MetalRenderTarget>>;

    MetalRenderingManager(MetalGraphicsDevice* device, platform::metal::DevicePtr gpu,
                          std::shared_ptr<platform::metal::MetalLayer> layer);
    MetalRenderingManager(const MetalRenderingManager&) = delete;
    MetalRenderingManager& operator=(const MetalRenderingManager&) = delete;
    ~MetalRenderingManager();

    void initialize();
    /// Does nothing for an empty size.
    void prepare(const base::toolkit::SizeU& size);
    bool isReady() const { return _ready; }
    bool isRenderable() const { return _renderable; }
    void waitRenderingSemaphore();
    void nextFrame();
    void clearRenderCommandEncoders();
    void endRenderCommandEncoding();
    /// Ends a frame that drew: presents the drawable if this frame took one.
    void swap();
    /// Ends a frame that drew nothing, or that failed half-way.
    void signalRenderingSemaphore();
    /// Clears all of the frame's drawable to `color` (red, green, blue and alpha from 0 to 1), for
    /// a frame in which no view draws; `swap` then presents it.
    void clearDrawable(const std::array<float, 4>& color);
    void setNeedClear(bool needed) { _clearNeeded = needed; }
    bool isClearNeeded() const { return _clearNeeded; }
    void setNeedDrawable(bool needed) { _drawableNeeded = needed; }
    bool needDrawable() const { return _drawableNeeded; }
    void resize(const base::toolkit::SizeU& size);
    void reset();
    void destroy() { reset(); }
    /// Waits up to 100 ms on each queue for the work committed so far.
    void waitForIdle();
    /// The manager follows the view's resize events.
    void addRenderViewResizeListener(const IDrawableView* view);
    /// What a view that was given the listener does after its viewport changed.
    void onRenderViewResized(const IDrawableView& view);

    std::uint32_t getSwapChainImageCount() const;
    std::uint32_t getCurrentSwapchainIndex() const { return _frameIndex; }
    void acquireNextDrawable();

    /// Target 0 is shared by every view; the others are each view's own.
    void makeNewRenderCommandEncoder(const IDrawableView* view, std::uint32_t targetIndex,
                                     const platform::metal::RenderPassDescriptor& descriptor);
    /// Null where the target has no encoder in this frame.
    platform::metal::RenderCommandEncoder* getRenderCommandEncoder(const IDrawableView* view,
                                                                   std::uint32_t targetIndex) const;

    /// Throws `std::out_of_range` for a target that the view does not have.
    const std::shared_ptr<MetalRenderTarget>& getRenderTarget(const IDrawableView* view,
                                                              std::uint32_t index) const;
    /// Null, without throwing, for a target that the view does not have.
    std::shared_ptr<MetalRenderTarget> findRenderTarget(const IDrawableView* view,
                                                        std::uint32_t index) const;
    void createTextureRenderTarget(const IDrawableView* view,
                                   const MetalRenderTargetCreateInfo& info, bool remember);
    void recreateAdditionalRenderTargets(const IDrawableView* view,
                                         const base::toolkit::RectangleI& viewport);
    /// Forgets a view's targets and their records, when it goes or its technique is rebuilt.
    void releaseRenderTargets(const IDrawableView* view);

    platform::metal::CommandBufferPtr getBlitCommandBuffer();
    void commitBlitCommandBuffer(const platform::metal::CommandBufferPtr& buffer,
                                 const platform::metal::EventPtr& event);
    void addEvent(platform::metal::EventPtr event);
    /// Has the frame's blit buffer wait for every upload that no frame has waited for yet.
    void encodeEventWait();

    void setDepthBias(float factor, float units) { _depthBias = {factor, units}; }
    /// Slope factor, then constant units.
    std::pair<float, float> getDepthBias() const { return _depthBias; }
    base::toolkit::SizeU getLayerSize() const;
    std::uint64_t getLayerFormat() const;

    const std::shared_ptr<MetalRenderTarget>& getDrawableTarget() const { return _drawableTarget; }
    const platform::metal::CommandBufferPtr& getRenderCommandBuffer() const {
        return _renderBuffer;
    }
    const platform::metal::CommandBufferPtr& getFrameBlitCommandBuffer() const {
        return _blitBuffer;
    }

private:
    std::shared_ptr<texture::ITexture> _createDepthTexture(const base::toolkit::SizeU& size,
                                                           const DepthTargetCreateInfo& info);
    void _createDefaultRenderTarget();

    std::uint32_t _frameIndex = 0;
    std::vector<std::vector<platform::metal::EventPtr>> _events;
    std::vector<platform::metal::EventPtr> _pendingEvents;
    std::map<const IDrawableView*, Targets> _targets;
    std::map<const IDrawableView*, std::vector<MetalRenderTargetCreateInfo>> _records;
    std::shared_ptr<MetalRenderTarget> _drawableTarget;
    std::set<const IDrawableView*> _listened;
    platform::metal::CommandQueuePtr _renderQueue;
    platform::metal::CommandQueuePtr _blitQueue;
    platform::metal::CommandBufferPtr _renderBuffer;
    platform::metal::CommandBufferPtr _blitBuffer;
    platform::metal::EventPtr _frameEvent;
    std::map<std::pair<const IDrawableView*, std::uint32_t>, Encoder> _encoders;
    platform::metal::DevicePtr _gpu;
    bool _renderable = false;
    bool _ready = false;
    bool _clearNeeded = false;
    bool _drawableNeeded = false;
    /// A drawable was taken in this frame, and so is to be presented.
    bool _drawableTaken = false;
    std::pair<float, float> _depthBias{0, 0};
    std::shared_ptr<FrameSemaphore> _frameSemaphore;
    std::shared_ptr<FrameSemaphore> _idleSemaphores[2];
    std::shared_ptr<platform::metal::MetalLayer> _layer;
    MetalGraphicsDevice* _device;
};

}  // namespace orvex::graphics
