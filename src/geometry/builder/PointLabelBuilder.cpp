/*
 * Lays out lines of text, turns them into images and joins these with an icon or a background.
 * `LaidOutLines` does the shared work: its constructor measures a text field for each line, and
 * the stack can then be checked for height, counted in a budget and drawn, so that a refusal comes
 * before an image is made. `MakeLabelStyle` has two outcomes: without an icon the lines merge into
 * one image that stands in for it, and with an icon they stay apart. `MeasureImages` repeats those
 * decisions without drawing, so the two must change together.
 */
#include "geometry/builder/PointLabelBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/Log.h"
#include "common/StringUtils.h"
#include "geometry/IGeometryManager.h"
#include "geometry/font/TextField.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/IText.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/label/LabelVertexData.h"
#include "geometry/label/shape/LabelAtlas.h"
#include "geometry/style/Baking.h"
#include "image/BitmapBudget.h"
#include "image/ImageData.h"
#include "math/Truncate.h"
#include "view/IRenderView.h"

namespace orvex::geometry::builder {

namespace {

using base::toolkit::PointI;
using base::toolkit::SizeU;
using font::TextFormat;
using math::truncateTo;
using style::makeClearImage;

/// A longer line ends in an ellipsis. In pixels.
constexpr int kMaxLineWidth = 512;

// Replaces the style's transition where there is no image of its own for it to act on.
constexpr style::TransitionData kNoTransition{style::TransitionType::None,
                                              style::TransitionType::None};

// Negative where `inner` is larger: the unsigned difference wraps, the cast brings it back below
// zero, and dividing after the cast keeps the sign. 10 and 13 give -3, then -1.
int centeredIn(std::uint32_t outer, std::uint32_t inner) {
    return static_cast<int>(outer - inner) / 2;
}

PointI centeredIn(const SizeU& outer, const SizeU& inner) {
    return {centeredIn(outer.width, inner.width), centeredIn(outer.height, inner.height)};
}

/// Lines of text, laid out and ready to be drawn. Without a format there are none.
class LaidOutLines {
public:
    // The field is kept beside the size measured from it, so that images can be sized and counted
    // before anything is drawn.
    struct Line {
        font::TextField field;
        SizeU size;
        float spacing = 1.0f;
    };

    LaidOutLines(const view::IRenderView& view, const PointLabelBuilder::Lines& lines,
                 const std::vector<TextFormat>& formats, float scale) {
        // Guards `formats.size() - 1` below, which would wrap around for an empty vector.
        if (formats.empty()) {
            return;
        }
        _lines.reserve(lines.size());
        for (const label::TextLine& line : lines) {
            // With two formats, an index of 5 becomes 1.
            const TextFormat& format =
                formats[std::min<std::size_t>(line.formatIndex, formats.size() - 1)];
            font::TextField field(view.getGeometryManager()->getFontManager());
            const SizeU size = _SetupTextField(field, line, format, scale);
            _lines.push_back({std::move(field), size, format.lineSpace});
            // One outlined line sets this for the whole stack, and `MakeBadgeTextImages` then
            // blends all of it in.
            _hasStroke = _hasStroke || format.stroke != 0;
        }
    }

    bool isEmpty() const { return _lines.empty(); }
    bool hasStroke() const { return _hasStroke; }

    /// Whether the lines stacked, as `getSize` stacks them, take no more than `most` rows: not
    /// where a spacing, which a host sets as it likes, would stack them past it, above the first
    /// row, or by no number at all. Judged before any of that is sized or made.
    bool stacksWithin(std::uint32_t most) const {
        // Summed as floats, so that a negative or huge height is caught before `getSize` puts it
        // into a `SizeU`.
        float total = 0.0f;
        float gap = 0.0f;
        for (const Line& line : _lines) {
            const auto height = static_cast<float>(line.size.height);
            // The floor stands for the whole rows that `getSize` keeps between lines. Three lines
            // of 10 rows with a spacing of 1.25 reach 10, then 2.5 + 10 + 10 = 22.5, then 2.5 + 22
            // + 10 = 34.5.
            const float next = gap + (std::floor(total) + height);
            // Negating the range also refuses NaN, for which both comparisons are false. A spacing
            // of -2 after a line of 20 rows leaves a gap of -60, so a second such line ends at -20
            // and is refused.
            if (!(next >= 0.0f && next <= static_cast<float>(most))) {
                return false;
            }
            total = next;
            gap = line.spacing * height - height;
        }
        return true;
    }

