#pragma once

#include "geometry/label/LabelData.h"
#include "geometry/label/LabelFwd.h"
#include "geometry/style/LabelStyleData.h"
#include "image/BitmapBudget.h"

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
/// The images drawn for the label (its text, a name's strips) are taken from `images`, which is
/// the budget of the whole input, before the label is kept. False once they pass it: the label is
/// not appended, and the input is to be refused. What the style's images and the placeholders
/// share is not counted.
bool appendLabel(label::Labels& labels, const view::IRenderView& view,
                 const label::PointLabelData& data, const style::LabelStyleData& style,
                 bool isDecal, image::BitmapBudget& images);
bool appendLabel(label::Labels& labels, const view::IRenderView& view,
                 const label::PolylineLabelData& data, const style::LabelStyleData& style,
                 image::BitmapBudget& images);

}  // namespace orvex::geometry::serialization
