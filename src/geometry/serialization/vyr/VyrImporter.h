#pragma once

#include "geometry/serialization/ImporterBase.h"
#include "geometry/serialization/vyr/ChunkBase.h"

namespace orvex::geometry::serialization::vyr {

/// Imports the geometry of one tile. A payload of a kind or a coordinate type that it does not know
/// gives empty shape data.
class VyrImporter final : public ImporterBase {
public:
    /// Frame thread only. The view must outlive the import, which stops early once `command` is
    /// cancelled.
    VyrImporter(view::IRenderView& view, const scene::TileKey& tile,
                const std::string& stylesSetName,
                std::shared_ptr<const base::command::ICommand> command = nullptr);

private:
    std::shared_ptr<IShapeData> _doImport(ByteArray& bytes) override;

    ChunkOption _option;
};

}  // namespace orvex::geometry::serialization::vyr
