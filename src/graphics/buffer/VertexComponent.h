#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/container/ByteArray.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/buffer/VertexSemantic.h"
#include "math/algebra/Vector4.h"

namespace orvex::graphics::buffer {

/// Bytes of one component of a scalar type; 0 for any other type.
std::uint32_t GetElementSize(DataType type);

/// Where one attribute lies in an interleaved vertex. Default-constructed, it is unset.
struct VertexAttribute {
    /// Decodes the attribute at the array's position into the leading components of the vector,
    /// unscaled. The remaining components keep their values.
    using Reader = void (*)(base::container::ByteArray&, math::Vector4d&);

    VertexAttribute();

    /// `count` must be 2, 3 or 4 and `dataType` a scalar type; otherwise the attribute has element
    /// size 0 and reads nothing.
    VertexAttribute(VertexSemantic semantic, std::uint32_t count, std::uint32_t stride,
                    std::uint32_t offset, DataType dataType);

    bool isSet() const { return semantic < VertexSemantic::Unset; }

    /// Compares everything but the reader.
    bool operator==(const VertexAttribute& other) const {
        return semantic == other.semantic && count == other.count && stride == other.stride &&
               offset == other.offset && elementSize == other.elementSize &&
               dataType == other.dataType;
    }

    VertexSemantic semantic = VertexSemantic::Unset;
    std::uint32_t count = 0;   ///< Components.
    std::uint32_t stride = 0;  ///< Bytes from one vertex to the next.
    std::uint32_t offset = 0;  ///< Bytes from the start of the vertex.
    std::uint32_t elementSize = sizeof(float);
    DataType dataType = DataType::Float;
    Reader reader;  ///< Never null.
};

/// The layout of the vertices of one buffer. Immutable, so any thread may read it.
class VertexComponent {
public:
    using AttributeArray = std::array<VertexAttribute, kVertexSemanticCount>;

    /// The attributes are not checked against the size. Of two with one semantic, the later counts.
    VertexComponent(std::uint32_t vertexSize, std::vector<VertexAttribute> attributes);

    std::uint32_t getVertexSize() const { return _vertexSize; }

    /// The attribute of that semantic; an unset one if the layout has none.
    const VertexAttribute& getVertexAttribute(VertexSemantic semantic) const;

    const std::vector<VertexAttribute>& getVertexAttributes() const { return _attributes; }
    const AttributeArray& getVertexAttributeArray() const { return _slots; }

private:
    std::vector<VertexAttribute> _attributes;
    AttributeArray _slots;
    std::uint32_t _vertexSize;
};

}  // namespace orvex::graphics::buffer
