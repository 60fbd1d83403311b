#pragma once

#include <memory>

#include "graphics/GraphicsFwd.h"
#include "scene/SceneFwd.h"
#include "scene/TileKey.h"

namespace orvex::content::reader {

/// The buffers of a square, shared by all the tiles that a reader covers with one. Frame thread
/// only.
class TileSquare {
public:
    using Texture = std::shared_ptr<graphics::texture::ITexture>;

    /// `vertices` holds the corners, counter-clockwise from (-`halfSide`, -`halfSide`).
    TileSquare(view::IRenderView& view, std::shared_ptr<graphics::buffer::IVertexBuffer> vertices,
               std::shared_ptr<graphics::buffer::IIndexBuffer> indices, float halfSide);

    /// An index buffer for such corners.
    static std::shared_ptr<graphics::buffer::IIndexBuffer> MakeIndices(view::IRenderView& view);

    /// A pickable shape of one mesh and one renderable, at the origin.
    std::shared_ptr<scene::IShape> makeShape(const Texture& texture) const;

    /// Moves and scales such a shape so that it covers the tile of `key`, whose side is `tileSize`.
    void place(scene::IShape& shape, const TileKey& key, double tileSize) const;

    static graphics::renderable::IRenderable& GetRenderable(const scene::IShape& shape);

private:
    view::IRenderView& _view;
    std::shared_ptr<graphics::buffer::IVertexBuffer> _vertices;
    std::shared_ptr<graphics::buffer::IIndexBuffer> _indices;
    float _halfSide;
};

}  // namespace orvex::content::reader
