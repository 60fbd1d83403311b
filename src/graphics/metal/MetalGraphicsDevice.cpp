/*
 * Makes the buffers, textures, samplers and techniques that the Metal renderer draws with, and
 * holds on to buffers that are given up until their frame slot is cleared. The constructor only
 * takes the GPU from the device info; initialize() then builds the rendering manager and, from its
 * image count, the slots for retired buffers. Until that has run, target lookups give null and
 * viewport changes are ignored. Textures made here take their sampler states from a map keyed by
 * the sampler's settings, so equal settings share one state.
 */
#include "graphics/metal/MetalGraphicsDevice.h"

#include <new>
#include <stdexcept>

#include "common/Log.h"
#include "graphics/IDrawableView.h"
#include "graphics/buffer/VertexComponent.h"
#include "graphics/metal/MetalBuffers.h"
#include "graphics/metal/MetalEffect.h"
#include "graphics/metal/MetalRenderingManager.h"
#include "graphics/metal/MetalTexture.h"

namespace orvex::graphics {

namespace mtl = platform::metal;

namespace {

// The cast from the native pointer is unchecked, so it must really point to a `mtl::Device`, and
// one already owned by a `shared_ptr`, since `shared_from_this` needs an owner to join. A null
// pointer passes through as null, which initialize() turns into an exception.
mtl::DevicePtr GpuOf(const device::GraphicsDeviceInfo& info) {
    auto* device = static_cast<mtl::Device*>(info.renderer.nativeDevice);
    return device ? device->shared_from_this() : nullptr;
}

std::shared_ptr<mtl::MetalLayer> LayerOf(const device::GraphicsDeviceInfo& info) {
    auto* layer = static_cast<mtl::MetalLayer*>(info.renderer.nativeLayer);
    return layer ? layer->shared_from_this() : nullptr;
}

mtl::SamplerMinMagFilter Filter(SamplerFilterType type) {
    // Indexed by the numeric value of the filter type, so the entries must stay in the enum's
    // order. Even positions give Nearest and odd ones Linear.
    static constexpr mtl::SamplerMinMagFilter table[] = {
        mtl::SamplerMinMagFilter::Nearest, mtl::SamplerMinMagFilter::Linear,
        mtl::SamplerMinMagFilter::Nearest, mtl::SamplerMinMagFilter::Linear,
        mtl::SamplerMinMagFilter::Nearest, mtl::SamplerMinMagFilter::Linear};
    // Values past the table are held to its last entry: 7 becomes 5, which is Linear.
    return table[std::min<std::uint32_t>(static_cast<std::uint32_t>(type), 5)];
}

// Every wrap type but Repeat ends up clamped to the edge.
mtl::SamplerAddressMode Address(SamplerWrapType type) {
    return type == SamplerWrapType::Repeat ? mtl::SamplerAddressMode::Repeat
                                           : mtl::SamplerAddressMode::ClampToEdge;
}

}  // namespace

// Parks the buffer in its slot until autoReleaseResources() or clearResources() empties it. With
// three slots, slot 3 is out of range: nothing keeps the buffer, and this reference ends with the
// call. As the method is `noexcept`, an exception that escaped would end the process, hence the
// catch.
void MetalResourceManager::delayedDeleteBuffer(mtl::BufferPtr buffer, std::uint32_t slot) noexcept {
    if (slot >= _retired.size()) {
        return;
    }
    try {
        _retired[slot].push_back(std::move(buffer));
    } catch (const std::bad_alloc&) {
        // With no room to wait in, the buffer goes now. Each draw gave GL what it reads from the
        // buffer as it was encoded, and GL keeps that for as long as a frame still reads it.
    }
}

void MetalResourceManager::autoReleaseResources(std::uint32_t slot) {
    if (slot < _retired.size()) {
        _retired[slot].clear();
    }
}

// Empties the slots but keeps their number, so buffers can still be retired afterwards.
void MetalResourceManager::clearResources() {
    for (auto& buffers : _retired) {
        buffers.clear();
    }
}

MetalGraphicsDevice::MetalGraphicsDevice(const device::GraphicsDeviceInfo& info,
                                         std::shared_ptr<content::asset::AssetManager> assetManager)
    : _gpu(GpuOf(info)), _info(info), _assetManager(std::move(assetManager)) {}

// The body runs before the members are destroyed, so `_gpu` is still held while the caches and
// managers go.
MetalGraphicsDevice::~MetalGraphicsDevice() {
    common::log2Debug(common::kCoreTag, "Destroy MetalGraphicsDevice.");
    _textureCache.clear();
    _defaultTexture.reset();
    _renderingManager.reset();
    _resourceManager.reset();
}

// The copy shares only the device info and the asset manager. It starts with no managers and needs
// its own initialize().
std::shared_ptr<base::object::IObject> MetalGraphicsDevice::memberwiseClone() const {
    return std::make_shared<MetalGraphicsDevice>(_info, _assetManager);
}

void MetalGraphicsDevice::initialize() {
    if (!_gpu) {
        throw std::runtime_error("there is no GPU device to draw with");
    }
    _renderingManager = std::make_shared<MetalRenderingManager>(this, _gpu, LayerOf(_info));
    // Has to follow the rendering manager, whose image count sets the number of slots: with three
    // images, slots 0 to 2 are valid.
    _resourceManager =
        std::make_shared<MetalResourceManager>(_renderingManager->getSwapChainImageCount());
}

// Frees nothing; the managers and cached textures stay until the destructor.
void MetalGraphicsDevice::release() {
    common::log2Debug(common::kCoreTag, "Release MetalGraphicsDevice.");
}

std::shared_ptr<buffer::IVertexBuffer> MetalGraphicsDevice::createVertexBuffer(
    const std::shared_ptr<buffer::VertexComponent>& layout, BufferUsageType usage,
    std::uint32_t vertexCount) {
    // The size is one vertex times the count: a vertex size of 20 and 4 vertices make 80. Any
    // usage but StaticDraw sets the last flag.
    auto buffer = std::make_shared<buffer::MetalVertexBuffer>(
        this, layout->getVertexSize() * vertexCount, usage != BufferUsageType::StaticDraw);
    buffer->setVertexComponent(layout);
    return buffer;
}

std::shared_ptr<buffer::IIndexBuffer> MetalGraphicsDevice::createIndexBuffer(
    DataType type, BufferUsageType usage, std::uint32_t indexCount) {
    std::uint32_t elementSize = 0;
    if (type == DataType::UInt16) {
        elementSize = 2;
    } else if (type == DataType::UInt8) {
        elementSize = 1;
    } else {
        // Only 8-bit and 16-bit unsigned indices get through; any other type throws before a
        // buffer is made.
        throw std::logic_error("not support");
    }
    return std::make_shared<buffer::MetalIndexBuffer>(this, elementSize, indexCount,
                                                      usage != BufferUsageType::StaticDraw);
}

// Null for index 0, before initialize(), and when the view has no such target.
std::shared_ptr<texture::ITexture> MetalGraphicsDevice::getRenderTargetTexture(
    const IDrawableView& view, std::uint32_t index) {
    if (index == 0 || !_renderingManager) {
        return nullptr;
    }
    const auto target = _renderingManager->findRenderTarget(&view, index);
    if (!target) {
        return nullptr;
    }
    // A target with several textures is read at the current swapchain index, wrapped to its count:
    // index 2 with 2 textures reads texture 0. Testing for fewer than two first also keeps a count
    // of zero away from the modulo.
    return target->getTargetCount() < 2
               ? target->getColorTexture(0)
               : target->getColorTexture(_renderingManager->getCurrentSwapchainIndex() %
                                         target->getTargetCount());
}

std::shared_ptr<texture::ITexture> MetalGraphicsDevice::createTexture2D(
    int width, int height, image::PixelFormat format, const SamplerType& sampler,
    bool perFrameStaging, base::concurrency::MemoryBudget* memory) {
    auto texture = std::make_shared<texture::MetalTexture2D>(this, perFrameStaging, memory);
    texture->setUseMipmap(sampler.useMipmap);
    texture->setSamplerState(findOrCreateSamplerState(sampler));
    // Callers fill atlases in parts, which needs the storage before any whole upload.
    if (width > 0 && height > 0) {
        // Both sizes are known to be positive here, so the casts can't turn a negative into a huge
        // unsigned size. Without positive sizes the texture is returned with no storage allocated
        // by this call.
        texture->allocate(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                          format);
    }
    return texture;
}

std::shared_ptr<device::IRenderTarget> MetalGraphicsDevice::createRenderTarget2D(
    const std::shared_ptr<texture::ITexture>&, const device::RenderTargetDescriptor&) {
    return _defaultRenderTarget;
}

const std::shared_ptr<texture::ITexture>& MetalGraphicsDevice::getCachedTexture(
    const std::shared_ptr<image::ImageData>& image, const SamplerType& sampler,
    bool perFrameStaging, base::concurrency::MemoryBudget* memory) {
    return _textureCache.get(*this, image, sampler, perFrameStaging, memory);
}

void MetalGraphicsDevice::removeCachedTexture(const std::shared_ptr<image::ImageData>& image) {
    _textureCache.remove(image);
}

std::shared_ptr<effect::IEffectTechnique> MetalGraphicsDevice::createEffectTechnique() {
    return std::make_shared<effect::MetalEffectTechnique>(this);
}

void MetalGraphicsDevice::onViewportChanged(const IDrawableView& view) {
    if (_renderingManager) {
        _renderingManager->onRenderViewResized(view);
    }
}

void MetalGraphicsDevice::prepareResources() {
    // Made once and then kept; if the result was null, the next call tries again.
    if (!_defaultTexture && _assetManager) {
        _defaultTexture = device::MakeDefaultTexture(*this, *_assetManager);
    }
}

void MetalGraphicsDevice::unprepareResources() {
    if (_renderingManager) {
        // The wait comes before the clear, so that retired buffers are dropped only once it has
        // returned.
        _renderingManager->waitForIdle();
    }
    if (_resourceManager) {
        _resourceManager->clearResources();
    }
}

std::shared_ptr<mtl::SamplerState> MetalGraphicsDevice::findOrCreateSamplerState(
    const SamplerType& sampler) {
    const std::uint32_t key = sampler.toKey();
    if (const auto found = _samplers.find(key); found != _samplers.end()) {
        return found->second;
    }
    if (!_gpu) {
        // Returned without being stored, so the map gains no entry for this key.
        return nullptr;
    }
    mtl::SamplerDescriptor descriptor;
    descriptor.minFilter = Filter(sampler.minFilter);
    descriptor.magFilter = Filter(sampler.magFilter);
    descriptor.sAddressMode = Address(sampler.wrapS);
    descriptor.tAddressMode = Address(sampler.wrapT);
    // The third axis has no setting of its own here and follows `wrapT`.
    descriptor.rAddressMode = Address(sampler.wrapT);
    descriptor.maxAnisotropy = 1;
    descriptor.normalizedCoordinates = true;
    descriptor.lodMinClamp = 0;
    descriptor.lodMaxClamp = 3.4028235e38f;
    // Textures have no levels but the first, whatever the filter says.
    if (sampler.useMipmap) {
        descriptor.mipFilter = mtl::SamplerMipFilter::NotMipmapped;
    } else if (sampler.minFilter == SamplerFilterType::NearestMipmapNearest ||
               sampler.minFilter == SamplerFilterType::NearestMipmapLinear) {
        descriptor.mipFilter = mtl::SamplerMipFilter::Nearest;
    } else {
        descriptor.mipFilter = mtl::SamplerMipFilter::Linear;
    }
    // The right side is evaluated before the map is touched, so a throw while making the state
    // leaves no empty entry behind for later lookups to find.
    return _samplers[key] = _gpu->newSamplerState(descriptor);
}

}  // namespace orvex::graphics
