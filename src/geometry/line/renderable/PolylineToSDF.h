#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/object/ObjectBase.h"
#include "geometry/buffer/DFVertex.h"
#include "geometry/line/TesselatedLine.h"
#include "geometry/line/processing/DfPolylineBuffering.h"

namespace orvex::base::container {
class ByteArray;
}
namespace orvex::graphics::buffer {
class VertexComponent;
}

namespace orvex::geometry::line::renderable {

/// Turns tessellated lines into the bytes of one vertex and one index buffer.
class IPolylineToVertices : public base::object::IObject {
public:
    /// From the first `count` of `lines`.
    virtual void makeVertices(const std::vector<TesselatedLineT<float>>& lines,
                              std::int32_t count) = 0;
    /// Appends the vertices to `vertices` and the indices to `indices`; nothing when there are
    /// none.
    virtual void fillVertices(base::container::ByteArray* vertices,
                              base::container::ByteArray* indices) const = 0;
    virtual const std::shared_ptr<graphics::buffer::VertexComponent>& getVertexComponent()
        const = 0;
    virtual std::uint32_t getVertexCount() const = 0;
    virtual std::uint32_t getIndexCount() const = 0;
    /// How many of the first indices use only the first `vertexLimit` vertices.
    virtual std::uint32_t getIndexCountWithin(std::uint32_t vertexLimit) const = 0;
};

/// Strokes a route's lines for the distance-field effect: every outline first, then every body,
/// in one index space, so that drawing in order puts each outline under all bodies. Keeps its
/// vectors between builds. Any thread, one at a time.
class PolylineToSDF final : public base::object::ObjectBase<IPolylineToVertices> {
public:
    PolylineToSDF();

    void makeVertices(const std::vector<TesselatedLineT<float>>& lines,
                      std::int32_t count) override;
    void fillVertices(base::container::ByteArray* vertices,
                      base::container::ByteArray* indices) const override;
    const std::shared_ptr<graphics::buffer::VertexComponent>& getVertexComponent() const override {
        return _layout;
    }
    std::uint32_t getVertexCount() const override { return _vertexCount; }
    std::uint32_t getIndexCount() const override { return _indexCount; }
    std::uint32_t getIndexCountWithin(std::uint32_t vertexLimit) const override;

    const std::vector<buffer::DFVertexT<float>>& getVertices() const { return _vertices; }
    const std::vector<std::uint16_t>& getIndices() const { return _indices; }

private:
    using Stroker = processing::DfPolylineBufferingT<float>;

    /// Where the mesh stood at a point of the build.
    struct Stretch {
        std::uint32_t vertices = 0;
        std::uint32_t indices = 0;
        std::uint32_t baseIndex = 0;
    };

    Stretch _stretchAt(const Stroker::Param& param) const;
    /// Appends the outline made between `from` and `to` again, as body.
    void _repeatAsBody(Stroker::Param* param, const Stretch& from, const Stretch& to);

    std::vector<buffer::DFVertexT<float>> _vertices;
    std::vector<std::uint16_t> _indices;
    std::uint32_t _vertexCount = 0;
    std::uint32_t _indexCount = 0;
    /// The vertex and index counts after each line, in the order in which they were made.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> _lineEnds;
    /// Of each line, where its outline began and ended; nothing for a line without one.
    std::vector<std::pair<Stretch, Stretch>> _outlines;
    std::shared_ptr<graphics::buffer::VertexComponent> _layout;
};

/// Writes the first bytes of both vectors that are whole multiples of 4 and 2 bytes; nothing when
/// `vertices` is empty.
template <class Vertex>
void FillVertices(const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices,
                  base::container::ByteArray* vertexBytes, base::container::ByteArray* indexBytes);

}  // namespace orvex::geometry::line::renderable
