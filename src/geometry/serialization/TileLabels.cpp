#include "geometry/serialization/TileLabels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/Log.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/builder/PolylineLabelBuilder.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/ILabelsContainer.h"
#include "image/ImageData.h"
#include "math/algebra/EulerAngle.h"

namespace orvex::geometry::serialization {
namespace {

constexpr double kHalfTurn = 180;

bool isFinite(const math::Vector4d& point) {
    return std::isfinite(point.x + point.y + point.z + point.w);
}

bool takeImage(image::BitmapBudget& budget, const image::ImageData& image) {
    return budget.take(image.getWidth(), image.getHeight(), image.getPixelFormat());
}

}  // namespace

math::Quaterniond turnOf(double degrees) {
    const double signedDegrees = degrees >= kHalfTurn ? degrees - 2 * kHalfTurn : degrees;
    return math::EulerAngled(0, 0, signedDegrees * math::DegToRad).toQuaternion();
}

void applyTurn(label::PointLabelData& data, const math::Quaterniond& turn,
               const style::LabelStyleData& style) {
    for (label::TransformData* transform : {&data.icon.transform, &data.text.transform}) {
        transform->info = {label::TransformType::R, style.orientationMethod};
        transform->rotation = math::Quaternionf(turn.inverseCopy());
    }
}

bool appendLabel(label::Labels& labels, const view::IRenderView& view,
                 const label::PointLabelData& data, const style::LabelStyleData& style,
                 bool isDecal, image::BitmapBudget& images) {
    if (!isFinite(data.position)) {
        return true;
    }
    std::shared_ptr<label::IPointLabel> built;
    label::PointLabelStyleResult look;
    try {
        // Nothing but the label reads the images of a tile's text, so they are premultiplied here,
        // and only the images made for it are.
        built = builder::PointLabelBuilder::MakeLabel(view, data);
        look = builder::PointLabelBuilder::MakeLabelStyle(view, data.icon, data.text, style,
                                                          /*premultiplied=*/true);
    } catch (const std::logic_error&) {
        // A bad text costs its own label, and not the tile.
        return true;
    }
    bool fits = !look.iconPremultiplied || takeImage(images, *look.iconImage);
    if (look.textPremultiplied) {
        for (const label::PointTextStyleLineResult& line : look.textLines) {
            fits = takeImage(images, *line.image) && fits;
        }
    }
    if (!fits) {
        return false;
    }
    built->bindStyleResult(look, {.icon = true, .text = true});
    built->getIcon()->setDecal(isDecal);
    labels.labels.push_back(std::move(built));
    return true;
}

bool appendLabel(label::Labels& labels, const view::IRenderView& view,
                 const label::PolylineLabelData& data, const style::LabelStyleData& style,
                 image::BitmapBudget& images) {
    if (!std::ranges::all_of(data.points, isFinite)) {
        return true;
    }
    std::shared_ptr<label::IPolylineLabel> built;
    label::PolylineLabelStyleResult look;
    try {
        built = builder::PolylineLabelBuilder::MakeLabel(view, data);
        look = builder::PolylineLabelBuilder::MakeLabelStyle(view, {data.text}, style);
    } catch (const std::logic_error&) {
        // As above.
        return true;
    }
    // Strips are drawn for each name; a placeholder has no column, and shares its row.
    if (look.vImage) {
        const bool rowFits = takeImage(images, *look.image);
        if (!takeImage(images, *look.vImage) || !rowFits) {
            return false;
        }
    }
    built->bindStyleResult(look);
    labels.labels.push_back(std::move(built));
    return true;
}

void allowLast(label::Labels& labels, std::size_t countBefore, std::uint64_t imagesBefore,
               const image::BitmapBudget& images, LabelAllowance& allowance) {
    if (labels.labels.size() == countBefore) {
        return;
    }
    const std::uint64_t bytes = images.taken() - imagesBefore + kLabelRecordBytes;
    if (allowance.take(bytes)) {
        labels.bytes += bytes;
    } else {
        labels.labels.pop_back();
    }
}

void logLabelsLeftOut(std::uint64_t count, const scene::TileKey& tile, std::uint64_t bytes,
                      const base::concurrency::MemoryBudget& memory) {
    common::log2Error(common::kCoreTag,
                      "%llu labels of tile %d/%d/%d, of %llu bytes, are left out: the labels of "
                      "the process hold %llu of the %llu bytes that they may take; the tile is "
                      "asked for again once there is room",
                      static_cast<unsigned long long>(count), tile.level, tile.row, tile.column,
                      static_cast<unsigned long long>(bytes),
                      static_cast<unsigned long long>(memory.held()),
                      static_cast<unsigned long long>(memory.budget()));
}

}  // namespace orvex::geometry::serialization
