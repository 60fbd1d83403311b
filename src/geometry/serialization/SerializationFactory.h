#pragma once

#include <memory>
#include <string>

#include "geometry/serialization/SerializationFwd.h"
#include "scene/TileKey.h"

namespace orvex::base::command {
class ICommand;
}

namespace orvex::geometry::factory {

/// Makes importers and empty shape data.
struct SerializationFactory {
    using Importer = std::shared_ptr<serialization::IImporter>;
    using ShapeData = std::shared_ptr<serialization::IShapeData>;

    /// Frame thread only: it looks up the tile's place and styles, so that the import need not. The
    /// import stops early once `command`, the request's, is cancelled.
    static Importer CreateVyrImporter(
        view::IRenderView& view, const scene::TileKey& tile, const std::string& stylesSetName,
        std::shared_ptr<const base::command::ICommand> command = nullptr);

    /// With `keepTextureData`, each texture keeps its image file beside the decoded image. The
    /// import stops early once `command`, the request's, is cancelled.
    static Importer CreateQsmImporter(
        bool keepTextureData, std::shared_ptr<const base::command::ICommand> command = nullptr);

    static ShapeData CreateVectorShapeData();
    static ShapeData CreateQsmShapeData();
};

}  // namespace orvex::geometry::factory
