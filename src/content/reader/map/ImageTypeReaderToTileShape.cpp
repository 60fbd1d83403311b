/*
 * Decodes raster tiles with an inner reader, uploads them and puts each texture on a square made
 * from one common mesh. `read` has three outcomes: a missing tile for bytes it can't use, an empty
 * square with a shortfall for a picture without room, and a textured square that states what it
 * holds. Each of them gets its square through `_makeShape`, which also rewrites `_nullData`, so
 * the null data depends on the latest square made.
 */
#include "content/reader/map/ImageTypeReaderToTileShape.h"

#include <cmath>
#include <utility>

#include "content/reader/ImageTypeReaderToImageData.h"
#include "geometry/primitive/PrimitiveData.h"
#include "geometry/serialization/MeshParts.h"
#include "geometry/style/StyleData.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/texture/TextureUpload.h"
#include "image/ImageData.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/TerrainOption.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {
namespace {

using geometry::serialization::PrimitiveData;

constexpr std::uint32_t kMinimumLength = 69;
// Half the side of the unit plane that `makeUnitSquare` fills in.
constexpr float kHalfSide = 0.5f;

TileSquare makeUnitSquare(view::IRenderView& view) {
    const auto vertices = view.getGraphicsDevice()->createVertexBuffer(
        graphics::buffer::VertexComponentPreset::GetPT(), graphics::BufferUsageType::StaticDraw,
        PrimitiveData::kQuadVertexCount);
    const auto indices = TileSquare::MakeIndices(view);
    PrimitiveData::FillXYUnitPlaneVerticeAndIndices_PT(*vertices, *indices, /*textureExtent=*/1,
                                                       /*center=*/{}, /*outline=*/false);
    return TileSquare(view, vertices, indices, kHalfSide);
}

// Four texels of 16 bits each, filled with the clear colour.
std::shared_ptr<image::ImageData> makeTransparentImage() {
    auto image = std::make_shared<image::ImageData>(2, 2, image::PixelFormat::RGBA4444);
    image->fillColor(image::Color(geometry::style::kClearColor));
    return image;
}

}  // namespace

// `_emptyTexture` is declared before `_emptyImage`, so the image is uploaded before it is moved
// from; keep that order in the class. `contentType` is copied because two arguments of the base
// use it, and their order of evaluation is not fixed.
ImageTypeReaderToTileShape::ImageTypeReaderToTileShape(view::IRenderView* view, Image emptyImage,
                                                       bool pack, ContentType contentType)
    : WrappingReader(
          view, contentType, nullptr,
          std::make_shared<ImageTypeReaderToImageData>(pack, contentType, PictureKind::RasterTile)),
      _emptyTexture(_upload(emptyImage)),
      _emptyImage(std::move(emptyImage)),
      _square(makeUnitSquare(*view)),
      _rootSize(geometry::serialization::getTerrainOption(*view).root_size),
      _pack(pack) {}

void ImageTypeReaderToTileShape::read(const std::shared_ptr<ByteArray>& bytes,
                                      const std::shared_ptr<ICommand>& command,
                                      ContentCallback callback) {
    // Copied now, so that the lambdas below place the square on the tile of this call, whatever is
    // requested later.
    const TileKey key = _getRequest().tileKey;
    if (!_canRead(bytes, kMinimumLength)) {
        if (!_view) {
            callback(nullptr);
            return;
        }
        // A payload too short to be a picture (a service's blank ground) is a tile with nothing on
        // it: an answer, kept as such, where no bytes at all are none and asked for again.
        const auto none = _nullData;
        // This makes the new tile the null data. With a body of 10 bytes the former value is then
        // put back, so the answer differs from the null data; with no bytes the two stay the same
        // object.
        Shape tile = _makeMissingTile(key);
        if (bytes && bytes->getLength() > 0) {
            _nullData = none;
        }
        callback(std::move(tile));
        return;
    }
    // A picture that finds no room among the pictures gives the empty square, which says what
    // the picture would take, so that its layer asks for it again once there is room.
    const auto lacked = std::make_shared<std::uint64_t>(0);
    // The first lambda refers to the parameters of `read`, so it has to run before `read` returns.
    // The last two hold copies and can run later.
    _readInnerWith(
        [&](ITypeReader& pictures, ContentCallback onRead) {
            // The cast holds because the constructor passes an inner reader of just this type.
            static_cast<ImageTypeReaderToImageData&>(pictures).readPicture(
                bytes, command, std::move(onRead),
                [lacked](std::uint64_t bytes) { *lacked = bytes; });
        },
        command, std::move(callback),
        [this, key](const auto& bitmap) {
            const auto image = std::static_pointer_cast<image::ImageData>(bitmap);
            // The width is widened before the product below, which is therefore worked out in 64
            // bits: 256 by 256 at 2 bytes a pixel holds 131072 bytes.
            Shape tile = _makeTile(_upload(image), key);
            // What its texture holds among the pictures for as long as it lives.
            tile->setHeld({.pictureBytes = std::uint64_t{image->getWidth()} * image->getHeight() *
                                           image::GetPixelSize(image->getPixelFormat())});
            return tile;
        },
        [this, key, lacked] {
            // `lacked` is shared with the callback that fills it in, which outlives the call to
            // `read`. The shortfall is what `foundNoRoom` later knows the tile by.
            Shape tile = _makeTile(_emptyTexture, key);
            tile->setShortfall({.pictureBytes = *lacked});
            return tile;
        });
}

