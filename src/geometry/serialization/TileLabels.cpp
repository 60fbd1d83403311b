#include "geometry/serialization/TileLabels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/builder/PolylineLabelBuilder.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/ILabelsContainer.h"
#include "math/algebra/EulerAngle.h"

namespace orvex::geometry::serialization {
namespace {

constexpr double kHalfTurn = 180;

bool isFinite(const math::Vector4d& point) {
    return std::isfinite(point.x + point.y + point.z + point.w);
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

void appendLabel(label::Labels& labels, const view::IRenderView& view,
                 const label::PointLabelData& data, const style::LabelStyleData& style,
                 bool isDecal) {
    if (!isFinite(data.position)) {
        return;
    }
    try {
        // Nothing but the label reads the images of a tile's text.
        auto built = builder::PointLabelBuilder::BuildLabel(view, data, style, true);
        built->getIcon()->setDecal(isDecal);
        labels.labels.push_back(std::move(built));
    } catch (const std::logic_error&) {
        // A bad text costs its own label, and not the tile.
    }
}

void appendLabel(label::Labels& labels, const view::IRenderView& view,
                 const label::PolylineLabelData& data, const style::LabelStyleData& style) {
    if (!std::ranges::all_of(data.points, isFinite)) {
        return;
    }
    try {
        labels.labels.push_back(builder::PolylineLabelBuilder::BuildLabel(view, data, style));
    } catch (const std::logic_error&) {
        // As above.
    }
}

}  // namespace orvex::geometry::serialization
