/*
 * Builds labels that run along a line, together with the look they are drawn with. `renderStrips`
 * prepares the name and the font and lets `renderNameStrips` paint icon and glyphs.
 * `MakeLabelStyle` turns the outcome into a result that has cells either way, falling back to a
 * small clear image. `BuildLabel` makes the label first and then binds this look to it.
 */
#include "geometry/builder/PolylineLabelBuilder.h"

#include <optional>
#include <string_view>
#include <utility>

#include "common/Log.h"
#include "common/StringUtils.h"
#include "geometry/IGeometryManager.h"
#include "geometry/builder/NameStrips.h"
#include "geometry/font/IFontManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/polyline/PolylineLabel.h"
#include "geometry/style/Baking.h"
#include "image/ImageData.h"

namespace orvex::geometry::builder {

namespace {

using label::PolylineLabelStyleResult;
using style::TransitionType;

// `IsReverse` looks characters up here: '(' is found, 'A' is not. The two escapes are the left and
// right arrows, and the last entry is a space.
constexpr std::wstring_view kReverseCharSet = L"()[]{}<>!?:;-~/&'\"\u2190\u2192 ";

constexpr std::uint32_t kPlaceholderSide = 2;

/// Nothing if the label has nothing to show.
std::optional<PolylineLabelStyleResult> renderStrips(const IGeometryManager& geometry,
                                                     const std::string& text,
                                                     const style::LabelStyleData& style,
                                                     image::BitmapBudget* images) {
    // Stays null without text, formats or a font. `renderNameStrips` then paints the icon alone,
    // and without an icon there is nothing to paint.
    std::shared_ptr<font::IFontRenderer> renderer;
    std::wstring name;
    if (!text.empty() && !style.text.formats.empty()) {
        // Cut before the conversion, so that a very long text is not converted whole.
        name = common::StringUtils::Utf8ToUtf16(
            common::StringUtils::CutToCharacters(text, label::kMaxDrawnCharacters));
        renderer = geometry.getFontManager() ? geometry.getFontManager()->getFont("") : nullptr;
        if (!renderer) {
            common::logErrorOnce("no font is available, so text is left out");
        }
    }
    if (!renderer && !style.icon.image) {
        return std::nullopt;
    }

    const float fontScale = geometry.getLabelManager()->getFontScale();
    auto strips = renderNameStrips(renderer.get(), name, style, fontScale, images);
    // No value means that a glyph reached out of its strip. A single space replaces the name, so
    // that an icon can still be shown.
    if (!strips) {
        strips = renderNameStrips(renderer.get(), L" ", style, fontScale, images);
    }
    // A name too large for an atlas, or a budget that is passed, gives a result without cells
    // rather than no value. It is therefore not tried again with a space, but becomes no value
    // here.
    if (strips && strips->hChunks.empty()) {
        strips.reset();
    }
    return strips;
}

}  // namespace

std::shared_ptr<label::IPolylineLabel> PolylineLabelBuilder::BuildLabel(
    const view::IRenderView& view, const label::PolylineLabelData& data,
    const style::LabelStyleData& style) {
    auto label = MakeLabel(view, data);
    label->bindStyleResult(MakeLabelStyle(view, {data.text}, style));
    return label;
}

std::shared_ptr<label::IPolylineLabel> PolylineLabelBuilder::MakeLabel(
    const view::IRenderView& view, const label::PolylineLabelData& data) {
    auto label = std::make_shared<label::PolylineLabel>(view);
    label->makeLine(data.points);
    label->setData(data.data);
    return label;
}

PolylineLabelStyleResult PolylineLabelBuilder::MakeLabelStyle(const view::IRenderView& view,
                                                              const label::PolylineTextData& text,
                                                              const style::LabelStyleData& style,
                                                              image::BitmapBudget* images) {
    const IGeometryManager& geometry = *view.getGeometryManager();
    PolylineLabelStyleResult result;
    TransitionType transition = TransitionType::None;
    if (auto strips = renderStrips(geometry, text.text, style, images)) {
        result = std::move(*strips);
        transition = TransitionType::Fade;
    } else {
        result.image = _GetNullImage();
        const math::Vector2f size = ToVector2f(result.image->getSize());
        // One cell with the size of the whole placeholder, so that the row is not empty.
        result.hChunks = {{size, size, size.x, {}}};
    }
    // Set after the branch, because moving the strips in replaces the whole result.
    result.scale = style.scale;
    result.iconTransition = geometry.getLabelManager()->getIconTransition({transition, transition});
    return result;
}

bool PolylineLabelBuilder::IsReverse(wchar_t character) {
    return kReverseCharSet.find(character) != std::wstring_view::npos;
}

const std::shared_ptr<image::ImageData>& PolylineLabelBuilder::_GetNullImage() {
    // Made once and shared by all placeholder results, so it must not be written to.
    static const auto nullImage = style::makeClearImage(kPlaceholderSide, kPlaceholderSide);
    return nullImage;
}

}  // namespace orvex::geometry::builder
