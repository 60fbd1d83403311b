/*
 * Turns the icons, texts and badges of a frame into quads, batches them by atlas page and hands
 * them to a collector as renderables of one shape. Each item passes through `_write`, which finds
 * or adds its image in the shared atlas and records a run beside its vertices. Once all are
 * written, `arrange` puts the groups in drawing order and has the batcher lay the quads out,
 * straight into the mapped buffer where they fit. `extractVisibleShape` then takes the buffer
 * back, uploads quads that lie elsewhere, and gives each batch a renderable.
 */
#include "geometry/label/shape/LabelShapeDataComponent.h"

#include <algorithm>
#include <bit>

#include "geometry/label/IIcon.h"
#include "geometry/label/IText.h"
#include "geometry/label/badge/IBadge.h"
#include "geometry/primitive/PrimitiveData.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "image/CompactImage.h"
#include "image/ImageData.h"
#include "physics/factory/PhysicsFactory.h"
#include "scene/ISceneManager.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/shape/IShape.h"
#include "scene/traverser/IShapeCollector.h"
#include "view/IRenderView.h"

namespace orvex::geometry::label {

namespace {

using scene::factory::ShapeFactory;
using serialization::PrimitiveData;

// The size of one atlas pixel in texture coordinates, where the whole atlas spans 0 to 1.
constexpr math::Vector2f kTexel(1.0f / kAtlasSize, 1.0f / kAtlasSize);

base::toolkit::SizeU sizeOf(const image::ImageData& image) {
    return image.getSize();
}

base::toolkit::SizeU sizeOf(const TextBlock& block) {
    return block.size;
}

}  // namespace

LabelShapeDataComponent::LabelShapeDataComponent(
    view::IRenderView* view, const std::shared_ptr<physics::IBoundingVolumeHierachy>& hierarchy,
    const std::shared_ptr<graphics::buffer::IIndexBuffer>& indices, std::uint32_t quadCapacity,
    std::shared_ptr<LabelAtlas> atlas)
    : _view(view),
      _quadCapacity(quadCapacity),
      _shape(ShapeFactory::CreateShape()),
      _mesh(ShapeFactory::CreateMesh()),
      _atlas(std::move(atlas)),
      _vertexData(quadCapacity * sizeof(LabelQuad)) {
    const auto model = physics::factory::PhysicsFactory::CreatePhysicsModel(
        physics::PhysicsModelType::Pixel, physics::bound::BoundType::AxisAlignedBox);
    model->setRoot(hierarchy);

    _shape->addMesh(_mesh);
    _mesh->setIndices(indices);
    _mesh->setPhysicsModel(model);
}

// Must come before `reset` in a frame, since a missing buffer is sized by `_quadCount`, which
// still holds the last count until then. A buffer that exists is mapped whatever its size; if it
// proves too small, `arrange` writes elsewhere and `_uploadVertices` replaces it.
void LabelShapeDataComponent::mapVertices() {
    if (_lent || !_mesh) {
        return;
    }
    // The frame turns to its buffer now; one as large as the last frame needed is made for it.
    _lent = true;
    // The three buffers take turns: 0, 1, 2, then 0 again.
    _frameBuffer = (_frameBuffer + 1) % _vertexBuffers.size();
    if (!_vertexBuffers[_frameBuffer]) {
        _makeVertexBuffer(_quadCount);
    }
    _storage = _vertexBuffers[_frameBuffer]->mapForStreaming();
}

void LabelShapeDataComponent::unmapVertices() {
    _takeBack();
}

LabelShapeDataComponent::Lent LabelShapeDataComponent::_takeBack() {
    // Clearing the flag as it is read makes a second call in the frame return `Nothing`, so a
    // buffer is unmapped once at most.
    if (!std::exchange(_lent, false)) {
        return Lent::Nothing;
    }
    const std::span<std::byte> storage = std::exchange(_storage, {});
    // The batcher returns a span that starts where the storage does only if it wrote there, so
    // comparing the addresses tells where the quads are.
    const bool inPlace =
        !storage.empty() && !_arranged.empty() &&
        static_cast<const void*>(_arranged.data()) == static_cast<const void*>(storage.data());
    // Storage that is empty was never mapped, so there is nothing to unmap. A failed unmap matters
    // only for quads laid out in place, as the others are uploaded afterwards anyway.
    const bool kept = storage.empty() || _vertexBuffers[_frameBuffer]->unmapStreamed();
    if (!inPlace) {
        return Lent::Elsewhere;
    }
    return kept ? Lent::InPlace : Lent::Lost;
}

void LabelShapeDataComponent::reset() {
    _vertexData.reset();
    _runs.clear();
    _quadCount = 0;
    _groups.clear();
    // It may still point into storage or vertices of the frame before.
    _arranged = {};
}

void LabelShapeDataComponent::beginGroup() {
    if (_groups.empty() && !_runs.empty()) {
        _groups.emplace_back(0, 0);  // What came before is a group too.
    }
    // A group is stored as its start alone and ends where the next begins. After 2 runs with 5
    // quads in all, the first call here leaves (0, 0) and (2, 5).
    _groups.emplace_back(_runs.size(), _quadCount);
}

bool LabelShapeDataComponent::_write(const auto& item, const auto& content,
                                     const base::toolkit::SizeU& size, std::uint32_t variant,
                                     const image::CompactImage* compact, bool premultiplied,
                                     const auto&... extra) {
    // An image is known by the address of its content, so items that share the content and variant
    // share one slot.
    const LabelAtlas::Key key{content.get(), variant};
    AtlasPlace& place = item.getAtlasPlace();
    const LabelAtlas::Slot* slot = _atlas->find(key, place, content);
    const auto colors =
        premultiplied ? LabelAtlas::Colors::Premultiplied : LabelAtlas::Colors::Straight;
    if (!slot && compact) {
        // Its colours are premultiplied once each instead of once for every pixel. It is painted
        // beside this thread; the painter holds on to the image, which never changes.
        slot = _atlas->addPaintedAside(
            key, content, size,
            [compact, held = std::shared_ptr<const void>(content)](auto* image, const auto& at) {
                compact->paint(*image, at, &LabelAtlas::Premultiply);
            },
            place);
    } else if (!slot) {
        // Decided at compile time by the item's type: one without `makePainter` is drawn through
        // its own `draw` instead.
        if constexpr (requires { item.makePainter(); }) {
            // A text's lines are painted beside this thread too, from the block and the layout
            // that it has now.
            slot = _atlas->addPaintedAside(key, content, size, item.makePainter(), place, colors);
        } else {
            slot = _atlas->add(
                key, content, size, [&item](auto* image, const auto& at) { item.draw(image, at); },
                place, colors);
        }
    }
    // Nothing has been appended yet, so the vertices, runs and count still agree when an item is
    // turned away.
    if (!slot) {
        return false;
    }
    const int quads = item.fillVertices(&_vertexData, slot->at, kTexel, extra...);
    // The runs must cover the written quads in order, without gaps, because the batcher finds a
    // run's quads by adding up the counts before it. An item that fills no quads gets no run, yet
    // still counts as written.
    if (quads > 0) {
        _runs.push_back({slot->page, static_cast<std::uint32_t>(quads)});
        _quadCount += static_cast<std::uint32_t>(quads);
    }
    return true;
}

void LabelShapeDataComponent::makeIcon(const IIcon& icon) {
    if (!icon.isVisible() || !_hasRoomFor(icon.getCount())) {
        return;
    }
    // The icon's own pointers are read in place, which costs no count of their owners.
    static const std::shared_ptr<image::ImageData> kNoContent;
    const IIcon::AtlasImage image = icon.getAtlasImage();
    const bool written = image.compact ? _write(icon, *image.compact, image.size, 0,
                                                image.compact->get(), image.premultiplied)
                                       : _write(icon, image.content ? *image.content : kNoContent,
                                                image.size, 0, nullptr, image.premultiplied);
    // Badges are left out along with an icon that found no room in the atlas.
    if (!written) {
        return;
    }
    // Written after the icon, in the same group, so that badges lie over it. Each is a run of its
    // own, as its image may be on another page.
    for (const auto& badge : icon.getDecorations()) {
        if (const auto& badgeImage = badge->getImage()) {
            _write(*badge, badgeImage, sizeOf(*badgeImage), 0, nullptr, false, icon);
        }
    }
}

void LabelShapeDataComponent::makeText(const IText& text) {
    // The layout aligns the lines with each other, so a single line looks the same in all.
    const bool hasOneLook = text.getImages().size() <= 1;
    if (_hasRoomFor(1)) {
        const TextBlock& block = *text.getBlock();
        // With two or more images the layout becomes part of the key, so one block shown in two
        // layouts takes two slots.
        _write(text, text.getBlock(), sizeOf(block),
               hasOneLook ? 0 : static_cast<std::uint32_t>(text.getLayout()), nullptr,
               block.premultiplied);
    }
}

void LabelShapeDataComponent::arrange() {
    std::span written(reinterpret_cast<const LabelQuad*>(_vertexData.getBegin()), _quadCount);
    std::span<const QuadBatcher::Run> runs = _runs;
    if (_groups.size() > 1) {
        // The last group written is drawn first.
        _groupedQuads.clear();
        _groupedRuns.clear();
        _groupedQuads.reserve(written.size());
        _groupedRuns.reserve(_runs.size());
        // With groups at (0, 0) and (2, 5), and 3 runs of 9 quads in all, quads 5 to 8 and run 2
        // are copied first, then quads 0 to 4 and runs 0 and 1. Order within a group is kept.
        for (std::size_t group = _groups.size(); group-- > 0;) {
            const auto [firstRun, firstQuad] = _groups[group];
            const auto [endRun, endQuad] = group + 1 < _groups.size()
                                               ? _groups[group + 1]
                                               : std::pair(_runs.size(), _quadCount);
            _groupedQuads.insert(_groupedQuads.end(), written.begin() + firstQuad,
                                 written.begin() + endQuad);
            _groupedRuns.insert(_groupedRuns.end(), _runs.begin() + firstRun,
                                _runs.begin() + endRun);
        }
        written = _groupedQuads;
        runs = _groupedRuns;
    }
    // Where nothing was lent this is empty, and the batcher returns quads held elsewhere.
    const std::span into(reinterpret_cast<LabelQuad*>(_storage.data()),
                         _storage.size() / sizeof(LabelQuad));
    // The result may view the mapped storage, the batcher's memory, `_groupedQuads` or
    // `_vertexData`, so none of these may change before the quads are uploaded.
    _arranged = _batcher.arrange(written, runs, _view->getViewportRectangle(), into);
}

void LabelShapeDataComponent::extractVisibleShape(
    const std::shared_ptr<scene::IShapeCollector>& collector) {
    _atlas->upload();
    if (_atlas->canMakeRoom()) {
        _view->needDrawingAtNextFrame();
    }
    // Taken back before the check for an empty frame, since a buffer mapped for a frame without
    // quads must be unmapped too.
    const Lent lent = _takeBack();
    if (lent == Lent::Lost) {
        // Nothing of this frame is drawn, rather than what the buffer holds now.
        _view->needDrawingAtNextFrame();
        return;
    }
    if (_quadCount == 0) {
        return;
    }
    _shape->setPosition({_view->getSceneManager()->getCamera()->getAbsolutePosition().xy(), 0.0});
    _shape->updateTransform();
    _uploadVertices(lent);

    // Renderables are kept from frame to frame and reused by position. If fewer batches come than
    // before, the spare ones stay in the mesh but are not collected.
    std::size_t index = 0;
    for (const QuadBatcher::Batch& batch : _batcher.getBatches()) {
        const auto& renderable = _getRenderable(index++);
        renderable->getMaterial()->replaceTexture(graphics::texture::TextureLayer::Diffuse,
                                                  _atlas->getTexture(batch.page));
        // Batches count in quads and the draw in indices: a batch that starts at quad 10 starts at
        // index 10 * `kQuadIndexCount`.
        renderable->setIndexOffset(batch.first * PrimitiveData::kQuadIndexCount);
        renderable->setIndexLength(batch.count * PrimitiveData::kQuadIndexCount);
        collector->addRenderable(renderable);
    }
    collector->addShapes(_shape);
}

// A second call finds no mesh and returns. No label may be written or extracted afterwards, as the
// atlas and the mesh are gone.
void LabelShapeDataComponent::release() {
    if (!_mesh) {
        return;
    }
    // A collector or a pick may hold on to the shape, and must not keep the GPU's memory with it.
    for (const auto& renderable : _mesh->getRenderables()) {
        renderable->reset();
    }
    _mesh->reset();
    _mesh.reset();
    _shape.reset();
    _vertexBuffers = {};
    _lent = false;
    _storage = {};
    _atlas.reset();
}

void LabelShapeDataComponent::_uploadVertices(Lent lent) {
    if (lent == Lent::InPlace) {
        _mesh->setVertices(_vertexBuffers[_frameBuffer]);
        return;
    }
    const auto quads = static_cast<std::uint32_t>(_arranged.size());
    if (lent == Lent::Nothing) {
        // `mapVertices` did not turn to the next buffer this frame, so it is done here; otherwise
        // the quads would overwrite those the last frame drew from.
        _frameBuffer = (_frameBuffer + 1) % _vertexBuffers.size();
    }
    // A reference to the array's slot, so it names the new buffer once `_makeVertexBuffer` has
    // replaced the old one.
    const auto& buffer = _vertexBuffers[_frameBuffer];
    if (!buffer || buffer->getCount() < quads * PrimitiveData::kQuadVertexCount) {
        _makeVertexBuffer(quads);
    }
    _mesh->setVertices(buffer);
    buffer->streamBytes(std::as_bytes(_arranged), quads * PrimitiveData::kQuadVertexCount);
}

void LabelShapeDataComponent::_makeVertexBuffer(std::uint32_t quads) {
    // Doubled as frames need more, so that a buffer is about as large as they do.
    constexpr std::uint32_t kFewestQuads = 256;
    // For 300 quads this gives 512, or 400 if `_quadCapacity` is 400. The capacity never falls
    // below `quads`, even when they exceed `_quadCapacity`.
    const std::uint32_t capacity =
        std::min(std::bit_ceil(std::max(quads, kFewestQuads)), std::max(_quadCapacity, quads));
    _vertexBuffers[_frameBuffer] = _view->getGraphicsDevice()->createVertexBuffer(
        graphics::buffer::VertexComponentPreset::GetP4Cb4(), graphics::BufferUsageType::StreamDraw,
        capacity * PrimitiveData::kQuadVertexCount);
}

// Adds at most one renderable a call, so indices must be asked for in order from 0.
const std::shared_ptr<graphics::renderable::IRenderable>& LabelShapeDataComponent::_getRenderable(
    std::size_t index) {
    if (index == _mesh->getRenderables().size()) {
        _mesh->addRenderable(ShapeFactory::CreateRenderable());
    }
    return _mesh->getRenderables()[index];
}

}  // namespace orvex::geometry::label