bool ImageTypeReaderToTileShape::foundNoRoom(const std::shared_ptr<IObject>& result) const {
    // A null result, or one that is not a shape, gives null here and so counts as not short of
    // room.
    const auto* shape = dynamic_cast<const scene::IShape*>(result.get());
    return shape && !shape->getShortfall().isWhole();
}

// The empty image is kept after its upload for this use. Clone before `release`, which drops it.
std::shared_ptr<IObject> ImageTypeReaderToTileShape::memberwiseClone() const {
    return _makeClone<ImageTypeReaderToTileShape>(_emptyImage, _pack, _getCloneType());
}

// No tile can be made after this: `_makeShape` and `_makeTile` dereference `_square`, which is now
// empty.
void ImageTypeReaderToTileShape::release() {
    WrappingReader::release();
    _square.reset();
    _emptyTexture.reset();
    _emptyImage.reset();
}

ImageTypeReaderToTileShape::Shape ImageTypeReaderToTileShape::_makeTile(const Texture& texture,
                                                                        const TileKey& key) {
    Shape shape = _makeShape(texture);
    // The side halves with each level: a root of 1024 gives 128 at level 3.
    _square->place(*shape, key, std::ldexp(_rootSize, -key.level));
    return shape;
}

ImageTypeReaderToTileShape::Shape ImageTypeReaderToTileShape::_makeShape(const Texture& texture) {
    Shape shape = _square->makeShape(texture);
    // Compares pointers, not pixels: a picture that happens to be blank has a texture of its own,
    // and so clears the null data.
    _nullData = texture == _emptyTexture ? shape : nullptr;
    return shape;
}

// Needs `_view`, which the base has already set when the constructors call this.
ImageTypeReaderToTileShape::Texture ImageTypeReaderToTileShape::_upload(const Image& image) const {
    return graphics::texture::uploadTexture(*_view->getGraphicsDevice(), image);
}

ImageTypeReaderToOverlayTileShape::ImageTypeReaderToOverlayTileShape(view::IRenderView* view,
                                                                     const Image& overlayImage,
                                                                     ContentType contentType)
    : ImageTypeReaderToTileShape(view, makeTransparentImage(), /*pack=*/false,
                                 std::move(contentType)),
      _overlayTexture(_upload(overlayImage)) {}

void ImageTypeReaderToOverlayTileShape::release() {
    ImageTypeReaderToTileShape::release();
    _overlayTexture.reset();
}

ImageTypeReaderToOverlayTileShape::Shape ImageTypeReaderToOverlayTileShape::_makeMissingTile(
    const TileKey&) {
    // `_makeShape` instead of `_makeTile`, so the key goes unused and the square is not placed. As
    // it has the empty texture it becomes the null data, as `read` expects of a missing tile.
    Shape shape = _makeShape(_emptyTexture);
    geometry::serialization::offerTexture(TileSquare::GetRenderable(*shape), _overlayTexture,
                                          graphics::texture::TextureLayer::Diffuse2);
    return shape;
}

}  // namespace orvex::content::reader
