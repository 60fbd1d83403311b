/*
 * Builds a tile's grid shape from the tile key alone and passes it to the callback before `read`
 * returns. `_makeShapeData` gathers the edge line and the labels from `_makeLabels` into one
 * `VectorDataT`, which becomes shape data and then, through `toShape`, the shape. The edges are in
 * coordinates about the tile's centre and rely on the shape's scale and position, while the label
 * is given the tile's centre itself.
 */
#include "content/reader/map/FlatTileGridTypeReaderToShape.h"

#include <atomic>

#include "geometry/IGeometryManager.h"
#include "geometry/builder/VectorDataBuilder.h"
#include "geometry/label/ILabelsContainer.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/primitive/PrimitiveData.h"
#include "geometry/serialization/IShapeData.h"
#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/TileLabels.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/IStyles.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {
namespace {

namespace serialization = geometry::serialization;

using Builder = geometry::builder::VectorDataBuilder<float>;

constexpr std::uint32_t kStyleId = 1;

/// So many labels in a row share a score.
constexpr std::uint32_t kLabelsPerScore = 100;

// The counter is shared by all readers of this type, and being atomic it gives each caller its own
// id until 32 bits wrap. The division drops the remainder, so the first run is one short: ids 0 to
// 98 score 0, ids 99 to 198 score 1.
geometry::label::LabelData nextIdentity() {
    static std::atomic<std::uint32_t> Id = 0;
    const std::uint32_t id = Id++;
    geometry::label::LabelData data;
    data.id = std::to_string(id);
    data.score = (id + 1) / kLabelsPerScore;
    return data;
}

}  // namespace

// `view` must not be null, as it is dereferenced here for the empty shape.
FlatTileGridTypeReaderToShape::FlatTileGridTypeReaderToShape(view::IRenderView* view,
                                                             ContentType contentType,
                                                             std::string lineStylesName,
                                                             std::string labelStylesName)
    : MapReaderBase(view, std::move(contentType),
                    serialization::PrimitiveData::MakeEmptyShape(*view)),
      _lineStylesName(std::move(lineStylesName)),
      _labelStylesName(std::move(labelStylesName)) {}

void FlatTileGridTypeReaderToShape::read(const std::shared_ptr<ByteArray>&,
                                         const std::shared_ptr<ICommand>&,
                                         ContentCallback callback) {
    // Both helpers dereference `_view` without a test of their own and count on this one. Without
    // a view the answer is null.
    callback(_view ? toShape(*_makeShapeData(_getRequest()), *_view) : nullptr);
}

std::shared_ptr<serialization::IShapeData> FlatTileGridTypeReaderToShape::_makeShapeData(
    const LoadingOption& request) const {
    const scene::ITileSystem& tileSystem = serialization::getTileSystem(*_view);
    const auto& level = *tileSystem.getTileInfoPerLevel(request.tileKey.level);
    // Half the tile's side, divided by the scale that `setScale` puts on the shape below, so that
    // the two cancel out: a side of 1024 at scale 4 gives 128, and 128 * 4 is 512 again.
    const auto h = static_cast<float>(level.tileSize / 2 / level.scale);

    geometry::builder::VectorDataT<float> data;
    data.tile = request.tileKey;
    data.stylesSet = _view->getGeometryManager()->getStyleManager()->getStylesSet(request.layerId);
    // Filed under the same name as the range that `_makeLabels` writes; the two have to agree.
    data.labels[_labelStylesName] = _makeLabels(request);

    geometry::builder::PolylineDataT<float> edges;
    // One open line with its bend at (-h, h), rather than two lines that meet there.
    edges.points = {{-h, -h}, {-h, h}, {h, h}};
    edges.style = data.stylesSet->getStyles(_lineStylesName)->getStyle(kStyleId);
    edges.scale = static_cast<float>(level.scale);
    edges.capEnds = geometry::builder::CapEnds::Both;
    // `FillPolyline` takes two buffers, but only the second is part of `data`; what goes into this
    // one is dropped on return.
    Builder::Buffers unusedCasing;
    Builder::FillPolyline(&unusedCasing, &data.buffers[_lineStylesName], edges);

    auto shapeData = Builder::BuildVectorData(&data);
    shapeData->setScale({level.scale, level.scale, 1});
    shapeData->setPosition(tileSystem.getTileCenter(request.tileKey));
    return shapeData;
}

std::shared_ptr<geometry::label::Labels> FlatTileGridTypeReaderToShape::_makeLabels(
    const LoadingOption& request) const {
    const scene::ITileSystem& tileSystem = serialization::getTileSystem(*_view);
    const math::Vector3d center = tileSystem.getTileCenter(request.tileKey);
    const auto& styleManager = _view->getGeometryManager()->getLabelStyleManager();
    const auto styles = styleManager->getStylesSet(request.layerId)->getStyles(_labelStylesName);

    geometry::label::PointLabelData data;
    data.position = {center.x, center.y, 0, 0};
    data.text.lines = {{tileSystem.toString(request.tileKey)}};
    data.data = nextIdentity();

    // One label of a few characters, which no bytes choose.
    image::BitmapBudget images(image::kMaxBitmapBytes);
    auto labels = geometry::factory::LabelFactory::CreateLabels();
    // The style data is that of level 0, whatever the level of the tile.
    serialization::appendLabel(*labels, *_view, data, styles->getStyle(kStyleId)->getData(0),
                               /*isDecal=*/false, images);
    // Counted after the append, so the range covers just what was added, and is empty if nothing
    // was.
    labels->ranges = {{_labelStylesName, 0, static_cast<int>(labels->labels.size())}};
    return labels;
}

}  // namespace orvex::content::reader
