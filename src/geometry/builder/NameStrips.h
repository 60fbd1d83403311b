#pragma once

#include <optional>
#include <string_view>

#include "geometry/label/LabelStyleResult.h"
#include "geometry/style/LabelStyleData.h"

namespace orvex::geometry::font {
class IFontRenderer;
}

namespace orvex::image {
class BitmapBudget;
}

namespace orvex::geometry::builder {

/// Renders the style's icon and `name` as a row and as a column, with a cell for each glyph. Only
/// the images, cells and bearings of the result are set.
///
/// Without a renderer or a text format there is only the icon. A name that no atlas could hold
/// either way gives a result without images. A glyph that reaches out of its strip gives nothing.
/// With `images`, both strips are counted there once measured, before they are painted; once they
/// pass it the result has no images.
std::optional<label::PolylineLabelStyleResult> renderNameStrips(
    font::IFontRenderer* renderer, std::wstring_view name, const style::LabelStyleData& style,
    float fontScale, image::BitmapBudget* images = nullptr);

}  // namespace orvex::geometry::builder