    /// Of the lines stacked. The spacing of the last one adds nothing.
    SizeU getSize() const {
        SizeU total;
        float gap = 0.0f;
        for (const Line& line : _lines) {
            const auto height = static_cast<float>(line.size.height);
            // Checks no range itself: `stacksWithin` has to pass first. Two lines of 20 rows with
            // a spacing of 1.5 have a gap of 10 and a total of 50; a spacing below 1 makes them
            // overlap.
            total = {std::max(total.width, line.size.width),
                     gap + (static_cast<float>(total.height) + height)};
            gap = line.spacing * height - height;
        }
        return total;
    }

    /// Stacks the lines from the row `y` down, each centred across the image.
    void drawInto(image::ImageData& image, int y) {
        for (Line& line : _lines) {
            // The width limit is the one the line was measured with, so that what is drawn matches
            // `line.size`.
            line.field.drawBitmap(&image, {centeredIn(image.getWidth(), line.size.width), y},
                                  kMaxLineWidth);
            // Height times spacing is the height plus the gap of `getSize`. From row 0, 20 rows at
            // 1.5 put the next line at 30, where another 20 rows end at the total of 50.
            y = truncateTo<int>(static_cast<float>(line.size.height) * line.spacing +
                                static_cast<float>(y));
        }
    }

    /// Counts in `images` what `merge`, or else `drawApart`, would draw, and draws nothing.
    void count(image::BitmapBudget& images, bool merged) const {
        if (merged) {
            fits(&images, getSize());
            return;
        }
        for (const Line& line : _lines) {
            // The answer is dropped, as only the running count matters here.
            fits(&images, line.size);
        }
    }

    /// Null once `images` has no room for it.
    PointLabelBuilder::Image merge(image::BitmapBudget* images = nullptr) {
        const SizeU size = getSize();
        if (!fits(images, size)) {
            return nullptr;
        }
        auto image = makeClearImage(size.width, size.height);
        drawInto(*image, 0);
        return image;
    }

    /// None once `images` has no room for all of them.
    std::vector<label::PointTextStyleLineResult> drawApart(image::BitmapBudget* images = nullptr) {
        bool allFit = true;
        for (const Line& line : _lines) {
            // `fits` stands first so that it runs for every line, even after one has failed, and
            // the budget sees the whole text as in `count`. With the operands swapped, `&&` would
            // skip the rest.
            allFit = fits(images, line.size) && allFit;
        }
        // Having no lines gives an empty result too, so a caller that reads it as a full budget
        // must know that there is text.
        if (!allFit) {
            return {};
        }
        std::vector<label::PointTextStyleLineResult> results;
        results.reserve(_lines.size());
        for (Line& line : _lines) {
            auto image = makeClearImage(line.size.width, line.size.height);
            line.field.drawBitmap(image.get(), {0, 0}, kMaxLineWidth);
            results.push_back({std::move(image), line.spacing});
        }
        return results;
    }

    /// Counts an image of that size in `images`, if there are any to count in.
    static bool fits(image::BitmapBudget* images, const SizeU& size) {
        return !images || images->take(size.width, size.height, image::PixelFormat::RGBA);
    }

private:
    // Measures last, once everything is set on the field. A size of 16 at a scale of 1.5 is set as
    // 24, while stroke and character spacing are passed on unscaled.
    static SizeU _SetupTextField(font::TextField& field, const label::TextLine& line,
                                 const TextFormat& format, float scale) {
        field.setText(common::StringUtils::CutToCharacters(line.text, label::kMaxDrawnCharacters));
        field.setColor(format.color);
        field.setSize(truncateTo<std::uint32_t>(static_cast<float>(format.size) * scale));
        field.setStroke(format.stroke);
        field.setStrokeColor(format.strokeColor);
        field.setFont(format.font);
        field.setCharacterSpace(format.characterSpace);
        field.setAspectRatio(format.aspectRatio);
        return field.getPixelSize(kMaxLineWidth);
    }

