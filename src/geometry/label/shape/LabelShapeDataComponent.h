#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "base/container/ByteArray.h"
#include "base/object/ObjectBase.h"
#include "geometry/label/shape/ILabelShapeDataComponent.h"
#include "geometry/label/shape/LabelAtlas.h"
#include "geometry/label/shape/QuadBatcher.h"
#include "physics/PhysicsFwd.h"

namespace orvex::image {
class CompactImage;
}  // namespace orvex::image

namespace orvex::geometry::label {

/// The vertex buffers that a frame's quads are written to, one per frame in turn. The quads show
/// the images of an atlas that the component shares with the others of its view.
class LabelShapeDataComponent final : public base::object::ObjectBase<ILabelShapeDataComponent> {
public:
    /// The shape is picked through `hierarchy`. `indices` draws at least `quadCapacity` quads.
    /// `atlas` is that of every component of the view: whoever holds it begins its frame
    /// (`LabelAtlas::fitScreen`, `LabelAtlas::beginFrame`) before any component writes, since a
    /// frame's labels may pass one component's quads, and an image is kept once whichever of them
    /// draws it.
    LabelShapeDataComponent(view::IRenderView* view,
                            const std::shared_ptr<physics::IBoundingVolumeHierachy>& hierarchy,
                            const std::shared_ptr<graphics::buffer::IIndexBuffer>& indices,
                            std::uint32_t quadCapacity, std::shared_ptr<LabelAtlas> atlas);

    void mapVertices() override;
    void unmapVertices() override;
    void reset() override;
    void beginGroup() override;
    void makeIcon(const IIcon& icon) override;
    void makeText(const IText& text) override;
    void arrange() override;
    void extractVisibleShape(const std::shared_ptr<scene::IShapeCollector>& collector) override;
    void release() override;

private:
    /// Writes an icon, a text or a badge, whose pixels are named by `content` and `variant`; a
    /// `compact` image that the item draws as it stands is painted premultiplied, and what the item
    /// draws is taken as it is where it is `premultiplied` already. `extra` goes to its
    /// `fillVertices`. False if the atlas has no room for it.
    bool _write(const auto& item, const auto& content, const base::toolkit::SizeU& size,
                std::uint32_t variant, const image::CompactImage* compact, bool premultiplied,
                const auto&... extra);

    /// What became of the storage that `mapVertices` lent.
    enum class Lent {
        Nothing,    ///< Nothing was lent this frame.
        Elsewhere,  ///< The quads were laid out elsewhere, and go to the buffer that was lent.
        InPlace,    ///< The quads were laid out in it, and are there.
        Lost,       ///< The quads were laid out in it, and the device has lost them.
    };

    bool _hasRoomFor(std::uint32_t quads) const { return _quadCount + quads <= _quadCapacity; }
    Lent _takeBack();
    void _uploadVertices(Lent lent);
    /// Made by the first frame that writes to it, on the frame thread, and again for a frame with
    /// more.
    void _makeVertexBuffer(std::uint32_t quads);
    const std::shared_ptr<graphics::renderable::IRenderable>& _getRenderable(std::size_t index);

    view::IRenderView* _view;
    std::uint32_t _quadCapacity;
    std::shared_ptr<scene::IShape> _shape;
    std::shared_ptr<scene::IMesh> _mesh;
    /// A frame writes to the buffer that the frame before last drew from, which the device has
    /// finished with by then: no frame waits for the draws of another, nor copies its quads aside.
    std::array<std::shared_ptr<graphics::buffer::IVertexBuffer>, 3> _vertexBuffers;
    std::size_t _frameBuffer = 0;  ///< The one that this frame writes to.
    bool _lent = false;            ///< Between `mapVertices` and taking it back.
    /// The storage of the frame's buffer, where the device lent it: `arrange` writes to it.
    std::span<std::byte> _storage;
    std::shared_ptr<LabelAtlas> _atlas;
    QuadBatcher _batcher;

    base::container::ByteArray _vertexData;  ///< This frame's quads, as they were written.
    std::vector<QuadBatcher::Run> _runs;     ///< What each icon, badge or text wrote, and where.
    std::uint32_t _quadCount = 0;
    /// Where each group begins: its first run and its first quad.
    std::vector<std::pair<std::size_t, std::uint32_t>> _groups;
    /// The quads and runs with their groups in drawing order, where there are several.
    std::vector<LabelQuad> _groupedQuads;
    std::vector<QuadBatcher::Run> _groupedRuns;
    std::span<const LabelQuad> _arranged;  ///< The quads in the order of the batches.
};

}  // namespace orvex::geometry::label
