/*
 * Implements vertex, index and uniform buffers on Metal, with separate copies per swapchain slot
 * where the contents change from frame to frame, so that the CPU does not write to what the GPU
 * still reads. The rendering manager's current index selects the copy. Stream buffers write to the
 * current copy and carry over what it missed from the latest one, so `makeSync` is needed before
 * drawing in a slot that had no upload. Uniform buffers do not carry data between slots.
 * Destructors hand the storage to the resource manager for delayed deletion.
 */
#include "graphics/metal/MetalBuffers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/Log.h"
#include "graphics/buffer/MeshMemory.h"
#include "graphics/buffer/VertexComponent.h"
#include "graphics/metal/MetalGraphicsDevice.h"
#include "graphics/metal/MetalRenderingManager.h"

namespace orvex::graphics::buffer {

template <class I>
std::uint32_t MetalBufferBase<I>::_getBufferIndex() const {
    const MetalRenderingManager* manager = _device->getRenderingManager();
    return manager ? manager->getCurrentSwapchainIndex() : 0;
}

// Zero without a rendering manager. Buffers with a copy per slot then have no storage, and their
// methods have to cope with empty lists.
template <class I>
std::uint32_t MetalBufferBase<I>::_getSlotCount() const {
    const MetalRenderingManager* manager = _device->getRenderingManager();
    return manager ? manager->getSwapChainImageCount() : 0;
}

template <class I>
mtl::BufferPtr MetalBufferBase<I>::_newBuffer(std::uint32_t length) const {
    return _device->getDevice() ? _device->getDevice()->newBuffer(length) : nullptr;
}

// Without the managers to delay the deletion, the pointer is simply released at the end of the
// call.
template <class I>
void MetalBufferBase<I>::_retire(mtl::BufferPtr buffer, std::uint32_t slot) const {
    MetalResourceManager* resources = _device->getResourceManager();
    if (buffer && resources && _device->getRenderingManager()) {
        resources->delayedDeleteBuffer(std::move(buffer), slot);
    }
}

// Vertex and index buffers

template <class I>
MetalDataBuffer<I>::MetalDataBuffer(MetalGraphicsDevice* device, std::uint32_t byteLength,
                                    bool stream)
    : MetalBufferBase<I>(device), _byteLength(byteLength), _stream(stream) {
    const std::uint32_t copies = stream ? this->_getSlotCount() : 1;
    for (std::uint32_t i = 0; i < copies; ++i) {
        _buffers.push_back(this->_newBuffer(byteLength));
        // An entry names the slot whose upload the copy reflects, or `kStale` if it lacks the
        // latest one.
        _sources.push_back(kStale);
    }
    _memory = buffer::MeshMemory::process().hold(std::uint64_t{byteLength} * copies);
}

template <class I>
MetalDataBuffer<I>::~MetalDataBuffer() {
    // A static buffer has a single copy that belongs to no slot, so it is retired under the
    // current one. Stream copies are retired under their own slots.
    if (!_stream) {
        this->_retire(std::move(_buffers.front()), this->_getBufferIndex());
        return;
    }
    for (std::uint32_t i = 0; i < _buffers.size(); ++i) {
        this->_retire(std::move(_buffers[i]), i);
    }
}

// `start` is an offset in bytes into both the source and the buffer, while `count` is in elements.
// With a stride of 16, a start of 64 and a count of 10, bytes 64 to 223 are copied to the same
// place.
template <class I>
void MetalDataBuffer<I>::uploadBytes(std::span<const std::byte> bytes, std::uint32_t start,
                                     std::uint32_t count) {
    const std::uint64_t length = std::uint64_t{count} * this->_stride;
    // Each start is compared first, so the subtractions cannot wrap below zero.
    if (start > bytes.size() || length > bytes.size() - start || start > _byteLength ||
        length > _byteLength - start) {
        common::log2Error(common::kCoreTag,
                          "%s: %u elements at byte %u do not fit into %u bytes, or into the "
                          "%zu bytes given",
                          this->toString().c_str(), count, start, _byteLength, bytes.size());
        return;
    }
    // Recorded even if there is no storage to write to, as it is the count that a stream vertex
    // buffer reports.
    _lastCount = count;
    if (_buffers.empty()) {
        return;
    }
    const std::uint32_t slot = _stream ? this->_getBufferIndex() : 0;
    if (slot >= _buffers.size() || !_buffers[slot]) {
        return;
    }
    const auto end = static_cast<std::uint32_t>(start + length);
    if (_stream) {
        // A part of the buffer is written: the rest of the copy must be the latest first.
        _bringUpToDate(slot, start, end);
    }
    std::memcpy(static_cast<std::byte*>(_buffers[slot]->contents()) + start, bytes.data() + start,
                length);
    _extent = std::max(_extent, end);
    if (_stream) {
        _lastWritten = slot;
        // The other copies now lack this write, including those that were brought up to date
        // before.
        std::ranges::fill(_sources, kStale);
        _sources[slot] = slot;
    }
}

template <class I>
void MetalDataBuffer<I>::makeSync() {
    if (_stream) {
        // An empty range to skip, so the whole extent is copied.
        _bringUpToDate(this->_getBufferIndex(), 0, 0);
    }
}

// Copies the latest contents into a stale slot, leaving out the range that the caller is about to
// overwrite. With an extent of 100 and a write to 20–39, it copies 0–19 and 40–99. It does nothing
// if the slot is current or nothing was uploaded yet.
template <class I>
void MetalDataBuffer<I>::_bringUpToDate(std::uint32_t slot, std::uint32_t skipFrom,
                                        std::uint32_t skipTo) {
    if (_lastWritten == kStale || slot >= _buffers.size() || _sources[slot] != kStale ||
        !_buffers[slot] || !_buffers[_lastWritten]) {
        return;
    }
    // No upload has gone past the extent, so beyond it every copy still holds its first zeros.
    const auto* latest =
        static_cast<const std::byte*>(std::as_const(*_buffers[_lastWritten]).contents());
    auto* copy = static_cast<std::byte*>(_buffers[slot]->contents());
    if (skipFrom >= skipTo) {
        std::memcpy(copy, latest, _extent);
    } else {
        std::memcpy(copy, latest, std::min(skipFrom, _extent));
        if (skipTo < _extent) {
            std::memcpy(copy + skipTo, latest + skipTo, _extent - skipTo);
        }
    }
    // No longer stale, so a second call in the same slot copies nothing until another upload.
    _sources[slot] = _lastWritten;
}

template <class I>
BufferHandle MetalDataBuffer<I>::getBuffer() const {
    return reinterpret_cast<BufferHandle>(getMtlBuffer().get());
}

template <class I>
const mtl::BufferPtr& MetalDataBuffer<I>::getMtlBuffer() const {
    static const mtl::BufferPtr none;
    if (_buffers.empty()) {
        return none;
    }
    const std::uint32_t slot = _stream ? this->_getBufferIndex() : 0;
    return slot < _buffers.size() ? _buffers[slot] : none;
}

template class MetalDataBuffer<IMTLVertexBuffer>;
template class MetalDataBuffer<IMTLIndexBuffer>;

MetalVertexBuffer::MetalVertexBuffer(MetalGraphicsDevice* device, std::uint32_t byteLength,
                                     bool stream)
    : MetalDataBuffer(device, byteLength, stream) {}

// Needed before an upload, since it sets the stride that turns counts into bytes. It throws before
// changing anything. A buffer of 1,000 bytes holds 41 vertices of 24 bytes; the remainder is
// unused.
void MetalVertexBuffer::setVertexComponent(std::shared_ptr<VertexComponent> layout) {
    const std::uint32_t size = layout ? layout->getVertexSize() : 0;
    if (size == 0) {
        throw std::logic_error("a vertex layout without size");
    }
    _layout = std::move(layout);
    _stride = size;
    _vertexCount = _byteLength / size;
}

// A stream buffer reports the vertices of its last upload, a static one its capacity.
std::uint32_t MetalVertexBuffer::getCount() const {
    return isStream() ? _lastCount : _vertexCount;
}

MetalIndexBuffer::MetalIndexBuffer(MetalGraphicsDevice* device, std::uint32_t elementSize,
                                   std::uint32_t indexCount, bool stream)
    : MetalDataBuffer(device, elementSize * indexCount, stream), _indexCount(indexCount) {
    _stride = elementSize;
}

// Uniform buffers

MetalUniformBuffer::MetalUniformBuffer(MetalGraphicsDevice* device, UniformBlockType type,
                                       std::uint32_t blockSize, std::uint32_t blockCount)
    : MetalBufferBase(device), _type(type), _blockSize(blockSize) {
    const std::uint32_t slots = _getSlotCount();
    // On-demand buffers start with no blocks, so that the first `resize` in each slot gets past
    // its early return and makes the storage.
    _blockCounts.assign(slots, type == UniformBlockType::OnDemand ? 0 : blockCount);
    _buffers.resize(slots);
    if (type == UniformBlockType::Fixed) {
        for (auto& buffer : _buffers) {
            buffer = _newBuffer(std::max<std::uint32_t>(blockSize * blockCount, 1));
        }
    }
}

MetalUniformBuffer::~MetalUniformBuffer() {
    for (std::uint32_t i = 0; i < _buffers.size(); ++i) {
        _retire(std::move(_buffers[i]), i);
    }
}

// Affects the current slot alone and never shrinks it. Old contents are not carried into new
// storage, so blocks must be written after growing.
void MetalUniformBuffer::resize(std::uint32_t blockCount) {
    const std::uint32_t slot = _getBufferIndex();
    if (slot >= _buffers.size() || blockCount <= _blockCounts[slot]) {
        return;
    }
    const std::uint64_t needed = std::uint64_t{_blockSize} * blockCount;
    mtl::BufferPtr& buffer = _buffers[slot];
    // The storage grows by halves again, so that a slowly rising count remakes it rarely. The GPU
    // is done with this slot's buffer, so it goes at once.
    if (!buffer || buffer->length() < needed) {
        // If 1,280 bytes are needed and the buffer has 1,024, the new one gets 1,536.
        const std::uint64_t grown =
            std::max<std::uint64_t>(needed, buffer ? buffer->length() * 3 / 2 : 0);
        buffer = _newBuffer(static_cast<std::uint32_t>(std::max<std::uint64_t>(grown, 1)));
    }
    _blockCounts[slot] = blockCount;
}

// Covers the current slot's blocks, not the spare storage behind them; null if the slot has no
// buffer.
std::shared_ptr<base::container::ByteArray> MetalUniformBuffer::getMappedData() {
    const mtl::BufferPtr& buffer = getBuffer();
    if (!buffer) {
        return nullptr;
    }
    return std::make_shared<base::container::ByteArray>(
        static_cast<std::uint8_t*>(buffer->contents()), getSize(), true);
}

std::uint32_t MetalUniformBuffer::getSize() const {
    return _blockSize * getNumBlocks();
}

std::uint32_t MetalUniformBuffer::getNumBlocks() const {
    const std::uint32_t slot = _getBufferIndex();
    return slot < _blockCounts.size() ? _blockCounts[slot] : 0;
}

const mtl::BufferPtr& MetalUniformBuffer::getBuffer() const {
    static const mtl::BufferPtr none;
    const std::uint32_t slot = _getBufferIndex();
    return slot < _buffers.size() ? _buffers[slot] : none;
}

bool MetalUniformBuffer::update(std::uint32_t offset, std::uint32_t length, const void* data) {
    const mtl::BufferPtr& buffer = getBuffer();
    // The sum is taken in 64 bits, so a large offset cannot wrap around and pass. The limit is the
    // size of the blocks in use, even where the storage is larger.
    if (!buffer || std::uint64_t{offset} + length > getSize()) {
        common::log2Error(common::kCoreTag,
                          "a write of %u bytes at %u does not fit into a block array of %u bytes",
                          length, offset, getSize());
        return false;
    }
    std::memcpy(static_cast<std::uint8_t*>(buffer->contents()) + offset, data, length);
    return true;
}

}  // namespace orvex::graphics::buffer
