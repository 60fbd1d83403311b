#pragma once

#include "base/concurrency/MemoryBudget.h"
#include "geometry/label/LabelData.h"
#include "geometry/label/LabelFwd.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/style/LabelStyleData.h"
#include "image/BitmapBudget.h"
#include "scene/TileKey.h"

// What the labels of tile payloads and of label documents have in common. Any thread.

namespace orvex::geometry::serialization {

/// The turn of so many degrees about the vertical, counting those from 180 on as negative.
math::Quaterniond turnOf(double degrees);

/// Has the icon and the text of a label turn with the map. The screen's y points down, so they get
/// the inverse of `turn`.
void applyTurn(label::PointLabelData& data, const math::Quaterniond& turn,
               const style::LabelStyleData& style);

/// Each builds a label and appends it, unless it has a text that is not UTF-8 or lies nowhere.
///
/// The images drawn for the label (its text, a name's strips) are counted in `images` once they are
/// laid out, before they are drawn. False once they pass it: nothing more is drawn, and the label
/// is not appended. Once drawn, a name counts there only what it keeps of its strips. What the
/// style's images and the placeholders share is not counted. Where the label is appended, `kept`,
/// if given, grows by what it keeps besides those images and its record: its texts, badges, line
/// and cells, in it and in the stand-in that its exit animates; where its images pass `images`, by
/// what it would have kept, so that the room that it lacks is known. Its layer name is not among
/// them: the labels of a tile or of a group share it, and it is counted once for them all
/// (`LabelAllowance::takeShared`).
bool appendLabel(label::Labels& labels, const view::IRenderView& view,
                 const label::PointLabelData& data, const style::LabelStyleData& style,
                 bool isDecal, image::BitmapBudget& images, std::uint64_t* kept = nullptr);
bool appendLabel(label::Labels& labels, const view::IRenderView& view,
                 const label::PolylineLabelData& data, const style::LabelStyleData& style,
                 image::BitmapBudget& images, std::uint64_t* kept = nullptr);

/// What the images of the next label may take: what `allowance` has left once its record is
/// counted, within the room that the labels of the process have left, so that a label that would
/// be left out draws nothing.
image::BitmapBudget imagesLeftFor(const LabelAllowance& allowance);

/// Keeps the label last appended, if any, where `allowance` has room for its record, the
/// `imageBytes` drawn for it and the `kept` bytes of its texts, and counts them in `labels`; else
/// takes it back out.
void allowLast(label::Labels& labels, std::size_t countBefore, std::uint64_t imageBytes,
               std::uint64_t kept, LabelAllowance& allowance);

/// The one line for `count` labels of `tile`, which take `bytes`, left out for want of room in
/// `memory`, the labels of the process.
void logLabelsLeftOut(std::uint64_t count, const scene::TileKey& tile, std::uint64_t bytes,
                      const base::concurrency::MemoryBudget& memory);

}  // namespace orvex::geometry::serialization
