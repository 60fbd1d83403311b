#pragma once

#include <memory>
#include <vector>

#include "geometry/label/badge/BadgeData.h"
#include "geometry/label/transition/ILabelTransition.h"
#include "geometry/style/LabelStyleData.h"
#include "math/algebra/Vector2.h"

// A style resolved for one label: its text rendered, and its animators chosen. The images are
// RGBA. They must not change once a label has them, since atlases keep copies across frames.
namespace orvex::geometry::label {

struct PointTextStyleLineResult {
    std::shared_ptr<image::ImageData> image;
    float lineSpacing = 1.0f;  ///< To the top of the next line, in heights of this one.
};

struct PointLabelStyleResult {
    std::shared_ptr<image::ImageData> iconImage;
    math::Vector2f origin{0.5f, 0.5f};  ///< The anchor, in fractions of the icon's size.
    /// Their offsets are fractions of the icon's size, from its top left corner.
    std::vector<badge::BadgeData> badges;
    transition::Transition iconTransition;
    std::vector<PointTextStyleLineResult> textLines;
    std::vector<style::LayoutType> layouts;  ///< Best first. Without any, no text is shown.
    transition::Transition textTransition;
    float padding = 0.0f;
    float scale = 1.0f;
    /// Whether the colours of the icon, and of the text's lines, are premultiplied by their alpha
    /// already, as an atlas takes them. Only for images that nothing but the label reads.
    bool iconPremultiplied = false;
    bool textPremultiplied = false;
};

/// Which parts of a point label enter anew when a style is bound to it.
struct EntranceTransition {
    bool icon = true;
    bool text = true;
};

/// The cell of one glyph in a strip, in the strip's pixels.
struct PolylineLabelChunkData {
    math::Vector2f halfSize;
    math::Vector2f center;
    float radius = 0.0f;  ///< The larger half size.
    /// How far the glyph is pulled back towards the one before: x in a row, y in a column.
    math::Vector2f bearing;
};

/// A name rendered twice, as a row and as a column. Both strips have the same number of cells.
struct PolylineLabelStyleResult {
    std::shared_ptr<image::ImageData> image;
    std::vector<PolylineLabelChunkData> hChunks;
    std::shared_ptr<image::ImageData> vImage;  ///< Empty for a placeholder, which is never shown.
    std::vector<PolylineLabelChunkData> vChunks;
    float scale = 1.0f;
    transition::Transition iconTransition;
    math::Vector2f bearings;  ///< The sums of the row's and of the column's bearings.
};

}  // namespace orvex::geometry::label
