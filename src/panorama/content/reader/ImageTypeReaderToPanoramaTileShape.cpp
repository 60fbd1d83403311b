#include "panorama/content/reader/ImageTypeReaderToPanoramaTileShape.h"

#include "content/reader/ImageTypeReaderToImageData.h"
#include "geometry/serialization/MeshParts.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/effect/EffectParameterType.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/ITexture.h"
#include "image/ImageData.h"
#include "image/PixelFormat.h"
#include "math/algebra/Vector4.h"
#include "panorama/content/reader/WayscapeDocumentTypeReader.h"
#include "panorama/scene/panorama/PanoramaSphere.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {

namespace {

using graphics::texture::TextureLayer;

constexpr std::uint32_t kMinimumLength = 2;
constexpr const char* kImageContentType = "image";
/// Metres: what the depth maps reach.
constexpr float kDistanceMax = 300;

// Null when the scene has no terrain, one of another kind, or one without a sphere; tiles then
// carry no depth layer. Looked up once, in the constructor, so a terrain that comes later changes
// nothing.
std::shared_ptr<graphics::texture::ITexture> defaultDepthTexture(const view::IRenderView& view) {
    const auto* terrain = dynamic_cast<const scene::terrain::PanoramaSphereTerrain*>(
        view.getSceneManager() ? view.getSceneManager()->getTerrain().get() : nullptr);
    return terrain && terrain->getPanoramaSphere()
               ? terrain->getPanoramaSphere()->getDefaultDepthMapTexture()
               : nullptr;
}

}  // namespace

ImageTypeReaderToPanoramaTileShape::ImageTypeReaderToPanoramaTileShape(view::IRenderView* view,
                                                                       ContentType contentType,
                                                                       bool pack)
    : TypeReaderBase(std::move(contentType)),
      _view(view),
      _placeholderTexture(view->getGraphicsDevice()->getDefaultTexture()),
      _depthTexture(defaultDepthTexture(*view)),
      _imageReader(std::make_shared<ImageTypeReaderToImageData>(pack, kImageContentType,
                                                                PictureKind::PanoramaTile)),
      _pictureReader(std::make_shared<ImageTypeReaderToImageData>(pack, kImageContentType,
                                                                  PictureKind::PanoramaPicture)) {
    // Last, since a tile takes its placeholder and depth textures from the members set above.
    _nullData = _makeTile(nullptr);
}

void ImageTypeReaderToPanoramaTileShape::setContentManager(IContentManager* contentManager) {
    TypeReaderBase::setContentManager(contentManager);
    // The list copies the pointers, which is enough for a call through them. After `release` both
    // are null, hence the test.
    for (const auto& reader : {_imageReader, _pictureReader}) {
        if (reader) {
            reader->setContentManager(contentManager);
        }
    }
}

void ImageTypeReaderToPanoramaTileShape::read(const std::shared_ptr<ByteArray>& bytes,
                                              const std::shared_ptr<ICommand>& command,
                                              ContentCallback callback) {
    // The level of one tile is the whole picture.
    const bool isWhole = _getOption() && _getOption()->tileKey.level == 0;
    const auto& imageReader = isWhole ? _pictureReader : _imageReader;
    if (!imageReader || !_view) {
        callback(_nullData);
        return;
    }
    if (!bytes || bytes->getLength() < kMinimumLength) {
        if (Shape standIn = _makeStandIn()) {
            callback(standIn);
        }
        return;
    }
    // A picture that finds no room among the pictures gives the stand-in, which says what the
    // picture would take, so that its layer asks for it again once there is room.
    const auto lacked = std::make_shared<std::uint64_t>(0);
    // The first function takes the arguments of `read` by reference and so must run before `read`
    // returns. The later ones hold copies of what they need beside `this`, so the reader must be
    // alive when they run. `lacked` is shared between two of the functions and stays 0 unless the
    // image reader reports a lack, so a failure of another kind gives a shortfall of 0 bytes.
    _readThroughWith(
        [&](ContentCallback onRead) {
            imageReader->readPicture(bytes, command, std::move(onRead),
                                     [lacked](std::uint64_t bytes) { *lacked = bytes; });
        },
        imageReader->getNullData(), command,
        [this, callback](const std::shared_ptr<IObject>& result) {
            if (result && !_view->isReleasing()) {
                callback(result);
            }
        },
        [this](const std::shared_ptr<IObject>& bitmap) -> std::shared_ptr<IObject> {
            const Texture texture = _upload(bitmap);
            Shape tile = texture ? _makeTile(texture) : _makeStandIn();
            // What its texture holds among the pictures for as long as it lives, which a tile
            // nearer to where the camera looks may have it give.
            const auto* image = dynamic_cast<const image::ImageData*>(bitmap.get());
            if (tile && texture && image) {
                tile->setHeld(
                    {.pictureBytes = std::uint64_t{image->getWidth()} * image->getHeight() *
                                     image::GetPixelSize(image->getPixelFormat())});
            }
            return tile;
        },
        [this, lacked]() -> std::shared_ptr<IObject> {
            Shape standIn = _makeStandIn();
            if (standIn) {
                standIn->setShortfall({.pictureBytes = *lacked});
            }
            return standIn;
        });
}

