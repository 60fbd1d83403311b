/*
 * Turns attribute descriptions into a vertex layout that can be looked up by semantic. Each
 * attribute picks its decoding function once, at construction, so decoding a vertex needs no
 * switch on the type. The layout keeps the attributes twice: as the list it was given, and copied
 * into an array indexed by semantic.
 */
#include "graphics/buffer/VertexComponent.h"

#include <utility>

#include "common/Log.h"

namespace orvex::graphics::buffer {

namespace {

using base::container::ByteArray;

constexpr std::uint32_t kMinComponents = 2;
constexpr std::uint32_t kMaxComponents = 4;

void ReadNothing(ByteArray&, math::Vector4d&) {}

template <auto ReadOne, int Count>
void ReadComponents(ByteArray& bytes, math::Vector4d& out) {
    // Separate statements fix the order of the reads as x, y, z, w. With a count of 3 the last
    // read is not compiled in, so exactly three elements are taken from the array.
    out.x = (bytes.*ReadOne)();
    out.y = (bytes.*ReadOne)();
    if constexpr (Count > 2) {
        out.z = (bytes.*ReadOne)();
    }
    if constexpr (Count > 3) {
        out.w = (bytes.*ReadOne)();
    }
}

template <auto ReadOne>
VertexAttribute::Reader ReaderOf(std::uint32_t count) {
    constexpr VertexAttribute::Reader readers[] = {
        ReadComponents<ReadOne, 2>, ReadComponents<ReadOne, 3>, ReadComponents<ReadOne, 4>};
    // Count 2 selects entry 0 and count 4 entry 2. A smaller count would wrap round to a huge
    // index, so the range check in the `VertexAttribute` constructor must come before this call.
    return readers[count - kMinComponents];
}

VertexAttribute::Reader SelectReader(DataType type, std::uint32_t count) {
    switch (type) {
        case DataType::Int8:
            return ReaderOf<&ByteArray::readInt8>(count);
        case DataType::Int16:
            return ReaderOf<&ByteArray::readInt16>(count);
        case DataType::Int32:
            return ReaderOf<&ByteArray::readInt32>(count);
        case DataType::UInt8:
            return ReaderOf<&ByteArray::readUint8>(count);
        case DataType::UInt16:
            return ReaderOf<&ByteArray::readUint16>(count);
        case DataType::UInt32:
            return ReaderOf<&ByteArray::readUint32>(count);
        case DataType::Float:
            return ReaderOf<&ByteArray::readFloat32>(count);
        default:
            return ReadNothing;
    }
}

}  // namespace

std::uint32_t GetElementSize(DataType type) {
    switch (type) {
        case DataType::Int8:
        case DataType::UInt8:
            return sizeof(std::uint8_t);
        case DataType::Int16:
        case DataType::UInt16:
            return sizeof(std::uint16_t);
        case DataType::Int32:
        case DataType::UInt32:
        case DataType::Float:
            return sizeof(std::uint32_t);
        default:
            return 0;
    }
}

VertexAttribute::VertexAttribute() : reader(ReadNothing) {}

VertexAttribute::VertexAttribute(VertexSemantic semantic, std::uint32_t count, std::uint32_t stride,
                                 std::uint32_t offset, DataType dataType)
    : semantic(semantic),
      count(count),
      stride(stride),
      offset(offset),
      elementSize(0),
      dataType(dataType),
      reader(ReadNothing) {
    // A rejected count still leaves the semantic in place, so `isSet()` stays true and the
    // attribute takes its slot in a layout.
    if (count < kMinComponents || count > kMaxComponents) {
        common::log2Error(common::kCoreTag, "VertexAttribute element size < 2 error");
        return;
    }
    elementSize = GetElementSize(dataType);
    reader = SelectReader(dataType, count);
}

VertexComponent::VertexComponent(std::uint32_t vertexSize, std::vector<VertexAttribute> attributes)
    : _attributes(std::move(attributes)), _vertexSize(vertexSize) {
    // Walks the member, because the parameter has been moved from.
    for (const VertexAttribute& attribute : _attributes) {
        // `Unset` has the value 16, one past the last slot, so it must never be used as an index.
        if (attribute.isSet()) {
            _slots[static_cast<std::size_t>(attribute.semantic)] = attribute;
        }
    }
}

const VertexAttribute& VertexComponent::getVertexAttribute(VertexSemantic semantic) const {
    if (semantic < VertexSemantic::Unset) {
        return _slots[static_cast<std::size_t>(semantic)];
    }
    static const VertexAttribute unset;
    return unset;
}

}  // namespace orvex::graphics::buffer
