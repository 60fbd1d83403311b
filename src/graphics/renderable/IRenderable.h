#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/object/IObject.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/buffer/VertexSemantic.h"
#include "graphics/effect/EffectParameterType.h"
#include "graphics/effect/ParameterValue.h"
#include "graphics/renderable/DrawPart.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Vector4.h"

namespace orvex::graphics::renderable {

/// Kept with a renderable by the device that draws it: the vertex array object that served its last
/// draw, for the buffers of one version, under the attribute layout of one program. The device
/// checks that the object still lives before it binds it again.
struct VertexArraySlot {
    std::uint64_t buffersVersion = 0;
    std::uint32_t layout = 0;
    std::uint32_t array = 0;
    std::uint32_t serial = 0;  ///< 0 while the slot is empty.
};

/// One draw call: a range of indices, a material and shader parameters of its own. Must not change
/// while a frame draws it.
class IRenderable : public base::object::IObject {
public:
    /// The range to draw, counted in indices.
    virtual void setIndexOffset(std::uint32_t offset) = 0;
    virtual std::uint32_t getIndexOffset() const = 0;

    /// Also counts the polygons, which throws `std::runtime_error` for line loops and fans.
    virtual void setIndexLength(std::uint32_t length) = 0;
    virtual std::uint32_t getIndexLength() const = 0;

    /// As counted at the last `setIndexLength` or `setMesh`.
    virtual std::uint32_t getPolygonCount() const = 0;

    virtual PrimitiveType getPrimitiveType() const = 0;
    virtual void setPrimitiveType(PrimitiveType type) = 0;

    /// The previous material loses its textures.
    virtual void setMaterial(std::shared_ptr<material::IMaterial> material) = 0;
    virtual const std::shared_ptr<material::IMaterial>& getMaterial() const = 0;

    /// The mesh is not owned and must outlive the renderable's last draw.
    virtual void setMesh(IMeshSource* mesh) = 0;
    virtual IMeshSource* getMesh() const = 0;

    virtual const std::shared_ptr<buffer::IVertexBuffer>& getVertexBuffer(
        buffer::VertexSemantic semantic) const = 0;
    virtual const std::shared_ptr<buffer::IIndexBuffer>& getIndexBuffer() const = 0;
    virtual const math::Matrix4d& getModelTransform() const = 0;

    /// Changes whenever one of the buffers above is replaced.
    virtual std::uint64_t getBuffersVersion() const = 0;
    virtual VertexArraySlot& getVertexArraySlot() const = 0;

    virtual void setParameter(effect::EffectParameterType type, const math::Vector4f& value) = 0;
    virtual void setMatrix(effect::EffectParameterType type, const math::Matrix4f& matrix) = 0;

    /// Zero for a vector that was never set.
    virtual math::Vector4f getParameter(effect::EffectParameterType type) const = 0;

    /// Fetches the renderable's or its material's value for a shader parameter. A texture gives its
    /// handle, and false if that is 0. Without a value it answers false and leaves `out` alone.
    virtual bool tryGetParameter(effect::EffectParameterType type,
                                 effect::ParameterValue& out) const = 0;

    /// Whether a vertex of the range may be dashed. True unless the range's builder has looked at
    /// its vertices and found none; a pass that has a program without dashes draws the others with
    /// it.
    virtual void setDashed(bool dashed) = 0;
    virtual bool isDashed() const = 0;

    /// Parts that cover the range end to end, in order, so that a device may leave out those that
    /// lie wholly outside the view. Without parts the range is drawn whole.
    virtual void setDrawParts(std::vector<DrawPart> parts) = 0;
    virtual std::span<const DrawPart> getDrawParts() const = 0;

    /// For the lines of parts drawn by the vector effect: at each level from 0, the widest width
    /// that the range's palette gives any of its lines at that level or the next, in pixels. A
    /// device may leave out a part whose vertices are pushed only at a level that this covers.
    virtual void setWidestLines(std::vector<float> widths) = 0;
    virtual std::span<const float> getWidestLines() const = 0;

    /// Removes the material's textures and the vectors; matrices, range, primitive type and the
    /// dash mark stay.
    virtual void reset() = 0;
};

}  // namespace orvex::graphics::renderable
