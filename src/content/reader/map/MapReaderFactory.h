#pragma once

#include <memory>
#include <string>

#include "content/reader/ReaderFactory.h"
#include "image/Color.h"
#include "scene/SceneFwd.h"

namespace orvex::image {
class ImageData;
}

// The readers made here keep a pointer to their view, so they are released before it. They are made
// on the frame thread.

namespace orvex::content::factory::ReaderFactory {

/// Reads 3D models that bring their own textures.
std::shared_ptr<reader::ITypeReader> CreateQsmTypeReaderToShape(view::IRenderView* view,
                                                                const std::string& contentType);

/// Reads tile geometry. A tile without content is a shape without meshes.
std::shared_ptr<reader::ITypeReader> CreateVyrTypeReaderToShape(view::IRenderView* view,
                                                                const std::string& contentType);

/// The reader's content type is "imageTexture2d". With `pack`, textures have 16 bits a texel.
std::shared_ptr<reader::ITypeReader> CreateImageTypeReaderToTexture2d(view::IRenderView* view,
                                                                      bool pack);

/// Reads label documents. The reader's content type is always "label".
std::shared_ptr<reader::ITypeReader> CreatePoiTypeReaderToShape(view::IRenderView* view,
                                                                const std::string& name = {});

}  // namespace orvex::content::factory::ReaderFactory

/// Makes the readers of map layers; the view must have its terrain by then. The readers of view and
/// style documents add their functions to this namespace from their own library.
namespace orvex::content::factory::MapReaderFactory {

/// Reads 3D models that all wear `texture`.
std::shared_ptr<reader::ITypeReader> CreateQsbTypeReaderToShape(
    view::IRenderView* view, const std::shared_ptr<image::ImageData>& texture,
    const std::string& contentType);

/// Draws the edges and the key of each tile, with style 1 of the two collections that are named.
std::shared_ptr<reader::ITypeReader> CreateFlatTileGridTypeReaderToShape(
    view::IRenderView* view, const std::string& contentType, const std::string& lineStylesName,
    const std::string& labelStylesName);

/// Reads raster tiles, and shows `emptyImage` where there is none. With `pack`, textures have
/// 16 bits a texel.
std::shared_ptr<reader::ITypeReader> CreateImageTypeReaderToTerrainTileShape(
    view::IRenderView* view, const std::shared_ptr<image::ImageData>& emptyImage,
    const std::string& contentType, bool pack);

/// Reads raster tiles, and answers a body that is too short with a square that has `overlayImage`.
/// Its empty tiles are transparent, whatever `emptyImage` is.
std::shared_ptr<reader::ITypeReader> CreateImageTypeReaderToOverlayTileShape(
    view::IRenderView* view, const std::shared_ptr<image::ImageData>& emptyImage,
    const std::shared_ptr<image::ImageData>& overlayImage, const std::string& contentType);

/// Reads tile geometry for `layer`. If that is an `IVyrLayer` of the type "vector", a tile without
/// content is filled with `emptyColor`.
std::shared_ptr<reader::ITypeReader> CreateVyrTypeReaderToShape(
    view::IRenderView* view, const std::shared_ptr<scene::ILayer>& layer,
    const std::string& contentType, const std::string& layerType, const image::Color& emptyColor);

}  // namespace orvex::content::factory::MapReaderFactory
