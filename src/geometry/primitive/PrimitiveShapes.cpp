// The members of `PrimitiveData` that make scene shapes.

#include <algorithm>
#include <utility>

#include "geometry/primitive/PrimitiveData.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/TextureUpload.h"
#include "math/Scalar.h"
#include "physics/factory/PhysicsFactory.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "view/IRenderView.h"

namespace orvex::geometry::serialization {
namespace {

using graphics::PrimitiveType;
using graphics::buffer::VertexComponentPreset;
using graphics::buffer::VertexSemantic;
using graphics::renderable::IRenderable;
using physics::PhysicsModelType;
using physics::bound::BoundType;
using physics::bvh::BVHType;
using physics::factory::PhysicsFactory;
using scene::IMesh;
using scene::factory::ShapeFactory;

using FillPlane = void (*)(graphics::buffer::IVertexBuffer&, graphics::buffer::IIndexBuffer&,
                           float textureExtent, const math::Vector2f& center, bool outline);

// The room for count elements: the next power of two, but never above limit. The 14 indices of an
// outlined quad get 16, while 40000 would round to 65536 and is cut to 65535. A count above the
// limit does not fail here; it gets a buffer smaller than asked for.
std::uint32_t capacityFor(std::uint32_t count, std::uint32_t limit) {
    return std::min(math::getPowerNumber(count), limit);
}

// The shape holds the mesh once this returns, so the reference is good only while the shape keeps
// it.
IMesh& addMesh(scene::IShape& shape) {
    const auto mesh = ShapeFactory::CreateMesh();
    shape.addMesh(mesh);
    return *mesh;
}

/// The hierarchy is built over the chunks that the mesh has now.
void addPhysics(IMesh& mesh, view::IRenderView& view, PhysicsModelType modelType, BVHType bvhType,
                BoundType boundType) {
    const auto model = PhysicsFactory::CreatePhysicsModel(modelType, boundType);
    model->setRoot(PhysicsFactory::CreateBVH(view, bvhType, boundType));
    // Attached last, so the mesh receives a model that already has its root.
    mesh.setPhysicsModel(model);
}

// The index range is left for the caller to set, usually through setIndexRange.
std::shared_ptr<IRenderable> createRenderable(PrimitiveType type) {
    auto renderable = ShapeFactory::CreateRenderable();
    renderable->setPrimitiveType(type);
    return renderable;
}

/// Of a renderable or a chunk.
template <class Part>
void setIndexRange(Part& part, std::uint32_t offset, std::uint32_t length) {
    part.setIndexOffset(offset);
    part.setIndexLength(length);
}

// The copy gets its own material, filled entry by entry, so adding a texture or parameter to one
// renderable later leaves the other as it was. The textures themselves are shared. The source must
// have a material.
std::shared_ptr<IRenderable> copyRenderable(const IRenderable& source) {
    auto copy = createRenderable(source.getPrimitiveType());
    setIndexRange(*copy, source.getIndexOffset(), source.getIndexLength());
    for (const auto& [layer, texture] : source.getMaterial()->getTextures()) {
        copy->getMaterial()->addTexture(layer, texture);
    }
    for (const auto& [type, value] : source.getMaterial()->getParameterValues()) {
        copy->getMaterial()->setParameter(type, value);
    }
    return copy;
}

void addDiffuseTexture(IRenderable& renderable, view::IRenderView& view,
                       const PrimitiveData::Image& image) {
    // A null image is allowed and leaves the renderable without a diffuse texture.
    if (!image) {
        return;
    }
    auto texture = graphics::texture::uploadTexture(*view.getGraphicsDevice(), image);
    renderable.getMaterial()->addTexture(graphics::texture::TextureLayer::Diffuse,
                                         std::move(texture));
}

// Makes a one-mesh quad whose face and outline share one vertex and one index buffer. The face
// takes indices 0 to 5 and the outline, if wanted, 6 to 13, each drawn by its own renderable. The
// layout and the fill function must describe the same vertex format, since nothing here checks one
// against the other.
PrimitiveData::Shape makePlane(const VertexComponentPreset::Layout& layout, FillPlane fill,
                               view::IRenderView& view, BoundType boundType,
                               const math::Vector2f& center, const PrimitiveData::Image& image,
                               bool outline, const PrimitiveData::Image& outlineImage) {
    constexpr std::uint32_t faceLength = PrimitiveData::kQuadIndexCount;
    const std::uint32_t outlineLength = outline ? PrimitiveData::kQuadOutlineIndexCount : 0;
    // Four vertices need no rounding; the 6 or 14 indices get room for 8 or 16. Both renderables
    // start out as triangles.
    auto shape = PrimitiveData::MakeShape(
        view, /*meshCount=*/1, layout, PrimitiveData::kQuadVertexCount, faceLength + outlineLength,
        /*renderableCount=*/outline ? 2 : 1, PrimitiveType::Triangles, /*chunkCount=*/1,
        PhysicsModelType::Triangles, BVHType::Default, boundType);
    IMesh& mesh = *shape->getMeshes().front();
    fill(*mesh.getVertices(VertexSemantic::Position), *mesh.getIndices(), /*textureExtent=*/1,
         center, outline);
    // The chunk covers the face only. The outline's indices are pairs of line ends, which a
    // triangle model would misread as triangles.
    setIndexRange(*mesh.getChunks().front(), 0, faceLength);

    IRenderable& face = *mesh.getRenderables().front();
    setIndexRange(face, 0, faceLength);
    addDiffuseTexture(face, view, image);
    if (outline) {
        // With an outline there are two renderables, so back is the second. Without one, back
        // would be the face itself, which is why this stays inside the condition.
        IRenderable& edges = *mesh.getRenderables().back();
        edges.setPrimitiveType(PrimitiveType::Lines);
        setIndexRange(edges, faceLength, outlineLength);
        addDiffuseTexture(edges, view, outlineImage);
    }

    // MakeShape attached the model while the buffers were empty and the chunk had no range. The
    // hierarchy can be built only now that both are filled in, and the model's bound is brought up
    // to date after it.
    mesh.getPhysicsModel()->getRoot()->build();
    mesh.getPhysicsModel()->updateModelBound();
    return shape;
}

}  // namespace

// Each mesh gets buffers, renderables, chunks and a physics model of its own; nothing is shared
// between meshes. A meshCount of zero gives a shape without meshes. The hierarchies are not built
// here, as there is no geometry yet: fill the buffers and set the ranges first, then build, as
// makePlane does.
PrimitiveData::Shape PrimitiveData::MakeShape(
    view::IRenderView& view, std::uint32_t meshCount,
    const std::shared_ptr<graphics::buffer::VertexComponent>& layout, std::uint32_t vertexCount,
    std::uint32_t indexCount, std::uint32_t renderableCount, PrimitiveType primitiveType,
    std::uint32_t chunkCount, PhysicsModelType modelType, BVHType bvhType, BoundType boundType) {
    constexpr auto usage = graphics::BufferUsageType::StaticDraw;
    auto& device = *view.getGraphicsDevice();
    Shape shape = ShapeFactory::CreateShape();
    for (std::uint32_t i = 0; i < meshCount; ++i) {
        IMesh& mesh = addMesh(*shape);
        mesh.setVertices(
            device.createVertexBuffer(layout, usage, capacityFor(vertexCount, VertexMaxSize)));
        mesh.setIndices(device.createIndexBuffer(graphics::DataType::UInt16, usage,
                                                 capacityFor(indexCount, IndexMaxSize)));

        // Sized first and then generated, so that each slot gets a separate object. Filling the
        // list with one pointer would make all slots the same renderable, and a range set on one
        // would change the others.
        IMesh::Renderables renderables(renderableCount);
        std::ranges::generate(renderables, [&] { return createRenderable(primitiveType); });
        mesh.setRenderables(std::move(renderables));

        IMesh::Chunks chunks(chunkCount);
        std::ranges::generate(chunks, [&] { return ShapeFactory::CreateChunk(boundType); });
        mesh.setChunks(std::move(chunks));
        // Comes after setChunks, because the physics model works from the chunks already in the
        // mesh.
        addPhysics(mesh, view, modelType, bvhType, boundType);
    }
    return shape;
}

PrimitiveData::Shape PrimitiveData::MakeXYUnitPlaneShape_PT(view::IRenderView& view,
                                                            BoundType boundType,
                                                            const Vector2& center,
                                                            const Image& image, bool outline,
                                                            const Image& outlineImage) {
    // The fill function is overloaded for byte arrays and for GPU buffers; the FillPlane parameter
    // type selects the buffer version.
    return makePlane(VertexComponentPreset::GetPT(), FillXYUnitPlaneVerticeAndIndices_PT, view,
                     boundType, center, image, outline, outlineImage);
}

PrimitiveData::Shape PrimitiveData::MakeXYUnitPlaneShape_P4T2(view::IRenderView& view,
                                                              BoundType boundType,
                                                              const Vector2& center,
                                                              const Image& image, bool outline,
                                                              const Image& outlineImage) {
    // The layout preset and the fill function are chosen as a pair and must be changed together.
    return makePlane(VertexComponentPreset::GetP4T(), FillXYUnitPlaneVerticeAndIndices_P4T2, view,
                     boundType, center, image, outline, outlineImage);
}

// Walks the source mesh by mesh. Buffers are shared by pointer, so writing to them through either
// shape shows in both. Chunks take over only their index ranges; their bounds are new ones of
// boundType, and neither build nor updateModelBound is called here.
PrimitiveData::Shape PrimitiveData::MakeResourceSharedShape(view::IRenderView& view,
                                                            const scene::IShape& source,
                                                            PhysicsModelType modelType,
                                                            BVHType bvhType, BoundType boundType) {
    Shape shape = ShapeFactory::CreateShape();
    for (const auto& sourceMesh : source.getMeshes()) {
        IMesh& mesh = addMesh(*shape);
        mesh.setVertices(sourceMesh->getVertices(VertexSemantic::Position));
        mesh.setIndices(sourceMesh->getIndices());
        for (const auto& sourceChunk : sourceMesh->getChunks()) {
            const auto chunk = ShapeFactory::CreateChunk(boundType);
            setIndexRange(*chunk, sourceChunk->getIndexOffset(), sourceChunk->getIndexLength());
            mesh.addChunk(chunk);
        }
        // The chunks must be in the mesh by now; the renderables play no part in the physics model
        // and can follow.
        addPhysics(mesh, view, modelType, bvhType, boundType);
        for (const auto& renderable : sourceMesh->getRenderables()) {
            mesh.addRenderable(copyRenderable(*renderable));
        }
    }
    return shape;
}

// The view is not used, and no mesh is added.
PrimitiveData::Shape PrimitiveData::MakeEmptyShape(view::IRenderView&) {
    return ShapeFactory::CreateShape();
}

}  // namespace orvex::geometry::serialization
