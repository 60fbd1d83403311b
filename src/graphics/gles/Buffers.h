#pragma once

#include <memory>

#include "base/concurrency/MemoryBudget.h"
#include "base/object/ObjectBase.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IRenderBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"

namespace orvex::graphics::device {
class IRenderingContext;
}

namespace orvex::graphics::buffer {

/// Owns one GL buffer of a fixed size, which it counts among the meshes of the process.
class BufferObject {
public:
    BufferObject(std::shared_ptr<device::IRenderingContext> context, BufferObjectType type,
                 std::uint32_t byteLength, BufferUsageType usage);
    BufferObject(const BufferObject&) = delete;
    BufferObject& operator=(const BufferObject&) = delete;
    ~BufferObject();

    /// Copies the bytes from `start` to `start + length` to the same place in the buffer. False,
    /// with nothing copied, if either ends before that.
    bool write(std::span<const std::byte> bytes, std::uint32_t start, std::uint64_t length);
    /// Copies all the bytes to the buffer from `offset` on. False, with nothing copied, if the
    /// buffer ends before they do.
    bool writeAt(std::span<const std::byte> bytes, std::uint64_t offset);

    /// The same from the start, into a buffer that no draw still to be finished reads from.
    bool stream(std::span<const std::byte> bytes, std::uint64_t length);
    /// The whole storage, to be written in place until `unmap`; empty where it cannot be.
    std::span<std::byte> map();
    /// False where what was written has been lost.
    bool unmap();

    /// For a buffer whose bytes are to be read another way from now on.
    void forgetReaders();

    std::uint32_t getHandle() const { return _handle; }
    std::uint32_t getByteLength() const { return _byteLength; }

private:
    std::shared_ptr<device::IRenderingContext> _context;
    BufferObjectType _type;
    std::uint32_t _byteLength;
    std::uint32_t _handle;
    base::concurrency::MemoryBudget::Share _memory;
};

class VertexBuffer final : public base::object::ObjectBase<IVertexBuffer> {
public:
    /// Holds no vertices until it has a layout.
    VertexBuffer(std::shared_ptr<device::IRenderingContext> context, std::uint32_t byteLength,
                 BufferUsageType usage);

    void uploadBytes(std::span<const std::byte> bytes, std::uint32_t start,
                     std::uint32_t count) override;
    void streamBytes(std::span<const std::byte> bytes, std::uint32_t count) override;
    std::span<std::byte> mapForStreaming() override { return _object.map(); }
    bool unmapStreamed() override { return _object.unmap(); }
    void makeSync() override {}
    /// Writes whole vertices from vertex `first` on; false, with nothing written, past the end.
    bool uploadVerticesAt(std::span<const std::byte> bytes, std::uint32_t first) {
        return _object.writeAt(bytes, std::uint64_t{first} * _getVertexSize());
    }
    BufferHandle getBuffer() const override { return _object.getHandle(); }
    std::uint32_t getByteLength() const override { return _object.getByteLength(); }
    std::uint32_t getCount() const override;
    const std::shared_ptr<VertexComponent>& getVertexComponent() const override { return _layout; }
    void setVertexComponent(std::shared_ptr<VertexComponent> layout) override;
    BufferUsageType getUsageType() const override { return _usage; }

private:
    std::uint32_t _getVertexSize() const { return _layout ? _layout->getVertexSize() : 0; }

    BufferObject _object;
    std::shared_ptr<VertexComponent> _layout;
    BufferUsageType _usage;
};

class IndexBuffer final : public base::object::ObjectBase<IIndexBuffer> {
public:
    /// Throws `std::logic_error` unless the type is `DataType::UInt16`.
    IndexBuffer(std::shared_ptr<device::IRenderingContext> context, DataType type,
                std::uint32_t byteLength, BufferUsageType usage);

    void uploadBytes(std::span<const std::byte> bytes, std::uint32_t start,
                     std::uint32_t count) override;
    void makeSync() override {}
    /// Writes indices from index `first` on; false, with nothing written, past the end.
    bool uploadIndicesAt(std::span<const std::uint16_t> indices, std::uint32_t first) {
        return _object.writeAt(std::as_bytes(indices), std::uint64_t{first} * getElementSize());
    }
    BufferHandle getBuffer() const override { return _object.getHandle(); }
    std::uint32_t getByteLength() const override { return _object.getByteLength(); }
    std::uint32_t getCount() const override { return getByteLength() / getElementSize(); }
    DataType getDataType() const override { return _dataType; }
    std::uint32_t getElementSize() const override { return sizeof(std::uint16_t); }

private:
    DataType _dataType;
    BufferObject _object;
};

class RenderBuffer final : public base::object::ObjectBase<IRenderBuffer> {
public:
    /// Takes over a render buffer that the context has made.
    RenderBuffer(std::shared_ptr<device::IRenderingContext> context, std::uint32_t handle,
                 std::uint32_t width, std::uint32_t height);
    RenderBuffer(const RenderBuffer&) = delete;
    RenderBuffer& operator=(const RenderBuffer&) = delete;
    ~RenderBuffer() override;

    std::uint32_t getWidth() const override { return _width; }
    std::uint32_t getHeight() const override { return _height; }
    std::uint32_t getHandle() const override { return _handle; }

    /// Records the size that resizing its frame buffer has given it.
    void setSize(std::uint32_t width, std::uint32_t height);

private:
    std::shared_ptr<device::IRenderingContext> _context;
    std::uint32_t _handle;
    std::uint32_t _width;
    std::uint32_t _height;
};

}  // namespace orvex::graphics::buffer
