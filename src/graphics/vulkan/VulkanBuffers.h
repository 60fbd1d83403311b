#pragma once

#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/concurrency/MemoryBudget.h"
#include "base/object/ObjectBase.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/vulkan/VulkanResourceManager.h"

namespace orvex::graphics {

class VulkanDevice;
class VulkanGraphicsDevice;

/// What the Vulkan vertex and index buffers share: host-visible copies that are written by mapping,
/// one for a static buffer and one per swap-chain image for a stream buffer, so that a frame may
/// rewrite the buffer while earlier frames still read their own copy. Every copy is registered for
/// defragmentation and takes back its re-created handle through `updateBufferInfo`.
template <class I>
class BufferBase : public base::object::ObjectBase<I>, public IDefraggableBuffer {
public:
    ~BufferBase() override;

    void uploadBytes(std::span<const std::byte> bytes, std::uint32_t start,
                     std::uint32_t count) override;

    /// Brings the copy that the current frame reads up to date.
    void makeSync() override;

    buffer::BufferHandle getBuffer() const override;
    std::uint32_t getByteLength() const override { return _byteLength; }

    /// The handle of the copy that the current frame reads.
    VkBuffer getVkBuffer() const;
    const VkDescriptorBufferInfo& getBufferInfo() const;
    std::uint32_t getHandle() const { return 0; }
    std::uint32_t getCopyCount() const { return static_cast<std::uint32_t>(_copies.size()); }

    void updateBufferInfo(std::uint32_t copyIndex, VkBuffer buffer,
                          VmaAllocation allocation) override;

protected:
    BufferBase(VulkanGraphicsDevice* device, std::uint32_t byteLength, VkBufferUsageFlags usage,
               bool stream);

    std::uint32_t _getBufferIndex() const;

    VulkanGraphicsDevice* _graphicsDevice;
    VulkanDevice* _device;
    std::vector<VkDescriptorBufferInfo> _bufferInfos;
    std::uint32_t _elementSize = 1;
    std::uint32_t _byteLength;
    std::uint32_t _lastCount = 0;  ///< Elements of the last upload.

private:
    struct Copy {
        VkBuffer buffer = VK_NULL_HANDLE;
        VmaAllocation allocation = VK_NULL_HANDLE;
    };

    void _write(std::uint32_t copy, const std::byte* from, std::uint32_t offset,
                std::uint32_t length);

    bool _stream;
    std::vector<Copy> _copies;
    std::int32_t _latestVersion = -1;
    std::vector<std::int32_t> _versions;
    /// What the copies should hold: stale ones are refreshed from it as a whole.
    std::vector<std::byte> _contents;
    /// The copies and the contents, among the meshes of the process.
    base::concurrency::MemoryBudget::Share _memory;
};

/// Vertices filled once.
class VulkanVertexBuffer final : public BufferBase<buffer::IVertexBuffer> {
public:
    VulkanVertexBuffer(VulkanGraphicsDevice* device, std::uint32_t byteLength);

    const std::shared_ptr<buffer::VertexComponent>& getVertexComponent() const override {
        return _layout;
    }
    void setVertexComponent(std::shared_ptr<buffer::VertexComponent> layout) override;
    std::uint32_t getCount() const override { return _vertexCount; }
    BufferUsageType getUsageType() const override { return BufferUsageType::StaticDraw; }
    std::uint32_t getElementSize() const { return _elementSize; }

private:
    std::uint32_t _vertexCount = 0;
    std::shared_ptr<buffer::VertexComponent> _layout;
};

/// Vertices rewritten while earlier frames may still read them.
class VulkanStreamVertexBuffer final : public BufferBase<buffer::IVertexBuffer> {
public:
    VulkanStreamVertexBuffer(VulkanGraphicsDevice* device, std::uint32_t byteLength);

    const std::shared_ptr<buffer::VertexComponent>& getVertexComponent() const override {
        return _layout;
    }
    void setVertexComponent(std::shared_ptr<buffer::VertexComponent> layout) override;

    /// The vertices of the last upload, or the capacity once a layout is set.
    std::uint32_t getCount() const override { return _lastCount; }
    BufferUsageType getUsageType() const override { return BufferUsageType::StreamDraw; }
    std::uint32_t getElementSize() const { return _elementSize; }

private:
    std::shared_ptr<buffer::VertexComponent> _layout;
};

/// Indices filled once. Drawn as 16-bit indices, whatever the element size.
class VulkanIndexBuffer final : public BufferBase<buffer::IIndexBuffer> {
public:
    VulkanIndexBuffer(VulkanGraphicsDevice* device, std::uint32_t elementSize,
                      std::uint32_t indexCount);

    DataType getDataType() const override { return DataType::UInt16; }
    std::uint32_t getElementSize() const override { return _elementSize; }
    std::uint32_t getCount() const override { return _indexCount; }
    BufferUsageType getUsageType() const { return BufferUsageType::StaticDraw; }

private:
    std::uint32_t _indexCount;
};

/// Indices rewritten while earlier frames may still read them.
class VulkanStreamIndexBuffer final : public BufferBase<buffer::IIndexBuffer> {
public:
    VulkanStreamIndexBuffer(VulkanGraphicsDevice* device, std::uint32_t elementSize,
                            std::uint32_t indexCount);

    DataType getDataType() const override { return DataType::UInt16; }
    std::uint32_t getElementSize() const override { return _elementSize; }
    std::uint32_t getCount() const override { return _indexCount; }
    BufferUsageType getUsageType() const { return BufferUsageType::StreamDraw; }

private:
    std::uint32_t _indexCount;
};

}  // namespace orvex::graphics