// Null and a result that is no shape give false, as the cast yields null for both.
bool ImageTypeReaderToPanoramaTileShape::foundNoRoom(const std::shared_ptr<IObject>& result) const {
    const auto* shape = dynamic_cast<const scene::IShape*>(result.get());
    return shape && !shape->getShortfall().isWhole();
}

ImageTypeReaderToPanoramaTileShape::Texture ImageTypeReaderToPanoramaTileShape::_upload(
    const std::shared_ptr<IObject>& object) const {
    const auto bitmap = std::dynamic_pointer_cast<image::ImageData>(object);
    if (!bitmap || !_view) {
        return nullptr;
    }
    auto texture = _view->getGraphicsDevice()->createTexture2D(
        static_cast<int>(bitmap->getWidth()), static_cast<int>(bitmap->getHeight()),
        bitmap->getPixelFormat(), graphics::SamplerType{});
    if (texture) {
        texture->upload(bitmap);
    }
    return texture;
}

// Makes a new shape for each failure, since the layer that takes one gives it geometry and `read`
// may write a shortfall on it. The last one made replaces `_nullData`, so what `getNullData`
// returns changes with each failure; while the view is being released it stays as it was.
ImageTypeReaderToPanoramaTileShape::Shape ImageTypeReaderToPanoramaTileShape::_makeStandIn() {
    Shape standIn = _makeTile(nullptr);
    // Answered as the null data, so that the content manager caches nothing of it.
    if (standIn) {
        _nullData = standIn;
    }
    return standIn;
}

ImageTypeReaderToPanoramaTileShape::Shape ImageTypeReaderToPanoramaTileShape::_makeTile(
    const Texture& texture) const {
    if (!_view || _view->isReleasing()) {
        return nullptr;
    }
    Shape shape = scene::factory::ShapeFactory::CreateShape();
    const auto mesh = scene::factory::ShapeFactory::CreateMesh();
    shape->addMesh(mesh);
    graphics::renderable::IRenderable& renderable =
        geometry::serialization::addRenderable(*mesh, graphics::PrimitiveType::Triangles, 0, 0);
    graphics::material::IMaterial& material = *renderable.getMaterial();
    material.addTexture(TextureLayer::Diffuse, texture ? texture : _placeholderTexture);
    if (_depthTexture) {
        material.addTexture(TextureLayer::Depth, _depthTexture);
    }
    material.setParameter(graphics::material::MaterialType::DiffuseColor,
                          math::Vector4f(0, 0, 0, texture ? 1.0f : 0.0f));
    renderable.setParameter(graphics::effect::EffectParameterType::DistanceMax,
                            math::Vector4f(kDistanceMax, 0, 0, 0));
    return shape;
}

void ImageTypeReaderToPanoramaTileShape::release() {
    TypeReaderBase::release();
    _placeholderTexture.reset();
    _depthTexture.reset();
    // Pointers to the members, since a reset of copies would leave the members holding their
    // readers.
    for (auto* reader : {&_imageReader, &_pictureReader}) {
        if (*reader) {
            (*reader)->release();
            reader->reset();
        }
    }
    // `read`, `_upload` and `_makeTile` test this to tell that the reader is done.
    _view = nullptr;
}

}  // namespace orvex::content::reader

namespace orvex::content::factory {

std::shared_ptr<reader::ITypeReader>
PanoramaReaderFactory::CreateImageTypeReaderToPanoramaTileShape(view::IRenderView* view,
                                                                const ContentType& contentType) {
    return std::make_shared<reader::ImageTypeReaderToPanoramaTileShape>(view, contentType, true);
}

std::shared_ptr<reader::ITypeReader> PanoramaReaderFactory::CreateWayscapeDocumentTypeReader(
    view::IRenderView* view) {
    return std::make_shared<reader::WayscapeDocumentTypeReader>(view);
}

std::shared_ptr<reader::ITypeReader>
PanoramaReaderFactory::CreateWayscapeRangeSearchDocumentTypeReader(view::IRenderView* view) {
    return std::make_shared<reader::WayscapeRangeSearchDocumentTypeReader>(view);
}

}  // namespace orvex::content::factory
