#pragma once

#include <memory>
#include <vector>

#include "geometry/label/ILabel.h"
#include "geometry/label/LabelData.h"
#include "geometry/label/LabelStyleResult.h"
#include "geometry/style/LabelStyleData.h"

namespace orvex::image {
class BitmapBudget;
}

namespace orvex::geometry::builder {

/// Makes point labels, and images of text. Any thread, while the view is initialized.
///
/// Whatever renders text throws `std::logic_error` for a line that is not UTF-8, and builds
/// nothing: catch it for each label. A format index past the formats means the last format.
class PointLabelBuilder {
public:
    using Image = std::shared_ptr<image::ImageData>;
    using Lines = std::vector<label::TextLine>;

    PointLabelBuilder() = delete;

    /// A label with its look, waiting for its entrance. With `premultiplied`, the images of text
    /// made for it have their colours premultiplied by their alpha here, as an atlas takes them,
    /// so that drawing it first costs only a copy: for a label whose images nothing else reads.
    static std::shared_ptr<label::IPointLabel> BuildLabel(const view::IRenderView& view,
                                                          const label::PointLabelData& data,
                                                          const style::LabelStyleData& style,
                                                          bool premultiplied = false);

    /// A label without a look.
    static std::shared_ptr<label::IPointLabel> MakeLabel(const view::IRenderView& view,
                                                         const label::PointLabelData& data);

    /// A look, to bind to a label. In a style without an icon, the text becomes the icon. Text
    /// that is taller than an atlas is left out. `premultiplied` as for `BuildLabel`. With
    /// `images`, the images of text are counted there once laid out, before they are drawn; once
    /// they pass it none is drawn, and the look has no images at all.
    static label::PointLabelStyleResult MakeLabelStyle(const view::IRenderView& view,
                                                       const label::IconData& icon,
                                                       const label::PointTextData& text,
                                                       const style::LabelStyleData& style,
                                                       bool premultiplied = false,
                                                       image::BitmapBudget* images = nullptr);

    /// The bytes that `MakeLabelStyle` counts in its `images` for `text` in `style`: the text laid
    /// out, and nothing drawn.
    static std::uint64_t MeasureImages(const view::IRenderView& view,
                                       const label::PointTextData& text,
                                       const style::LabelStyleData& style);

    /// One image for each line.
    static std::vector<label::PointTextStyleLineResult> MakeTextImages(
        const view::IRenderView& view, const Lines& lines, const style::LabelStyleData& style,
        float fontScale);

    /// All lines in one image, centred. Null, with one warning line, where they would stack past
    /// the `label::kAtlasSize` rows that a label draws, as a host's spacing may have them.
    static Image MakeTextImage(const view::IRenderView& view, const Lines& lines,
                               const style::LabelStyleData& style, float fontScale);

    /// The lines centred over a copy of `background`, which may be null. It grows to hold them,
    /// unless they would stack past the `label::kAtlasSize` rows that a label draws: then it is
    /// the background alone, with one warning line. With `images`, the copy is counted there
    /// before it is made, and null once it passes.
    static Image MakeBadgeTextImages(const view::IRenderView& view, const Image& background,
                                     const Lines& lines,
                                     const std::vector<font::TextFormat>& formats, float scale,
                                     image::BitmapBudget* images = nullptr);

private:
    /// One transparent pixel: the icon of a label that has nothing to show.
    static const Image& _GetNullImage();
};

}  // namespace orvex::geometry::builder
