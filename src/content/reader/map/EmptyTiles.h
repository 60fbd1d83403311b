#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "content/reader/map/TileSquare.h"
#include "geometry/serialization/vyr/TileRecords.h"

namespace orvex::image {
class Color;
}

namespace orvex::scene::layer {
class IVyrLayer;
}

namespace orvex::content::reader {

/// Fills the tiles of a vector layer that have no content with one colour. The squares are drawn by
/// the "vector" passes, through a sub-layer that is added with the first of them. Frame thread
/// only.
class EmptyTiles {
public:
    EmptyTiles(view::IRenderView& view, std::shared_ptr<scene::layer::IVyrLayer> layer,
               const image::Color& color);

    /// A square that covers exactly the tile.
    std::shared_ptr<scene::IShape> makeTile(const TileKey& key);

    /// Takes the sub-layer out of the layer, the scene and the passes. The view must be alive.
    void removeSubLayer();

private:
    /// A palette of one style, which has the colour at every level.
    struct Palette {
        TileSquare::Texture texture;
        geometry::serialization::vyr::RenderableParameter info;
        std::array<std::int16_t, 2> uv;
    };

    Palette _makePalette(const image::Color& color) const;
    TileSquare _makeSquare() const;
    void _addSubLayer();

    view::IRenderView& _view;
    std::shared_ptr<scene::layer::IVyrLayer> _layer;
    /// Unique in the process. It names the sub-layer and the meshes, and so ties them together.
    std::string _name;
    Palette _palette;
    TileSquare _square;
    std::shared_ptr<scene::ILayer> _subLayer;
};

}  // namespace orvex::content::reader
