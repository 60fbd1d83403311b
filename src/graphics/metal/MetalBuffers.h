#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/concurrency/MemoryBudget.h"
#include "base/container/ByteArray.h"
#include "base/object/ObjectBase.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "platform/metal/Metal.h"

namespace orvex::graphics {
class MetalGraphicsDevice;
}

namespace orvex::graphics::buffer {

namespace mtl = platform::metal;

class IMTLVertexBuffer : public IVertexBuffer {
public:
    /// The copy that the current frame reads.
    virtual const mtl::BufferPtr& getMtlBuffer() const = 0;
};

class IMTLIndexBuffer : public IIndexBuffer {
public:
    virtual const mtl::BufferPtr& getMtlBuffer() const = 0;
};

/// Blocks of shader parameters: one platform buffer per frame slot.
class IUniformBuffer : public base::object::IObject {
public:
    virtual void resize(std::uint32_t blockCount) = 0;
    /// The current slot's blocks in place: writes through it reach the GPU's copy directly.
    virtual std::shared_ptr<base::container::ByteArray> getMappedData() = 0;
    virtual std::uint32_t getSize() const = 0;
    virtual std::uint32_t getNumBlocks() const = 0;
    virtual std::uint32_t getBlockSize() const = 0;
};

/// What every Metal buffer keeps: its device, and the bytes of one element.
template <class I>
class MetalBufferBase : public base::object::ObjectBase<I> {
protected:
    explicit MetalBufferBase(MetalGraphicsDevice* device) : _device(device) {}

    /// The current frame slot.
    std::uint32_t _getBufferIndex() const;
    std::uint32_t _getSlotCount() const;
    mtl::BufferPtr _newBuffer(std::uint32_t length) const;
    /// Hands a platform buffer to the resource manager under a slot, or lets it go where there is
    /// none any more.
    void _retire(mtl::BufferPtr buffer, std::uint32_t slot) const;

    MetalGraphicsDevice* _device;
    std::uint32_t _stride = 1;
};

/// The bookkeeping of a buffer with one platform buffer, rewritten in place, or one per frame slot,
/// each brought up to date when its slot next draws.
template <class I>
class MetalDataBuffer : public MetalBufferBase<I> {
public:
    ~MetalDataBuffer() override;

    /// A range outside the buffer or the source is logged and refused.
    void uploadBytes(std::span<const std::byte> bytes, std::uint32_t start,
                     std::uint32_t count) override;
    void makeSync() override;
    BufferHandle getBuffer() const override;
    std::uint32_t getByteLength() const override { return _byteLength; }
    const mtl::BufferPtr& getMtlBuffer() const override;
    BufferUsageType usageType() const {
        return _stream ? BufferUsageType::StreamDraw : BufferUsageType::StaticDraw;
    }
    bool isStream() const { return _stream; }
    /// The slot whose contents the copy of `slot` holds; `kStale` if it is behind.
    std::uint32_t getSlotSource(std::uint32_t slot) const { return _sources.at(slot); }

    static constexpr std::uint32_t kStale = 0xFFFFFFFF;

protected:
    MetalDataBuffer(MetalGraphicsDevice* device, std::uint32_t byteLength, bool stream);

    std::uint32_t _byteLength;
    std::uint32_t _lastCount = 0;

private:
    /// Copies the latest content into the copy of `slot` if it is behind, but for the bytes from
    /// `skipFrom` to `skipTo`, which are about to be written.
    void _bringUpToDate(std::uint32_t slot, std::uint32_t skipFrom, std::uint32_t skipTo);

    bool _stream;
    /// The bytes from the start that uploads have reached.
    std::uint32_t _extent = 0;
    std::uint32_t _lastWritten = kStale;
    std::vector<std::uint32_t> _sources;
    std::vector<mtl::BufferPtr> _buffers;
    /// The copies, among the meshes of the process.
    base::concurrency::MemoryBudget::Share _memory;
};

class MetalVertexBuffer final : public MetalDataBuffer<IMTLVertexBuffer> {
public:
    /// A stream buffer has one copy per frame slot.
    MetalVertexBuffer(MetalGraphicsDevice* device, std::uint32_t byteLength, bool stream);

    std::string toString() const override { return "MetalVertexBuffer"; }
    const std::shared_ptr<VertexComponent>& getVertexComponent() const override { return _layout; }
    void setVertexComponent(std::shared_ptr<VertexComponent> layout) override;
    /// A stream buffer answers the count of its last upload.
    std::uint32_t getCount() const override;
    BufferUsageType getUsageType() const override { return this->usageType(); }

private:
    std::uint32_t _vertexCount = 0;
    std::shared_ptr<VertexComponent> _layout;
};

class MetalIndexBuffer final : public MetalDataBuffer<IMTLIndexBuffer> {
public:
    MetalIndexBuffer(MetalGraphicsDevice* device, std::uint32_t elementSize,
                     std::uint32_t indexCount, bool stream);

    std::string toString() const override { return "MetalIndexBuffer"; }
    /// Always 16-bit, also for a buffer of one-byte elements.
    DataType getDataType() const override { return DataType::UInt16; }
    std::uint32_t getElementSize() const override { return _stride; }
    std::uint32_t getCount() const override { return _indexCount; }

private:
    std::uint32_t _indexCount;
};

enum class UniformBlockType : std::uint32_t {
    Fixed = 0,     ///< Made at construction with its block count.
    OnDemand = 1,  ///< No blocks until `resize`.
};

class MetalUniformBuffer final : public MetalBufferBase<IUniformBuffer> {
public:
    MetalUniformBuffer(MetalGraphicsDevice* device, UniformBlockType type, std::uint32_t blockSize,
                       std::uint32_t blockCount);
    ~MetalUniformBuffer() override;

    std::string toString() const override { return "MetalUniformBuffer"; }

    /// Grows the current slot's storage, never shrinks it.
    void resize(std::uint32_t blockCount) override;
    /// Empty while the current slot has no storage.
    std::shared_ptr<base::container::ByteArray> getMappedData() override;
    std::uint32_t getSize() const override;
    std::uint32_t getNumBlocks() const override;
    std::uint32_t getBlockSize() const override { return _blockSize; }
    UniformBlockType getType() const { return _type; }

    /// The current slot's buffer; null while it has none.
    const mtl::BufferPtr& getBuffer() const;
    /// Copies into the current slot's buffer. A write past the blocks is logged and refused.
    bool update(std::uint32_t offset, std::uint32_t length, const void* data);

private:
    UniformBlockType _type;
    std::uint32_t _blockSize;
    std::vector<std::uint32_t> _blockCounts;
    std::vector<mtl::BufferPtr> _buffers;
};

}  // namespace orvex::graphics::buffer
