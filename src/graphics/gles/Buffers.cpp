/*
 * Wraps buffer and render buffer handles in objects that delete them through the context they
 * belong to. Vertex and index buffers turn element counts into byte lengths and pass them to a
 * `BufferObject`, which checks the range before it calls the context. An upload that does not fit
 * is logged and leaves the storage as it was. A vertex buffer needs its layout before it is
 * filled, since the layout supplies the vertex size.
 */
#include "graphics/gles/Buffers.h"

#include <stdexcept>
#include <utility>

#include "common/Log.h"
#include "graphics/buffer/MeshMemory.h"
#include "graphics/device/IRenderingContext.h"

namespace orvex::graphics::buffer {

using device::IRenderingContext;

namespace {

// Runs in the initialiser list of `IndexBuffer`, where `_dataType` comes before `_object`, so a
// wrong type throws before a buffer is made.
DataType RequireIndexType(DataType type) {
    if (type != DataType::UInt16) {
        throw std::logic_error("invalid index buffer data type");
    }
    return type;
}

}  // namespace

// Members are initialised in the order of their declaration. `_context` must stay first, because
// the handle is made through it.
BufferObject::BufferObject(std::shared_ptr<IRenderingContext> context, BufferObjectType type,
                           std::uint32_t byteLength, BufferUsageType usage)
    : _context(std::move(context)),
      _type(type),
      _byteLength(byteLength),
      _handle(_context->makeBufferObject(type, byteLength, usage)),
      _memory(MeshMemory::process().hold(byteLength)) {}

BufferObject::~BufferObject() {
    _context->deleteBufferObject(_type, _handle);
}

void BufferObject::forgetReaders() {
    _context->forgetBufferReaders(_handle);
}

bool BufferObject::write(std::span<const std::byte> bytes, std::uint32_t start,
                         std::uint64_t length) {
    // `start` counts bytes, not elements, and applies to source and buffer alike: a start of 20
    // with a length of 40 copies bytes 20 to 59 onto bytes 20 to 59. The sum is taken in 64 bits,
    // so a large count times the element size does not wrap for the callers here.
    const std::uint64_t end = start + length;
    if (end > bytes.size() || end > _byteLength) {
        return false;
    }
    // The cast loses nothing, as the length has just been found to be within the 32-bit
    // `_byteLength`.
    _context->updateBufferObject(_handle, _type, bytes.data() + start, start,
                                 static_cast<std::uint32_t>(length));
    return true;
}

bool BufferObject::writeAt(std::span<const std::byte> bytes, std::uint64_t offset) {
    // The offset is tested first so that the subtraction cannot wrap. In a buffer of 100 bytes,
    // offset 80 leaves room for 20 bytes; offset 100 accepts an empty span alone.
    if (offset > _byteLength || bytes.size() > _byteLength - offset) {
        return false;
    }
    if (!bytes.empty()) {
        _context->updateBufferObject(_handle, _type, bytes.data(),
                                     static_cast<std::uint32_t>(offset),
                                     static_cast<std::uint32_t>(bytes.size()));
    }
    return true;
}

bool BufferObject::stream(std::span<const std::byte> bytes, std::uint64_t length) {
    if (length > bytes.size() || length > _byteLength) {
        return false;
    }
    _context->streamBufferObject(_handle, _type, bytes.data(), static_cast<std::uint32_t>(length));
    return true;
}

std::span<std::byte> BufferObject::map() {
    // A null result becomes an empty span, which callers must test for before they write.
    void* storage = _context->mapBufferObject(_handle, _type, _byteLength);
    return storage ? std::span(static_cast<std::byte*>(storage), _byteLength)
                   : std::span<std::byte>();
}

bool BufferObject::unmap() {
    return _context->unmapBufferObject(_handle, _type);
}

VertexBuffer::VertexBuffer(std::shared_ptr<IRenderingContext> context, std::uint32_t byteLength,
                           BufferUsageType usage)
    : _object(std::move(context), BufferObjectType::ArrayBuffer, byteLength, usage),
      _usage(usage) {}

void VertexBuffer::uploadBytes(std::span<const std::byte> bytes, std::uint32_t start,
                               std::uint32_t count) {
    // Without a layout the vertex size is 0, which makes the length 0 and copies no vertices.
    if (!_object.write(bytes, start, std::uint64_t{count} * _getVertexSize())) {
        common::log2Debug(common::kCoreTag,
                          "invalid vertex buffer upload parameter: numVertices(%d)", count);
    }
}

void VertexBuffer::streamBytes(std::span<const std::byte> bytes, std::uint32_t count) {
    if (!_object.stream(bytes, std::uint64_t{count} * _getVertexSize())) {
        common::log2Debug(common::kCoreTag,
                          "invalid vertex buffer upload parameter: numVertices(%d)", count);
    }
}

std::uint32_t VertexBuffer::getCount() const {
    const std::uint32_t vertexSize = _getVertexSize();
    // The zero test prevents a division by zero. A trailing partial vertex is not counted: 110
    // bytes of 20-byte vertices give 5.
    return vertexSize == 0 ? 0 : getByteLength() / vertexSize;
}

void VertexBuffer::setVertexComponent(std::shared_ptr<VertexComponent> layout) {
    // Pointers are compared, not contents. Setting the first layout, or the same one again, leaves
    // the readers alone.
    if (_layout && _layout != layout) {
        _object.forgetReaders();
    }
    _layout = std::move(layout);
}

IndexBuffer::IndexBuffer(std::shared_ptr<IRenderingContext> context, DataType type,
                         std::uint32_t byteLength, BufferUsageType usage)
    : _dataType(RequireIndexType(type)),
      _object(std::move(context), BufferObjectType::ElementArrayBuffer, byteLength, usage) {}

void IndexBuffer::uploadBytes(std::span<const std::byte> bytes, std::uint32_t start,
                              std::uint32_t count) {
    if (!_object.write(bytes, start, std::uint64_t{count} * getElementSize())) {
        common::log2Warn(common::kCoreTag, "invalid index buffer upload parameter: numVertices(%d)",
                         count);
    }
}

RenderBuffer::RenderBuffer(std::shared_ptr<IRenderingContext> context, std::uint32_t handle,
                           std::uint32_t width, std::uint32_t height)
    : _context(std::move(context)), _handle(handle), _width(width), _height(height) {}

RenderBuffer::~RenderBuffer() {
    // The handle is owned from construction to here, hence the deleted copy operations.
    _context->deleteRenderBuffer(_handle);
}

// Makes no call to the context; the storage must already have this size.
void RenderBuffer::setSize(std::uint32_t width, std::uint32_t height) {
    _width = width;
    _height = height;
}

}  // namespace orvex::graphics::buffer
