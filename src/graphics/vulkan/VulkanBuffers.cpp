/*
 * Implements vertex and index buffers as host-visible Vulkan memory written by mapping. An upload
 * goes straight into the single copy of a static buffer. For a stream buffer it goes into a
 * CPU-side shadow and the copy of the current swap-chain image, while the other copies are marked
 * stale. A stale copy is rewritten from the shadow as a whole, either by the next upload that
 * meets it or by `makeSync`, which has to run before a frame reads its copy. The derived classes
 * fix the usage and turn bytes into element counts.
 */
#include "graphics/vulkan/VulkanBuffers.h"

#include <algorithm>
#include <cstring>

#include "common/Log.h"
#include "graphics/buffer/MeshMemory.h"
#include "graphics/vulkan/VulkanDevice.h"
#include "graphics/vulkan/VulkanDrawingManager.h"
#include "graphics/vulkan/VulkanGraphicsDevice.h"

namespace orvex::graphics {

// Makes one copy, or one per swap-chain image for a stream buffer. Without a drawing manager there
// are no frames to keep apart, so a stream buffer also gets a single copy.
template <class I>
BufferBase<I>::BufferBase(VulkanGraphicsDevice* device, std::uint32_t byteLength,
                          VkBufferUsageFlags usage, bool stream)
    : _graphicsDevice(device),
      _device(device->getDevice()),
      _byteLength(byteLength),
      _stream(stream) {
    const std::uint32_t graphicsFamily = _device->getGraphicsQueueFamilyIndex();
    const std::uint32_t transferFamily = _device->getTransferQueueFamilyIndex();
    const std::uint32_t families[] = {graphicsFamily, transferFamily};

    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    // Vulkan forbids buffers of size 0, so an empty one takes a byte; `_byteLength` stays 0 and
    // uploads are still checked against that.
    info.size = std::max<VkDeviceSize>(byteLength, 1);
    info.usage = usage;
    // Concurrent sharing lets both queue families use the buffer without ownership transfers. It
    // requires at least two distinct families, hence the exclusive mode when they are the same.
    if (transferFamily != graphicsFamily) {
        info.sharingMode = VK_SHARING_MODE_CONCURRENT;
        info.queueFamilyIndexCount = 2;
        info.pQueueFamilyIndices = families;
    } else {
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.queueFamilyIndexCount = 1;
        info.pQueueFamilyIndices = families;
    }

    VmaAllocationCreateInfo allocation{};
    allocation.usage = VMA_MEMORY_USAGE_CPU_TO_GPU;
    // Coherent memory makes mapped writes visible to the device without a flush, which `_write`
    // relies on.
    allocation.requiredFlags =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

    VulkanResourceManager* resources = device->getResourceManager();
    const VulkanDrawingManager* drawing = device->getDrawingManager();
    const std::uint32_t copies = stream && drawing ? drawing->getSwapChainImageCount() : 1;
    for (std::uint32_t i = 0; i < copies; ++i) {
        Copy copy;
        // `this` and `i` are what defragmentation hands back through `updateBufferInfo` when it
        // re-creates the handle.
        if (resources->createBuffer(info, allocation, copy.buffer, copy.allocation, this, i) !=
            VK_SUCCESS) {
            common::log2Error(common::kCoreTag, "A Vulkan buffer of %u bytes could not be made.",
                              byteLength);
            continue;
        }
        _copies.push_back(copy);
        _bufferInfos.push_back({copy.buffer, 0, byteLength});
        // -1 marks a copy that has not received the latest contents.
        _versions.push_back(-1);
    }
    if (stream) {
        _contents.resize(byteLength);
    }
    // Only copies that were made are counted. A stream buffer of 1000 bytes with three copies
    // holds 3 * 1000 + 1000 = 4000 bytes.
    _memory = buffer::MeshMemory::process().hold(std::uint64_t{byteLength} * _copies.size() +
                                                 _contents.size());
}

template <class I>
BufferBase<I>::~BufferBase() {
    VulkanResourceManager* resources = _graphicsDevice->getResourceManager();
    const VulkanDrawingManager* drawing = _graphicsDevice->getDrawingManager();
    if (!resources) {
        return;
    }
    for (std::size_t i = 0; i < _copies.size(); ++i) {
        if (!drawing) {
            resources->immediateDeleteBuffer(_copies[i].buffer, _copies[i].allocation);
        } else {
            // Stream copy i is read by the frames of image i, so its deletion is tied to that
            // image. A static buffer is tied to the image in progress.
            const std::uint32_t frame =
                _stream ? static_cast<std::uint32_t>(i) : drawing->getCurrentSwapchainIndex();
            resources->delayedDeleteBuffer(_copies[i].buffer, _copies[i].allocation, frame);
        }
    }
}

// Picks the copy for the current image. An index past the end falls to the last copy: index 3 with
// three copies gives 2. The empty case is tested first because `size() - 1` would wrap.
template <class I>
std::uint32_t BufferBase<I>::_getBufferIndex() const {
    if (!_stream) {
        return 0;
    }
    const VulkanDrawingManager* drawing = _graphicsDevice->getDrawingManager();
    const std::uint32_t index = drawing ? drawing->getCurrentSwapchainIndex() : 0;
    return _copies.empty() ? 0 : std::min<std::uint32_t>(index, _copies.size() - 1);
}

// Maps, copies and unmaps. The range is not checked here: callers pass one that already fits the
// copy.
template <class I>
void BufferBase<I>::_write(std::uint32_t copy, const std::byte* from, std::uint32_t offset,
                           std::uint32_t length) {
    VulkanResourceManager* resources = _graphicsDevice->getResourceManager();
    void* mapped = nullptr;
    if (resources->mapMemory(_copies[copy].allocation, &mapped) != VK_SUCCESS) {
        common::log2Error(common::kCoreTag, "A Vulkan buffer could not be mapped.");
        return;
    }
    std::memcpy(static_cast<std::byte*>(mapped) + offset, from, length);
    resources->unmapMemory(_copies[copy].allocation);
}

// `start` is a byte offset into both the source and the buffer, while `count` is in elements. With
// 12-byte elements, start 240 and count 10, bytes 240 to 359 are copied to the same place. A range
// that does not fit is logged and nothing is written.
template <class I>
void BufferBase<I>::uploadBytes(std::span<const std::byte> bytes, std::uint32_t start,
                                std::uint32_t count) {
    const std::uint64_t length = std::uint64_t{count} * _elementSize;
    // `start` is compared first so that the subtraction cannot wrap, and the 64-bit length keeps
    // the product and the sum from overflowing.
    if (start > bytes.size() || length > bytes.size() - start || start + length > _byteLength) {
        common::log2Error(common::kCoreTag,
                          "An upload of %u elements at byte %u does not fit its source of %zu "
                          "bytes or the buffer of %u bytes.",
                          count, start, bytes.size(), _byteLength);
        return;
    }
    if (_copies.empty()) {
        return;
    }
    const auto size = static_cast<std::uint32_t>(length);
    _lastCount = count;
    if (!_stream) {
        _write(0, bytes.data() + start, start, size);
        return;
    }
    // A stale copy takes everything written so far before it takes this range.
    const std::uint32_t current = _getBufferIndex();
    std::memcpy(_contents.data() + start, bytes.data() + start, size);
    // Before the first upload the versions and `_latestVersion` are all -1 and would compare
    // equal. The second test makes that upload write the whole copy, so the bytes outside its
    // range come from the zeroed shadow.
    if (_versions[current] != _latestVersion || _latestVersion < 0) {
        _write(current, _contents.data(), 0, _byteLength);
    } else {
        _write(current, bytes.data() + start, start, size);
    }
    // The version is the index of the copy last uploaded to. Upload at image 1 of three: versions
    // are -1, 1, -1. `makeSync` at image 2 makes them -1, 1, 1. An upload there then writes only
    // its range and leaves -1, -1, 2. Resetting the others matters because index values recur, and
    // an old match would pass for current.
    _latestVersion = static_cast<std::int32_t>(current);
    for (std::size_t i = 0; i < _versions.size(); ++i) {
        _versions[i] = i == current ? _latestVersion : -1;
    }
}

// Does nothing for a static buffer, before the first upload or when the copy is current, so
// repeated calls in a frame cost one write at most.
template <class I>
void BufferBase<I>::makeSync() {
    if (!_stream || _copies.empty() || _latestVersion < 0) {
        return;
    }
    const std::uint32_t current = _getBufferIndex();
    if (_versions[current] == _latestVersion) {
        return;
    }
    _write(current, _contents.data(), 0, _byteLength);
    _versions[current] = _latestVersion;
}

template <class I>
buffer::BufferHandle BufferBase<I>::getBuffer() const {
    return reinterpret_cast<buffer::BufferHandle>(getVkBuffer());
}

template <class I>
VkBuffer BufferBase<I>::getVkBuffer() const {
    return _copies.empty() ? VK_NULL_HANDLE : _copies[_getBufferIndex()].buffer;
}

template <class I>
const VkDescriptorBufferInfo& BufferBase<I>::getBufferInfo() const {
    // Static, because the caller gets a reference that must outlive the call.
    static const VkDescriptorBufferInfo kNone{};
    return _bufferInfos.empty() ? kNone : _bufferInfos[_getBufferIndex()];
}

// A static buffer has just copy 0, whatever index comes in. Offset and range stay as they were,
// since only the handle changes.
template <class I>
void BufferBase<I>::updateBufferInfo(std::uint32_t copyIndex, VkBuffer buffer,
                                     VmaAllocation allocation) {
    const std::uint32_t copy = _stream ? copyIndex : 0;
    if (copy >= _copies.size()) {
        return;
    }
    _copies[copy] = {buffer, allocation};
    _bufferInfos[copy].buffer = buffer;
}

// The member templates are defined in this source file, so other translation units link against
// these two instantiations.
template class BufferBase<buffer::IVertexBuffer>;
template class BufferBase<buffer::IIndexBuffer>;

VulkanVertexBuffer::VulkanVertexBuffer(VulkanGraphicsDevice* device, std::uint32_t byteLength)
    : BufferBase(device, byteLength, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, false) {}

void VulkanVertexBuffer::setVertexComponent(std::shared_ptr<buffer::VertexComponent> layout) {
    _layout = std::move(layout);
    // At least 1, so that an empty layout does not divide by zero. The division rounds down: 100
    // bytes of 12-byte vertices count as 8. The layout itself must not be null.
    _elementSize = std::max<std::uint32_t>(_layout->getVertexSize(), 1);
    _vertexCount = _byteLength / _elementSize;
}

VulkanStreamVertexBuffer::VulkanStreamVertexBuffer(VulkanGraphicsDevice* device,
                                                   std::uint32_t byteLength)
    : BufferBase(device, byteLength, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, true) {}

void VulkanStreamVertexBuffer::setVertexComponent(std::shared_ptr<buffer::VertexComponent> layout) {
    _layout = std::move(layout);
    _elementSize = std::max<std::uint32_t>(_layout->getVertexSize(), 1);
    // Capacity stands in until an upload replaces it: 1200 bytes of 12-byte vertices report 100,
    // then 40 after an upload of 40.
    _lastCount = _byteLength / _elementSize;
}

VulkanIndexBuffer::VulkanIndexBuffer(VulkanGraphicsDevice* device, std::uint32_t elementSize,
                                     std::uint32_t indexCount)
    : BufferBase(device, elementSize * indexCount, VK_BUFFER_USAGE_INDEX_BUFFER_BIT, false),
      _indexCount(indexCount) {
    // Makes `uploadBytes` count in indices: 6 indices of 2 bytes are 12 bytes.
    _elementSize = elementSize;
}

VulkanStreamIndexBuffer::VulkanStreamIndexBuffer(VulkanGraphicsDevice* device,
                                                 std::uint32_t elementSize,
                                                 std::uint32_t indexCount)
    : BufferBase(device, elementSize * indexCount, VK_BUFFER_USAGE_INDEX_BUFFER_BIT, true),
      _indexCount(indexCount) {
    // Uploads still set `_lastCount`, but `getCount` here keeps reporting the full `_indexCount`,
    // unlike the stream vertex buffer.
    _elementSize = elementSize;
}

}  // namespace orvex::graphics
