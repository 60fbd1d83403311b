#pragma once

#include "content/reader/map/MapReaderBase.h"

namespace orvex::content::reader {

/// Imports tile geometry on a worker, with the styles sets that bear the id of the requesting
/// layer, and delivers an `IShape`. Its null data is a shape without meshes.
class VyrTypeReaderToShape : public MapReaderBase {
public:
    /// A shorter body is an empty tile.
    static constexpr std::uint32_t kMinimumLength = 41;

    VyrTypeReaderToShape(view::IRenderView* view, ContentType contentType);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

    std::shared_ptr<IObject> memberwiseClone() const override;
};

}  // namespace orvex::content::reader
