#pragma once

#include <memory>

#include "content/reader/TypeReaderBase.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::graphics::texture {
class ITexture;
}

namespace orvex::scene::node::shape {
class IShape;
}

namespace orvex::content::reader {

class ImageTypeReaderToImageData;

/// Turns a panorama's picture, tile or mask into a shape that has the image as its texture and as
/// yet no geometry: the layer that takes it gives it its piece of the sphere. Frame thread only,
/// but for the decoding.
///
/// A picture that is missing or can't be decoded still gives a shape, transparent, so that its
/// tile is not asked for again; it is the reader's null data of the moment, so that no cache keeps
/// it. One that found no room among the pictures of the process gives the same shape, which says
/// what the picture would take there, so that its layer asks for it again once that room is back.
class ImageTypeReaderToPanoramaTileShape final : public TypeReaderBase {
public:
    /// The view's scene must have the panorama terrain already.
    ImageTypeReaderToPanoramaTileShape(view::IRenderView* view, ContentType contentType, bool pack);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;
    std::shared_ptr<IObject> getNullData() const override { return _nullData; }
    /// The stand-in of a picture that found no room says what it lacks.
    bool foundNoRoom(const std::shared_ptr<IObject>& result) const override;
    void setContentManager(IContentManager* contentManager) override;
    void release() override;

private:
    using Texture = std::shared_ptr<graphics::texture::ITexture>;
    using Shape = std::shared_ptr<scene::node::shape::IShape>;

    /// Null while the view is being released.
    Shape _makeTile(const Texture& texture) const;
    Shape _makeStandIn();
    Texture _upload(const std::shared_ptr<IObject>& bitmap) const;

    view::IRenderView* _view;
    Texture _placeholderTexture;
    Texture _depthTexture;
    std::shared_ptr<ImageTypeReaderToImageData> _imageReader;    // its tiles
    std::shared_ptr<ImageTypeReaderToImageData> _pictureReader;  // its whole picture
    std::shared_ptr<IObject> _nullData;
};

}  // namespace orvex::content::reader

namespace orvex::content::factory {

class PanoramaReaderFactory {
public:
    static std::shared_ptr<reader::ITypeReader> CreateImageTypeReaderToPanoramaTileShape(
        view::IRenderView* view, const ContentType& contentType);
    static std::shared_ptr<reader::ITypeReader> CreateWayscapeDocumentTypeReader(
        view::IRenderView* view);
    static std::shared_ptr<reader::ITypeReader> CreateWayscapeRangeSearchDocumentTypeReader(
        view::IRenderView* view);
};

}  // namespace orvex::content::factory