    std::vector<Line> _lines;
    bool _hasStroke = false;
};

}  // namespace

std::shared_ptr<label::IPointLabel> PointLabelBuilder::BuildLabel(
    const view::IRenderView& view, const label::PointLabelData& data,
    const style::LabelStyleData& style, bool premultiplied) {
    auto label = MakeLabel(view, data);
    // No budget is passed, so the look cannot lose its images for lack of room.
    label->bindStyleResult(MakeLabelStyle(view, data.icon, data.text, style, premultiplied),
                           {.icon = true, .text = true});
    return label;
}

std::shared_ptr<label::IPointLabel> PointLabelBuilder::MakeLabel(
    const view::IRenderView& view, const label::PointLabelData& data) {
    auto label = factory::LabelFactory::CreatePointLabel(view);
    label->setPosition({data.position.x, data.position.y});
    label->setHeight(static_cast<float>(data.position.z));
    // The fourth component of the position carries the terrain height, beside the label's own
    // height in the third.
    label->setTerrainHeight(static_cast<float>(data.position.w));
    label->setData(data.data);
    label->getIcon()->getTransform()->setData(data.icon.transform);
    label->getText()->getTransform()->setData(data.text.transform);
    return label;
}

namespace {

/// Text that no atlas can hold would cost megabytes and push other labels out, all unseen.
bool isDrawn(const LaidOutLines& lines) {
    // An empty stack passes `stacksWithin`, so it has to be ruled out separately.
    return !lines.isEmpty() && lines.stacksWithin(label::kAtlasSize);
}

// Callers rule out empty text first, since `isDrawn` is false for that as well. `MakeLabelStyle`
// leaves tall text out without this warning.
void logTooTall(const char* what, std::size_t lines) {
    common::log2Warn(common::kCoreTag,
                     "the %zu lines of %s would stack past the %u pixels that a label draws: "
                     "they are not drawn",
                     lines, what, label::kAtlasSize);
}

}  // namespace

std::uint64_t PointLabelBuilder::MeasureImages(const view::IRenderView& view,
                                               const label::PointTextData& text,
                                               const style::LabelStyleData& style) {
    const LaidOutLines lines(view, text.lines, style.text.formats,
                             view.getGeometryManager()->getLabelManager()->getFontScale());
    // With the largest 64-bit value as its limit, the budget serves as a plain counter.
    image::BitmapBudget counted(std::numeric_limits<std::uint64_t>::max());
    if (isDrawn(lines)) {
        // The same choice as in `MakeLabelStyle`: one merged image without an icon, otherwise one
        // for each line.
        lines.count(counted, /*merged=*/!style.icon.image);
    }
    return counted.taken();
}

label::PointLabelStyleResult PointLabelBuilder::MakeLabelStyle(
    const view::IRenderView& view, const label::IconData& icon, const label::PointTextData& text,
    const style::LabelStyleData& style, bool premultiplied, image::BitmapBudget* images) {
    const label::ILabelManager& manager = *view.getGeometryManager()->getLabelManager();
    LaidOutLines lines(view, text.lines, style.text.formats, manager.getFontScale());
    const bool hasText = isDrawn(lines);

    label::PointLabelStyleResult result;
    result.padding = style.padding;
    result.scale = style.scale;
    result.badges = icon.badges;
    result.iconTransition = manager.getIconTransition(
        style.icon.image || hasText ? style.icon.transition : kNoTransition);
    // Without an icon the text is part of the icon image and follows the icon's transition, so it
    // gets none of its own.
    result.textTransition =
        manager.getTextTransition(style.icon.image ? style.text.transition : kNoTransition);

    if (!style.icon.image) {
        result.iconImage = hasText ? lines.merge(images) : _GetNullImage();
        // The null image always exists, so null here means that the budget refused the merged
        // text.
        if (!result.iconImage) {
            return {};
        }
        // Only an image rendered just now is changed in place. The null image is shared between
        // labels and must not be written to.
        if (hasText && premultiplied) {
            label::LabelAtlas::Premultiply(*result.iconImage);
            result.iconPremultiplied = true;
        }
        return result;
    }
    // This image belongs to the style and is shared with it, so it is not premultiplied, whatever
    // the caller asked for.
    result.iconImage = style.icon.image;
    result.origin = style.icon.origin;
    if (hasText) {
        result.textLines = lines.drawApart(images);
        // There is text at this point, so an empty result means a full budget. The whole look is
        // dropped, icon included.
        if (result.textLines.empty()) {
            return {};
        }
        result.layouts = style.text.layouts;
        if (premultiplied) {
            for (const label::PointTextStyleLineResult& line : result.textLines) {
                label::LabelAtlas::Premultiply(*line.image);
            }
            result.textPremultiplied = true;
        }
    }
    return result;
}

std::vector<label::PointTextStyleLineResult> PointLabelBuilder::MakeTextImages(
    const view::IRenderView& view, const Lines& lines, const style::LabelStyleData& style,
    float fontScale) {
    // The lines are not stacked here, so their total height is not checked.
    return LaidOutLines(view, lines, style.text.formats, fontScale).drawApart();
}

PointLabelBuilder::Image PointLabelBuilder::MakeTextImage(const view::IRenderView& view,
                                                          const Lines& lines,
                                                          const style::LabelStyleData& style,
                                                          float fontScale) {
    LaidOutLines laidOut(view, lines, style.text.formats, fontScale);
    if (!laidOut.isEmpty() && !isDrawn(laidOut)) {
        logTooTall("a text image", lines.size());
        return nullptr;
    }
    return laidOut.merge();
}

PointLabelBuilder::Image PointLabelBuilder::MakeBadgeTextImages(
    const view::IRenderView& view, const Image& background, const Lines& lines,
    const std::vector<TextFormat>& formats, float scale, image::BitmapBudget* images) {
    const image::ImageData& backdrop = background ? *background : *_GetNullImage();
    LaidOutLines text(view, lines, formats, scale);
    const bool hasText = isDrawn(text);
    if (!text.isEmpty() && !hasText) {
        logTooTall("a badge's text", lines.size());
    }
    // Text that is not drawn counts with an empty size, which leaves the badge as large as its
    // background.
    const SizeU textSize = hasText ? text.getSize() : SizeU();
    // A background of 40 by 20 with text of 60 by 12 makes a badge of 60 by 20: the background
    // goes to (10, 0) and the text to (0, 4).
    const SizeU size(std::max(textSize.width, backdrop.getWidth()),
                     std::max(textSize.height, backdrop.getHeight()));
    if (!LaidOutLines::fits(images, size)) {
        return nullptr;
    }

    auto badge = makeClearImage(size.width, size.height);
    badge->fillBitmap(backdrop, centeredIn(size, backdrop.getSize()));
    const PointI textOrigin = centeredIn(size, textSize);
    if (!hasText) {
        return badge;  // Its background alone.
    }
    if (text.hasStroke()) {
        // An outline replaces the pixels under it, so it is drawn apart and then blended in.
        badge->overlayBitmap(*text.merge(), textOrigin);
    } else {
        // Only the row is passed, as `drawInto` centres each line across the badge itself. The
        // overlay above needs the column too.
        text.drawInto(*badge, textOrigin.y);
    }
    return badge;
}

const PointLabelBuilder::Image& PointLabelBuilder::_GetNullImage() {
    // Made by the first call, while other threads that arrive wait for it, and shared from then
    // on.
    static const Image nullImage = makeClearImage(1, 1);
    return nullImage;
}

}  // namespace orvex::geometry::builder
