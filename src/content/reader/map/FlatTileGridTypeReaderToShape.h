#pragma once

#include <string>

#include "content/reader/map/MapReaderBase.h"

namespace orvex::geometry::label {
struct Labels;
}

namespace orvex::geometry::serialization {
class IShapeData;
}

namespace orvex::content::reader {

/// Shows the tile grid to a developer. Whatever the body, it answers at once with a shape that has
/// the tile's left and top edges, the other two being its neighbours', and its key as a label.
class FlatTileGridTypeReaderToShape : public MapReaderBase {
public:
    /// The two names are those of the meshes, and of the collections whose style 1 is used. These
    /// are looked up in the sets that bear the id of the requesting layer.
    FlatTileGridTypeReaderToShape(view::IRenderView* view, ContentType contentType,
                                  std::string lineStylesName, std::string labelStylesName);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

private:
    std::shared_ptr<geometry::serialization::IShapeData> _makeShapeData(
        const LoadingOption& request) const;
    std::shared_ptr<geometry::label::Labels> _makeLabels(const LoadingOption& request) const;

    std::string _lineStylesName;
    std::string _labelStylesName;
};

}  // namespace orvex::content::reader
