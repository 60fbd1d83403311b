#pragma once

#include <memory>

#include "geometry/label/ILabel.h"
#include "geometry/label/LabelData.h"
#include "geometry/label/LabelStyleResult.h"
#include "geometry/style/LabelStyleData.h"

namespace orvex::image {
class BitmapBudget;
}

namespace orvex::geometry::builder {

/// Makes the labels that follow a line. Any thread, while the view is initialized.
///
/// A name that is not UTF-8 throws `std::logic_error`, and nothing is built: catch it for each
/// label.
class PolylineLabelBuilder {
public:
    PolylineLabelBuilder() = delete;

    /// A label with its look.
    static std::shared_ptr<label::IPolylineLabel> BuildLabel(const view::IRenderView& view,
                                                             const label::PolylineLabelData& data,
                                                             const style::LabelStyleData& style);

    /// A label without a look.
    static std::shared_ptr<label::IPolylineLabel> MakeLabel(const view::IRenderView& view,
                                                            const label::PolylineLabelData& data);

    /// Renders the style's icon and the name, cut to what can be drawn of it, as a row and as a
    /// column, in the default font. With nothing to show, or too much for an atlas, the result is
    /// a placeholder. With `images`, the strips are counted there once measured, before they are
    /// painted; once they pass it, none is painted and the result is a placeholder.
    static label::PolylineLabelStyleResult MakeLabelStyle(const view::IRenderView& view,
                                                          const label::PolylineTextData& text,
                                                          const style::LabelStyleData& style,
                                                          image::BitmapBudget* images = nullptr);

    /// Whether the character lies across a column instead of standing upright in it.
    static bool IsReverse(wchar_t character);

private:
    static const std::shared_ptr<image::ImageData>& _GetNullImage();
};

}  // namespace orvex::geometry::builder
