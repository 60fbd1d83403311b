/*
 * Reads the short header of a tile's payload and passes the rest to the chunk group that fits it.
 * The constructor gathers in `_option` what a group needs: placement, styles, view and command.
 * `_doImport` then picks the group by payload kind and coordinate type, and the group builds the
 * shape data from the bytes that follow.
 */
#include "geometry/serialization/vyr/VyrImporter.h"

#include <array>

#include "geometry/IGeometryManager.h"
#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/vyr/ChunkGroups.h"
#include "geometry/serialization/vyr/TileShapeData.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::geometry::serialization::vyr {
namespace {

using Magic = std::array<char, 2>;

constexpr Magic kMagic{'V', 'Y'};

/// The payload kind and the unused byte after it.
constexpr std::uint32_t kKindLength = 2;

template <template <class> class Group>
std::unique_ptr<ChunkGroup> createGroupOf(CoordinateType type, const ChunkOption& option) {
    switch (type) {
        case CoordinateType::Int8:
            return std::make_unique<Group<std::int8_t>>(option);
        case CoordinateType::Int16:
            return std::make_unique<Group<std::int16_t>>(option);
        case CoordinateType::Float32:
            return std::make_unique<Group<float>>(option);
    }
    // The type comes from a cast byte, so it may match no case; null then tells `_doImport` that
    // there is no group.
    return nullptr;
}

std::unique_ptr<ChunkGroup> createGroup(PayloadKind kind, CoordinateType type,
                                        const ChunkOption& option) {
    switch (kind) {
        case PayloadKind::Vector:
            return createGroupOf<VectorChunkGroupT>(type, option);
        case PayloadKind::VectorMesh:
            return createGroupOf<VectorMeshChunkGroupT>(type, option);
        case PayloadKind::RasterMesh:
            // One class serves both of these types. Any other, `Int8` included, ends at the null
            // below.
            if (type == CoordinateType::Int16 || type == CoordinateType::Float32) {
                return std::make_unique<RasterMeshChunkGroup>(option);
            }
            break;
    }
    return nullptr;
}

}  // namespace

VyrImporter::VyrImporter(view::IRenderView& view, const scene::TileKey& tile,
                         const std::string& stylesSetName,
                         std::shared_ptr<const base::command::ICommand> command) {
    const scene::ITileSystem& tileSystem = getTileSystem(view);
    const scene::terrain::TileInfoPerLevel& info = *tileSystem.getTileInfoPerLevel(tile.level);
    const double unit = info.scale;
    const IGeometryManager& geometry = *view.getGeometryManager();

    _option.placement.position = tileSystem.getTileCenter(tile);
    // Only x and y are scaled; z in the payload is taken as it is.
    _option.placement.scale = {unit, unit, 1};
    _option.tile = tile;
    // The side in payload units: 1000 at a scale of 0.25 gives 4000. A scale that is not positive
    // gives 0 and is never divided by.
    _option.tileSide = unit > 0 ? info.tileSize / unit : 0;
    _option.stylesSetName = stylesSetName;
    _option.stylesSet = geometry.getStyleManager()->getStylesSet(stylesSetName);
    _option.labelStylesSet = geometry.getLabelStyleManager()->getStylesSet(stylesSetName);
    // Kept as a plain pointer, so the view must outlive the use of `_option`.
    _option.renderView = &view;
    _option.command = std::move(command);
}

std::shared_ptr<IShapeData> VyrImporter::_doImport(ByteArray& bytes) {
    const auto magic = readRecord<Magic>(bytes);
    bytes.readUint8();  // Unused.
    if (magic != kMagic || bytes.getAvailLength() < kKindLength) {
        return nullptr;
    }
    const auto kind = static_cast<PayloadKind>(bytes.readUint8());
    bytes.readUint8();  // Unused.
    const auto coordinateType = static_cast<CoordinateType>(bytes.readUint8());

    const auto group = createGroup(kind, coordinateType, _option);
    // A wrong magic answers null above, but a kind or type without a group gives a tile with no
    // meshes. The reads before this must keep their order, as `build` goes on from where they
    // stop.
    return group ? group->build(bytes) : std::make_shared<VectorShapeData>();
}

}  // namespace orvex::geometry::serialization::vyr
