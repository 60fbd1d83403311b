#pragma once

#include "content/reader/map/MapReaderBase.h"

namespace orvex::content::reader {

/// Decodes an image on a worker and delivers an `ITexture`. Its content type is "imageTexture2d",
/// and its null data the device's default texture.
class ImageTypeReaderToTexture2d : public WrappingReader {
public:
    /// With `pack`, coloured images get 16 bits a texel.
    ImageTypeReaderToTexture2d(view::IRenderView* view, bool pack);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;
};

}  // namespace orvex::content::reader
