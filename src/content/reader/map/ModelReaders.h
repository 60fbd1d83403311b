#pragma once

#include "content/reader/map/MapReaderBase.h"
#include "graphics/GraphicsFwd.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::content::reader {

/// Imports a 3D model on a worker and delivers its `QsmShapeData`. Its null data is an empty one.
class QsmTypeReaderToShapeData : public TypeReaderBase {
public:
    /// With `keepTextureData`, each texture keeps its image file.
    QsmTypeReaderToShapeData(bool keepTextureData, ContentType contentType);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

    /// Null after `release`.
    std::shared_ptr<IObject> getNullData() const override { return _nullData; }
    void release() override;

private:
    std::shared_ptr<IObject> _nullData;
    bool _keepTextureData;
};

/// What the readers that deliver a model as an `IShape` share. The null data is a shape without
/// meshes.
class ModelReaderBase : public WrappingReader {
public:
    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

protected:
    ModelReaderBase(view::IRenderView* view, ContentType contentType, std::uint32_t minimumLength);

    /// The last touch to a shape before it is delivered.
    virtual void _dress(const scene::IShape&) const {}

private:
    std::uint32_t _minimumLength;
};

/// Delivers a model as it is.
class QsmTypeReaderToShape : public ModelReaderBase {
public:
    QsmTypeReaderToShape(view::IRenderView* view, ContentType contentType);

    std::shared_ptr<IObject> memberwiseClone() const override;
};

/// Gives the first two renderables of every mesh one shared texture, unless they have their own.
class QsbTypeReaderToShape : public ModelReaderBase {
public:
    QsbTypeReaderToShape(view::IRenderView* view, const std::shared_ptr<image::ImageData>& image,
                         ContentType contentType);

    void release() override;

private:
    void _dress(const scene::IShape& shape) const override;

    std::shared_ptr<graphics::texture::ITexture> _texture;
};

}  // namespace orvex::content::reader
