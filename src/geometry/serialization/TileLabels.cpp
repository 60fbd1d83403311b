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
#include "geometry/label/LabelStyleResult.h"
#include "geometry/label/polyline/LabelLine.h"
#include "geometry/label/polyline/PolylineIcon.h"
#include "image/ImageData.h"
#include "math/algebra/EulerAngle.h"

namespace orvex::geometry::serialization {
namespace {

constexpr double kHalfTurn = 180;

bool isFinite(const math::Vector4d& point) {
    return std::isfinite(point.x + point.y + point.z + point.w);
}

/// A label and the stand-in that its exit animates each keep a copy of what it keeps.
constexpr std::uint64_t kCopies = 2;

/// What the copies of a label's texts take, which the label and its stand-in keep.
std::uint64_t textsOf(const label::LabelData& data) {
    return heapOfCopy(data.name) + heapOfCopy(data.id) + heapOfCopy(data.extra);
}

std::uint64_t keptOf(const label::PointLabelData& data, const label::PointLabelStyleResult& look) {
    std::uint64_t badges = heapOf(look.badges);
    for (const label::BadgeData& badge : look.badges) {
        badges += heapOfCopy(badge.id);
    }
    return kCopies * (textsOf(data.data) + badges) + heapOf(look.textLines);
}

/// A name along a line keeps its line, measured, and two cells and a place for each glyph; its
/// stand-in copies those but not its texts.
std::uint64_t keptOf(const label::PolylineLabelData& data,
                     const label::PolylineLabelStyleResult& look) {
    const std::uint64_t line = blockOf(data.points.size() * sizeof(label::LabelLine::PolylineInfo));
    const std::uint64_t cells =
        heapOf(look.hChunks) + heapOf(look.vChunks) +
        blockOf(look.hChunks.size() * label::PolylineIcon::kGlyphPlaceBytes);
    return textsOf(data.data) + kCopies * (line + cells);
}

/// A name's strips are counted as bitmaps before they are painted, which is what painting them
/// takes; the label keeps them compact, and of a line that never stacks its glyphs only the row,
/// so once bound it counts only what it keeps of the `counted` bytes.
void keepStripsCounted(const label::IPolylineLabel& label, std::uint64_t counted,
                       image::BitmapBudget& images) {
    const auto* icon = dynamic_cast<const label::PolylineIcon*>(label.getConstIcon());
    if (icon) {
        images.giveBack(counted - std::min(counted, icon->getPixelBytes()));
    }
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
                 bool isDecal, image::BitmapBudget& images, std::uint64_t* kept) {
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
                                                          /*premultiplied=*/true, &images);
    } catch (const std::logic_error&) {
        // A bad text costs its own label, and not the tile.
        return true;
    }
    if (images.isPassed()) {
        // What it would keep counts in the room that it lacks, its lines' images with the rest.
        if (kept) {
            *kept += keptOf(data, look) +
                     blockOf(data.text.lines.size() * sizeof(label::PointTextStyleLineResult));
        }
        return false;
    }
    built->bindStyleResult(look, {.icon = true, .text = true});
    built->getIcon()->setDecal(isDecal);
    labels.labels.push_back(std::move(built));
    if (kept) {
        *kept += keptOf(data, look);
    }
    return true;
}

bool appendLabel(label::Labels& labels, const view::IRenderView& view,
                 const label::PolylineLabelData& data, const style::LabelStyleData& style,
                 image::BitmapBudget& images, std::uint64_t* kept) {
    if (!std::ranges::all_of(data.points, isFinite)) {
        return true;
    }
    std::shared_ptr<label::IPolylineLabel> built;
    label::PolylineLabelStyleResult look;
    const std::uint64_t countedBefore = images.taken();
    try {
        // Strips are counted for each name; a placeholder's are shared.
        built = builder::PolylineLabelBuilder::MakeLabel(view, data);
        look = builder::PolylineLabelBuilder::MakeLabelStyle(view, {data.text}, style, &images);
    } catch (const std::logic_error&) {
        // As above.
        return true;
    }
    if (images.isPassed()) {
        if (kept) {
            *kept += keptOf(data, look);
        }
        return false;
    }
    built->bindStyleResult(look);
    keepStripsCounted(*built, images.taken() - countedBefore, images);
    labels.labels.push_back(std::move(built));
    if (kept) {
        *kept += keptOf(data, look);
    }
    return true;
}

image::BitmapBudget imagesLeftFor(const LabelAllowance& allowance) {
    const std::uint64_t left = allowance.leftInRoom();
    return image::BitmapBudget(left - std::min(left, kLabelRecordBytes));
}

void allowLast(label::Labels& labels, std::size_t countBefore, std::uint64_t imageBytes,
               std::uint64_t kept, LabelAllowance& allowance) {
    if (labels.labels.size() == countBefore) {
        return;
    }
    const std::uint64_t bytes = imageBytes + kept + kLabelRecordBytes;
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
